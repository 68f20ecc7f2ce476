// The main window's commands that reach the media: Add Volume, Add Folder and Add File with the
// steps after a scan and the batch addition loop, Synchronize, Execute and Open In Explorer.
// What each command does to the catalog lives in the core (AttachScanResult, TSyncSession,
// ExecuteObjects); the window asks, shows progress and hands the answers over.

#include "core/browse/CatalogTree.h"
#include "core/browse/Sync.h"
#include "core/settings/LanguageFile.h"
#include "gui/LanguageApplier.h"
#include "gui/Prompter.h"
#include "gui/QtText.h"
#include "gui/dialogs/AddVolumeDialog.h"
#include "gui/dialogs/DialogSetup.h"
#include "gui/dialogs/InsertVolumeDialog.h"
#include "gui/dialogs/ScanProgressDialog.h"
#include "gui/main/MainWindow.h"
#include "gui/models/CatalogTreeModel.h"
#include "gui/models/ObjectListModels.h"

#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QItemSelectionModel>
#include <QTabWidget>
#include <QTreeView>
#include <algorithm>

namespace dexorin::gui {

namespace {
std::string localPath(const QString& path)
{
    return QFile::encodeName(path).toStdString();
}
} // namespace

ScanServices& MainWindow::scanServices()
{
    if (m_scanServices) return *m_scanServices;
    m_scanServices = std::make_unique<ScanServices>();
    ScanServices& s = *m_scanServices;
    s.Volumes = MakeSystemVolumeTable();
    s.Desktop = makeSessionDesktopServices();
    s.Plugins = DefaultPluginFolders();
    s.ChooseFolder = [](QWidget* parent, const QString& title) {
        return QFileDialog::getExistingDirectory(parent, title);
    };
    s.ChooseFiles = [](QWidget* parent) {
        QFileDialog dialog(parent);
        dialog.setFileMode(QFileDialog::ExistingFiles);
        dialog.setNameFilter(QStringLiteral("Any File (*)"));
        dialog.setFilter(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
        return dialog.exec() == QDialog::Accepted ? dialog.selectedFiles() : QStringList();
    };
    s.AskInsertVolume = [this](QWidget* parent, const TInsertVolumeRequest& request) {
        InsertVolumeDialog dialog(parent);
        translateDialog(&dialog);
        dialog.fill(request, m_messages);
        dialog.exec();
        return dialog.answer();
    };
    return s;
}

bool MainWindow::runScanCommand(QAction* action, int context)
{
    const auto& a = m_act;
    if (action == a.AddVolume)
        addVolumes();
    else if (action == a.AddFolder)
        addFolders();
    else if (action == a.AddFile)
        addFiles();
    else if (action == a.Sync)
        synchronize(context);
    else if (action == a.Execute)
        openOnMedia(false, context);
    else if (action == a.OpeninExplorer)
        openOnMedia(true, context);
    else
        return false;
    return true;
}

void MainWindow::translateDialog(QWidget* dialog) const
{
    prepareDialog(dialog);
}

// A message with its line breaks as Qt shows them and its "%s" replaced by caption (the text is
// never used as a format).
QString MainWindow::messageText(const char* key, std::string_view caption) const
{
    QString text = toQ(m_messages.Message(key));
    text.replace(QLatin1String("\n\r"), QLatin1String("\n"))
        .replace(QLatin1String("\r\n"), QLatin1String("\n"))
        .replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return withValue(text, toQ(caption), TPlaceholders::Strings);
}

TBrowseSelection MainWindow::scanSelection(int context) const
{
    TBrowseSelection s;
    s.Node = selectedNode();
    s.Focus = context == acTree ? TFocus::Tree : context == acContents ? TFocus::Contents : focusedList();
    s.FocusedItem = m_contentsModel->objectAt(m_files->currentIndex().row());
    for (const QModelIndex& row : m_files->selectionModel()->selectedRows())
        if (PFileObject o = m_contentsModel->objectAt(row.row())) s.SelectedItems.push_back(o);
    return s;
}

// The common start of the add commands: the browse page, and the target they add under (the
// catalog root or a group), or nullptr when there is none.
TTreeNode* MainWindow::startAddCommand()
{
    m_leftPages->setCurrentIndex(0);
    TTreeNode* target = TargetNode(scanSelection(0));
    if (!target || !IsGroupOrRoot(target->Data)) return nullptr;
    m_browse.NewestTopNode = nullptr;
    return target;
}

std::optional<TOwnedObjects> MainWindow::scanInDialog(std::vector<std::string> paths,
                                                      const TScanOptions& options)
{
    ScanServices& s = scanServices();
    ScanProgressDialog dialog({std::move(paths), options, s.Volumes.get(), s.Plugins}, m_messages, this);
    translateDialog(&dialog);
    if (s.BeforeScan) s.BeforeScan(dialog);
    if (dialog.exec() != QDialog::Accepted) return std::nullopt;
    TOwnedObjects items = dialog.takeItems();
    reportScanTrouble(dialog.scanner());
    return items;
}

// What the scan could not read is in the catalog without its contents; the user hears which paths
// (the first few) and why, once the scan is over.
void MainWindow::reportScanTrouble(const TFSScanner& scanner)
{
    if (!scanner.Failure.empty()) prompter().showError(this, toQ(scanner.Failure));
    const auto& unreadable = scanner.Unreadable;
    if (unreadable.empty()) return;
    constexpr std::size_t kListed = 10;
    QString text =
        QStringLiteral("%1 folder(s) or file(s) could not be read; they are recorded without their "
                       "contents:")
            .arg(unreadable.size());
    for (std::size_t i = 0; i < unreadable.size() && i < kListed; ++i)
        text += QStringLiteral("\n%1 (%2)").arg(toQ(unreadable[i].Path), toQ(unreadable[i].Reason));
    if (unreadable.size() > kListed) text += QStringLiteral("\n...");
    prompter().showWarning(this, text);
}

// Scans paths and attaches what was found under target in one change; false when cancelled.
bool MainWindow::addScanned(std::vector<std::string> paths, const TScanOptions& options, TTreeNode* target)
{
    std::optional<TOwnedObjects> items = scanInDialog(std::move(paths), options);
    if (!items) return false;
    {
        // A search must not read the tree while the scanned objects are attached to it.
        const TCatalogGate::TEditLock edit = lockForEdit();
        TBrowseChange change;
        // Scans of the same place under one target get "(1)", "(2)" ... after the first caption.
        AttachScanResult(m_browse, target, std::move(*items), true, change);
    }
    // The target is shown with its new contents; a repeated addition finds it selected.
    showTreeChanges(target);
    return true;
}

void MainWindow::showTreeChanges(TTreeNode* select)
{
    if (select) selectNode(select);
    m_contentsModel->refresh();
    catalogChanged();
    if (!m_files->currentIndex().isValid() && m_contentsModel->rowCount() > 0)
        m_files->setCurrentIndex(m_contentsModel->index(0, 0));
}

// The steps after a completed addition; true when the command is to run again (batch addition).
// They read the window's own options, never the copy Change Parameters edited.
bool MainWindow::afterScan(AddKind kind, const TVolume* volume)
{
    playSound("Snd_Scan");
    if (kind == AddKind::Volume && volume && m_options.EjectMedia && volume->DriveType == dtCdRom)
        scanServices().Desktop->eject(volume->MountPoint, volume->Device);
    if (kind == AddKind::File) return false;
    if (m_options.ShowProperties && m_browse.NewestTopNode) {
        const PFileObject added = m_browse.NewestTopNode->Data;
        selectNode(m_browse.NewestTopNode);
        m_tree->setFocus();
        updateCommandStates();
        runCommand(m_act.Properties, acTree);
        if (!m_options.BatchAddition) return false;
        // Back to the target, which the properties may have left.
        if (TTreeNode* node = FindNodeOfObject(m_browse.Tree, added); node && node->Parent)
            selectNode(node->Parent);
        return true;
    }
    if (!m_options.BatchAddition) return false;
    m_tree->setFocus();
    return true;
}

// Each command below is a loop, not a recursion: batch addition runs it again until the user
// cancels a dialog.
void MainWindow::addVolumes()
{
    for (bool again = true; again;) {
        TTreeNode* target = startAddCommand();
        if (!target) return;
        ScanServices& s = scanServices();
        AddVolumeDialog dialog(
            *s.Volumes, BuildScanOptions(m_options), s.Plugins, m_messages,
            [this](QWidget* d) { translateDialog(d); }, this);
        translateDialog(&dialog);
        if (dialog.exec() != QDialog::Accepted) return;
        const std::optional<TVolume> volume = dialog.selectedVolume();
        if (!volume) return;
        saveSettings();
        if (!addScanned({volume->MountPoint}, dialog.options(), target)) return;
        again = afterScan(AddKind::Volume, &*volume);
    }
}

void MainWindow::addFolders()
{
    for (bool again = true; again;) {
        TTreeNode* target = startAddCommand();
        if (!target) return;
        const QString folder = scanServices().ChooseFolder(this, messageText("STR_SELFOLDER"));
        if (folder.isEmpty()) return;
        if (!addScanned({localPath(folder)}, BuildScanOptions(m_options), target)) return;
        again = afterScan(AddKind::Folder, nullptr);
    }
}

void MainWindow::addFiles()
{
    TTreeNode* target = startAddCommand();
    if (!target) return;
    const QStringList files = scanServices().ChooseFiles(this);
    if (files.isEmpty()) return;
    std::vector<std::string> paths;
    for (const QString& f : files)
        paths.push_back(localPath(f));
    if (addScanned(std::move(paths), BuildScanOptions(m_options), target))
        (void)afterScan(AddKind::File, nullptr);
}

TInsertVolumeAnswer MainWindow::askInsertVolume(const TInsertVolumeRequest& request)
{
    ScanServices& s = scanServices();
    return s.AskInsertVolume ? s.AskInsertVolume(this, request) : TInsertVolumeAnswer::Cancel;
}

void MainWindow::synchronize(int context)
{
    const TBrowseSelection selection = scanSelection(context);
    if (selection.Focus != TFocus::Tree && selection.Focus != TFocus::Contents) return;
    ScanServices& s = scanServices();
    const TScanOptions options = BuildScanOptions(m_options);
    const bool wasModified = m_catalog.Modified;
    TSyncCallbacks ask;
    ask.AskInsertVolume = [this](const TInsertVolumeRequest& r) { return askInsertVolume(r); };
    ask.ConfirmDelete = [this](std::string_view caption) {
        return prompter().askYesNo(this, messageText("STR_CONFIRMDELONSYNC", caption));
    };
    ask.AskDelete = [this](std::string_view caption) {
        switch (prompter().askYesNoToAll(this, messageText("STR_CONFIRMDELONSYNC", caption))) {
        case QMessageBox::Yes:
            return TDeleteAnswer::Yes;
        case QMessageBox::No:
            return TDeleteAnswer::No;
        case QMessageBox::YesToAll:
            return TDeleteAnswer::YesToAll;
        case QMessageBox::NoToAll:
            return TDeleteAnswer::NoToAll;
        default:
            return TDeleteAnswer::Cancel;
        }
    };
    // The session deletes and replaces objects between its steps, and the tree must stay as it
    // left it meanwhile: no search reads it until the run is over.
    const TCatalogGate::TEditLock edit = lockForEdit();
    TSyncSession session(m_browse, selection, *s.Volumes, options, ask);
    while (const std::optional<std::string> path = session.Next()) {
        // The fresh object keeps the scanned names: no "(1)" while synchronising.
        std::optional<TOwnedObjects> items = scanInDialog({*path}, options);
        session.Replace(items && !items->empty() ? std::move(items->front()) : nullptr);
        m_contentsModel->refresh();
    }
    TSyncResult result = session.Finish();
    // Finding the medium alone changes nothing: a run that replaced and deleted nothing (every
    // re-scan cancelled) leaves the catalog as it was, unmodified.
    if (result.Replaced == 0 && result.Deleted == 0) m_catalog.Modified = wasModified;
    if (!result.AnyVolumeFound) return;
    playSound("Snd_Sync");
    showTreeChanges(result.Change.Select);
}

void MainWindow::openOnMedia(bool explore, int context)
{
    const TBrowseSelection selection = scanSelection(context);
    ScanServices& s = scanServices();
    TOpenOnMedia how;
    how.AskInsertVolume = [this](const TInsertVolumeRequest& r) { return askInsertVolume(r); };
    std::shared_ptr<DesktopServices> desktop = s.Desktop;
    how.Open = [desktop](const std::string& path) { desktop->openWithDefaultApplication(path); };
    how.Explore = [this, desktop](const std::string& folder, const std::string& item) {
        desktop->showInFileManager(folder, item, m_options.ExplorerPath);
    };
    how.ShowCannotExecute = [this] { prompter().showWarning(this, messageText("STR_CANNOTEXEC")); };
    how.AskContinue = [this](std::string_view caption) {
        return prompter().askYesNo(this, messageText("STR_CONTINUEEXEC", caption));
    };
    if (explore)
        ExploreObjects(selection, *s.Volumes, how);
    else
        ExecuteObjects(selection, *s.Volumes, how);
}

} // namespace dexorin::gui
