// The commands that reach the media. What each does to the catalog lives in the core
// (AttachScanResult, TSyncSession, ExecuteObjects); this part asks, shows progress and hands the
// answers over.

#include "gui/main/MediaCommands.h"

#include "core/browse/CatalogTree.h"
#include "core/browse/Sync.h"
#include "gui/Prompter.h"
#include "gui/QtText.h"
#include "gui/dialogs/AddVolumeDialog.h"
#include "gui/dialogs/DialogSetup.h"
#include "gui/dialogs/InsertVolumeDialog.h"
#include "gui/dialogs/ScanProgressDialog.h"
#include "gui/main/Command.h"
#include "gui/main/WindowContext.h"
#include "gui/models/ObjectListModels.h"
#include "platform/linux/ProgramPaths.h"
#include "platform/linux/SystemVolumes.h"

#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QItemSelectionModel>
#include <QMainWindow>
#include <QMessageBox>
#include <QTabWidget>
#include <QTreeView>
#include <algorithm>

namespace dexorin::gui {

namespace {
// Turns a Qt path into bytes in the local file-name encoding (QFile::encodeName), which is how the
// scanner receives every path the user picks.
std::string localPath(const QString& path)
{
    return QFile::encodeName(path).toStdString();
}
} // namespace

// Creates the six commands as children of the window and wires each to its handler; enabled states
// then arrive through the context's statesChanged signal.
MediaCommands::MediaCommands(WindowContext& context, Command* properties)
    : m_ctx(context), m_properties(properties)
{
    QWidget* w = m_ctx.Window;
    auto& a = m_act;
    a.AddVolume =
        new Command("actAddVolume", "Add &Volume...", "Add New|Add new disk, folder or file into the catalog",
                    QKeySequence(Qt::Key_F9), "list-add", w);
    a.AddFolder = new Command("actAddFolder", "Add &Folder...", "Add Folder|Add new folder into the catalog",
                              QKeySequence(Qt::Key_F10), "folder-open", w);
    a.AddFile = new Command("actAddFile", "Add F&ile...", "Add File|Add new file(s) into the catalog",
                            QKeySequence(Qt::Key_F11), "document-new", w);
    a.Sync =
        new Command("actSync", "Synchronize...", "Synchronize|Synchronize selected object with actual one",
                    QKeySequence(Qt::Key_F5), "view-refresh", w);
    a.Execute = new Command("actExecute", "Execute...",
                            "Open selected object(s) using associated application", {}, "system-run", w);
    a.OpeninExplorer = new Command("actOpeninExplorer", "Open In Explorer...", nullptr, {}, "folder-open", w);
    connect(a.AddVolume, &Command::requested, this, &MediaCommands::addVolumes);
    connect(a.AddFolder, &Command::requested, this, &MediaCommands::addFolders);
    connect(a.AddFile, &Command::requested, this, &MediaCommands::addFiles);
    connect(a.Sync, &Command::requested, this, &MediaCommands::synchronize);
    // Execute and Open In Explorer share one handler; the flag chooses ExploreObjects over
    // ExecuteObjects.
    connect(a.Execute, &Command::requested, this, [this](CommandPlace place) { openOnMedia(false, place); });
    connect(a.OpeninExplorer, &Command::requested, this,
            [this](CommandPlace place) { openOnMedia(true, place); });
    connect(&m_ctx, &WindowContext::statesChanged, this, &MediaCommands::applyStates);
}

MediaCommands::~MediaCommands() = default;

// One Add flag drives all three add commands. Execute and Open In Explorer are not touched here.
void MediaCommands::applyStates(const TCommandStates& s)
{
    for (QAction* add : {m_act.AddVolume, m_act.AddFolder, m_act.AddFile})
        add->setEnabled(s.Add);
    m_act.Sync->setEnabled(s.Sync);
}

// Built on first use and kept for this object's lifetime, so the volume table, desktop services
// and plug-in folders are set up once and shared by every later command. BeforeScan is not set
// here, which is why scanInDialog checks it before calling it.
ScanServices& MediaCommands::services()
{
    if (m_services) return *m_services;
    m_services = std::make_unique<ScanServices>();
    ScanServices& s = *m_services;
    s.Volumes = MakeSystemVolumeTable();
    s.Desktop = makeSessionDesktopServices();
    s.Plugins = {PackerPluginFolders(), ContentPluginFolders()};
    // Returns an empty string when the user cancels, and addFolders takes that as the end of the
    // command.
    s.ChooseFolder = [](QWidget* parent, const QString& title) {
        return QFileDialog::getExistingDirectory(parent, title);
    };
    s.ChooseFiles = [](QWidget* parent) {
        QFileDialog dialog(parent);
        dialog.setFileMode(QFileDialog::ExistingFiles);
        dialog.setNameFilter(QStringLiteral("Any File (*)"));
        // Hidden and system entries are listed, while "." and ".." are not. ExistingFiles allows
        // several files at once. A cancelled dialog gives an empty list, which ends addFiles.
        dialog.setFilter(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
        return dialog.exec() == QDialog::Accepted ? dialog.selectedFiles() : QStringList();
    };
    // The answer is whatever the dialog holds when it closes, whatever exec() returned.
    s.AskInsertVolume = [this](QWidget* parent, const TInsertVolumeRequest& request) {
        InsertVolumeDialog dialog(parent);
        prepareDialog(&dialog);
        dialog.fill(request, m_ctx.Messages);
        dialog.exec();
        return dialog.answer();
    };
    return s;
}

// An explicit Tree or Contents place fixes the focus. Any other place takes the window's focused
// list, so a command started from the results list gets TFocus::Results, and synchronize then does
// nothing. Selected rows whose object is null are skipped.
TBrowseSelection MediaCommands::scanSelection(CommandPlace place) const
{
    TBrowseSelection s;
    s.Node = m_ctx.selectedNode();
    s.Focus = place == CommandPlace::Tree       ? TFocus::Tree
              : place == CommandPlace::Contents ? TFocus::Contents
                                                : m_ctx.focusedList();
    s.FocusedItem = m_ctx.Views.Contents->objectAt(m_ctx.Views.Files->currentIndex().row());
    for (const QModelIndex& row : m_ctx.Views.Files->selectionModel()->selectedRows())
        if (PFileObject o = m_ctx.Views.Contents->objectAt(row.row())) s.SelectedItems.push_back(o);
    return s;
}

// The common start of the add commands: the browse page, and the target they add under (the
// catalog root or a group), or nullptr when there is none.
TTreeNode* MediaCommands::startAddCommand()
{
    // The browse page is brought up first, so the target comes from the tree the user will see.
    m_ctx.Views.LeftPages->setCurrentIndex(0);
    TTreeNode* target = TargetNode(scanSelection(CommandPlace::Focused));
    // A missing target, or one that is neither a group nor the root, ends the command before any
    // dialog opens.
    if (!target || !IsGroupOrRoot(target->Data)) return nullptr;
    // Cleared here, so afterScan never mistakes a node left by an earlier addition for one added
    // by this run.
    m_ctx.Browse.NewestTopNode = nullptr;
    return target;
}

// Returns nullopt when the progress dialog is not accepted. Unreadable paths are reported only
// after an accepted scan, once its items are taken.
std::optional<TOwnedObjects> MediaCommands::scanInDialog(std::vector<std::string> paths,
                                                         const TScanOptions& options)
{
    ScanServices& s = services();
    ScanProgressDialog dialog({std::move(paths), options, s.Volumes.get(), s.Plugins}, m_ctx.Messages,
                              m_ctx.Window);
    prepareDialog(&dialog);
    if (s.BeforeScan) s.BeforeScan(dialog);
    if (dialog.exec() != QDialog::Accepted) return std::nullopt;
    TOwnedObjects items = dialog.takeItems();
    reportScanTrouble(dialog.scanner());
    return items;
}

// What the scan could not read is in the catalog without its contents; the user hears which paths
// (the first few) and why, once the scan is over.
void MediaCommands::reportScanTrouble(const TFSScanner& scanner)
{
    if (!scanner.Failure.empty()) prompter().showError(m_ctx.Window, toQ(scanner.Failure));
    const auto& unreadable = scanner.Unreadable;
    if (unreadable.empty()) return;
    // For example, 13 unreadable paths give a header counting 13, ten "path (reason)" lines and
    // then "...".
    constexpr std::size_t kListed = 10;
    QString text =
        QStringLiteral("%1 folder(s) or file(s) could not be read; they are recorded without their "
                       "contents:")
            .arg(unreadable.size());
    for (std::size_t i = 0; i < unreadable.size() && i < kListed; ++i)
        text += QStringLiteral("\n%1 (%2)").arg(toQ(unreadable[i].Path), toQ(unreadable[i].Reason));
    if (unreadable.size() > kListed) text += QStringLiteral("\n...");
    prompter().showWarning(m_ctx.Window, text);
}

// Scans paths and attaches what was found under target in one change; false when cancelled.
bool MediaCommands::addScanned(std::vector<std::string> paths, const TScanOptions& options, TTreeNode* target)
{
    // The scan runs without the edit lock. Only the attach step below holds it, and the lock is
    // released before the views are refreshed.
    std::optional<TOwnedObjects> items = scanInDialog(std::move(paths), options);
    if (!items) return false;
    {
        // A search must not read the tree while the scanned objects are attached to it.
        const TCatalogGate::TEditLock edit = m_ctx.lockForEdit();
        TBrowseChange change;
        // Scans of the same place under one target get "(1)", "(2)" ... after the first caption.
        AttachScanResult(m_ctx.Browse, target, std::move(*items), true, change);
    }
    // The target is shown with its new contents; a repeated addition finds it selected.
    showTreeChanges(target);
    return true;
}

// The selection comes first, then the contents refresh and the change notice. If the file list
// then has rows but no current one, its first row becomes current, so commands that act on the
// focused item find one.
void MediaCommands::showTreeChanges(TTreeNode* select)
{
    if (select) m_ctx.selectNode(select);
    m_ctx.Views.Contents->refresh();
    m_ctx.catalogChanged();
    if (!m_ctx.Views.Files->currentIndex().isValid() && m_ctx.Views.Contents->rowCount() > 0)
        m_ctx.Views.Files->setCurrentIndex(m_ctx.Views.Contents->index(0, 0));
}

// The steps after a completed addition; true when the command is to run again (batch addition).
// They read the window's own options, never the copy Change Parameters edited.
bool MediaCommands::afterScan(AddKind kind, const TVolume* volume)
{
    // Only a volume addition can eject, and only when EjectMedia is set and the drive is a CD-ROM.
    // File additions stop right after the sound, with no properties and no batch repeat.
    m_ctx.playSound("Snd_Scan");
    if (kind == AddKind::Volume && volume && m_ctx.Options.EjectMedia && volume->DriveType == dtCdRom)
        services().Desktop->eject(volume->MountPoint, volume->Device);
    if (kind == AddKind::File) return false;
    if (m_ctx.Options.ShowProperties && m_ctx.Browse.NewestTopNode) {
        const PFileObject added = m_ctx.Browse.NewestTopNode->Data;
        m_ctx.selectNode(m_ctx.Browse.NewestTopNode);
        m_ctx.Views.Tree->setFocus();
        // States are refreshed before the Properties command runs, so it sees the newly selected
        // node with the tree focused.
        m_ctx.updateCommandStates();
        m_properties->run(CommandPlace::Tree);
        // When batch addition is on, the node is found again by its object rather than reused. Its
        // parent, the target, is then selected. If the node or its parent cannot be found, nothing
        // is selected, but the command still repeats.
        if (!m_ctx.Options.BatchAddition) return false;
        // Back to the target, which the properties may have left.
        if (TTreeNode* node = FindNodeOfObject(m_ctx.Browse.Tree, added); node && node->Parent)
            m_ctx.selectNode(node->Parent);
        return true;
    }
    if (!m_ctx.Options.BatchAddition) return false;
    m_ctx.Views.Tree->setFocus();
    return true;
}

// Each command below is a loop, not a recursion: batch addition runs it again until the user
// cancels a dialog. Like Synchronize, they change the tree: a running search stops first.
void MediaCommands::addVolumes()
{
    m_ctx.stopSearch();
    // Each pass starts again at startAddCommand, so a target changed by the properties step or by
    // the user is taken afresh.
    for (bool again = true; again;) {
        TTreeNode* target = startAddCommand();
        if (!target) return;
        ScanServices& s = services();
        AddVolumeDialog dialog(
            *s.Volumes, BuildScanOptions(m_ctx.Options), s.Plugins, m_ctx.Messages,
            [this](QWidget* d) { prepareDialog(d); }, m_ctx.Window);
        prepareDialog(&dialog);
        if (dialog.exec() != QDialog::Accepted) return;
        const std::optional<TVolume> volume = dialog.selectedVolume();
        if (!volume) return;
        // The settings are saved as soon as a volume is chosen, before its scan starts.
        m_ctx.saveSettings();
        // The scan uses the options edited in the dialog. afterScan still reads the window's own
        // options.
        if (!addScanned({volume->MountPoint}, dialog.options(), target)) return;
        // The pointer is to the optional's value, which lives until the end of this pass, longer
        // than afterScan needs it.
        again = afterScan(AddKind::Volume, &*volume);
    }
}

void MediaCommands::addFolders()
{
    m_ctx.stopSearch();
    for (bool again = true; again;) {
        TTreeNode* target = startAddCommand();
        if (!target) return;
        const QString folder = services().ChooseFolder(m_ctx.Window, m_ctx.messageText("STR_SELFOLDER"));
        if (folder.isEmpty()) return;
        if (!addScanned({localPath(folder)}, BuildScanOptions(m_ctx.Options), target)) return;
        again = afterScan(AddKind::Folder, nullptr);
    }
}

// There is no loop here, because afterScan returns false for AddKind::File.
void MediaCommands::addFiles()
{
    m_ctx.stopSearch();
    TTreeNode* target = startAddCommand();
    if (!target) return;
    const QStringList files = services().ChooseFiles(m_ctx.Window);
    if (files.isEmpty()) return;
    std::vector<std::string> paths;
    for (const QString& f : files)
        paths.push_back(localPath(f));
    if (addScanned(std::move(paths), BuildScanOptions(m_ctx.Options), target))
        (void)afterScan(AddKind::File, nullptr);
}

// Falls back to Cancel whenever no AskInsertVolume callback is set.
TInsertVolumeAnswer MediaCommands::askInsertVolume(const TInsertVolumeRequest& request)
{
    ScanServices& s = services();
    return s.AskInsertVolume ? s.AskInsertVolume(m_ctx.Window, request) : TInsertVolumeAnswer::Cancel;
}

// Runs only when the tree or the contents list is the focus. Unlike addScanned, the edit lock is
// held for the whole session, scan dialogs included.
void MediaCommands::synchronize(CommandPlace place)
{
    m_ctx.stopSearch();
    const TBrowseSelection selection = scanSelection(place);
    if (selection.Focus != TFocus::Tree && selection.Focus != TFocus::Contents) return;
    ScanServices& s = services();
    const TScanOptions options = BuildScanOptions(m_ctx.Options);
    TSyncCallbacks ask;
    ask.AskInsertVolume = [this](const TInsertVolumeRequest& r) { return askInsertVolume(r); };
    ask.ConfirmDelete = [this](std::string_view caption) {
        return prompter().askYesNo(m_ctx.Window, m_ctx.messageText("STR_CONFIRMDELONSYNC", caption));
    };
    ask.AskDelete = [this](std::string_view caption) {
        // Yes, No, Yes to All and No to All map one to one. Any other result, such as closing the
        // box, becomes Cancel.
        switch (prompter().askYesNoToAll(m_ctx.Window, m_ctx.messageText("STR_CONFIRMDELONSYNC", caption))) {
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
    const TCatalogGate::TEditLock edit = m_ctx.lockForEdit();
    TSyncSession session(m_ctx.Browse, selection, *s.Volumes, options, ask);
    while (const std::optional<std::string> path = session.Next()) {
        // The fresh object keeps the scanned names: no "(1)" while synchronising.
        std::optional<TOwnedObjects> items = scanInDialog({*path}, session.ScanOptions());
        // A cancelled or empty scan hands the session nullptr. The contents list is refreshed
        // after each step, so it follows the session's changes.
        session.Replace(items && !items->empty() ? std::move(items->front()) : nullptr);
        m_ctx.Views.Contents->refresh();
    }
    TSyncResult result = session.Finish();
    // When no volume was found, there is no sound, no tree update and no summary.
    if (!result.AnyVolumeFound) return;
    m_ctx.playSound("Snd_Sync");
    showTreeChanges(result.Change.Select);
    showSyncSummary(result.Changes);
}

// Each detail line starts with a mark: "+" for added, "-" for removed, "~" for changed and "x" for
// deleted. Moves appear as "> from -> to". For example, Added {"a/b"} gives the line "+ a/b".
void MediaCommands::showSyncSummary(const TSyncChanges& changes)
{
    // Up front the counts with the first names of each kind; behind Details every name.
    QStringList text;
    for (const std::string& line : SyncSummary(changes))
        text << toQ(line);
    QStringList details;
    for (const auto& [mark, list] : {std::pair{'+', &changes.Added}, std::pair{'-', &changes.Removed},
                                     std::pair{'~', &changes.Changed}, std::pair{'x', &changes.Deleted}})
        for (const std::string& p : *list)
            details << QChar::fromLatin1(mark) + QStringLiteral(" ") + toQ(p);
    for (const auto& [from, to] : changes.Moved)
        details << QStringLiteral("> ") + toQ(from) + QStringLiteral(" -> ") + toQ(to);
    prompter().showReport(m_ctx.Window, QStringLiteral("Synchronisation"), text.join(QChar(u'\n')),
                          details.join(QChar(u'\n')));
}

void MediaCommands::openOnMedia(bool explore, CommandPlace place)
{
    const TBrowseSelection selection = scanSelection(place);
    ScanServices& s = services();
    TOpenOnMedia how;
    how.AskInsertVolume = [this](const TInsertVolumeRequest& r) { return askInsertVolume(r); };
    // This desktop object is the one shared through services(). Its FailureContext and OpenFailed
    // are overwritten on every call, and the Open and Explore callbacks capture the shared pointer
    // so the object stays alive as long as they do.
    std::shared_ptr<DesktopServices> desktop = s.Desktop;
    desktop->FailureContext = m_ctx.Window;
    // The path is decoded back for display. Whether it names a folder is checked on disk when the
    // failure happens, and that check picks the message.
    desktop->OpenFailed = [this](const std::string& path) {
        const QString shown = QFile::decodeName(QByteArray::fromStdString(path));
        prompter().showOpenFailed(
            m_ctx.Window,
            QFileInfo(shown).isDir()
                ? QStringLiteral("No file manager could show the folder \"%1\".").arg(shown)
                : QStringLiteral("No program could open \"%1\": none is set up for its "
                                 "type, or the one set up failed.")
                      .arg(shown),
            shown);
    };
    how.Open = [desktop](const std::string& path) { desktop->openWithDefaultApplication(path); };
    how.Explore = [this, desktop](const std::string& folder, const std::string& item) {
        desktop->showInFileManager(folder, item, m_ctx.Options.ExplorerPath);
    };
    how.ShowCannotExecute = [this] {
        prompter().showWarning(m_ctx.Window, m_ctx.messageText("STR_CANNOTEXEC"));
    };
    // Returns the user's yes or no on whether to go on, using the object's caption in the
    // question.
    how.AskContinue = [this](std::string_view caption) {
        return prompter().askYesNo(m_ctx.Window, m_ctx.messageText("STR_CONTINUEEXEC", caption));
    };
    if (explore)
        ExploreObjects(selection, *s.Volumes, how);
    else
        ExecuteObjects(selection, *s.Volumes, how);
}

} // namespace dexorin::gui
