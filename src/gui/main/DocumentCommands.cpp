// The File commands and the open catalog as a document: what the core's TDocumentController asks
// (save changes? which file? the password?) answered with dialogs, its progress shown, and the
// views let go of the catalog that goes.

#include "gui/main/DocumentCommands.h"

#include "core/browse/CatalogTree.h"
#include "gui/Prompter.h"
#include "gui/QtText.h"
#include "gui/dialogs/CatalogInfoDialog.h"
#include "gui/dialogs/DialogSetup.h"
#include "gui/dialogs/SaveLoadDialog.h"
#include "gui/main/Command.h"
#include "gui/main/WindowContext.h"
#include "gui/models/CatalogTreeModel.h"
#include "gui/models/ObjectListModels.h"
#include "gui/search/SearchPage.h"

#include <QFileInfo>
#include <QFontMetrics>
#include <QMainWindow>
#include <QMenu>
#include <QTabWidget>
#include <QTreeView>
#include <array>

namespace dexorin::gui {

namespace {
// The texts of the load and save stages, in the order of TProgressStage.
constexpr std::array<const char*, 12> kStageKeys = {
    "STR_FILEOPENNING",  "STR_EXPANDTOMEM",  "STR_DECRYPTFILE", "STR_LOADPLUGINS_B",
    "STR_LOADPLUGINS_E", "STR_BEGINLOADING", "STR_ENDLOADING",  "STR_SAVEPLUGINS_B",
    "STR_SAVEPLUGINS_E", "STR_BEGINSAVING",  "STR_ENDSAVING",   "STR_ENCRYPTFILE"};
} // namespace

// Answers the questions of TDocumentController with dialogs parented to the window, and keeps two
// pieces of state across its calls: the progress dialog while a load or save runs, and the edit
// lock held from CatalogReplacing until CatalogReplaced.
class DocumentCommands::DocumentUi : public TDocumentUi {
public:
    DocumentUi(DocumentCommands& commands, WindowContext& context)
        : c(commands), x(context), w(context.Window)
    {}

    TSaveAnswer AskSaveChanges() override
    {
        const QStringList buttons{toQ(MessageOrBuiltIn(x.Messages, "STR_SAVE")),
                                  toQ(MessageOrBuiltIn(x.Messages, "STR_DISCARD")),
                                  toQ(MessageOrBuiltIn(x.Messages, "STR_CANCEL"))};
        // Only the Yes and No answers go on; any other answer from the prompter counts as Cancel,
        // so the controller stops the command.
        switch (prompter().askSaveChanges(w, message("STR_NEEDSAVING"), buttons)) {
        case Prompter::Answer::Yes:
            return TSaveAnswer::Yes;
        case Prompter::Answer::No:
            return TSaveAnswer::No;
        default:
            return TSaveAnswer::Cancel;
        }
    }

    std::optional<std::string> ChooseOpenFile() override
    {
        const QString path =
            prompter().openFileName(w, startFolder(), dialogFilters(kOpenFilters, x.Messages));
        // An empty path means the dialog was cancelled; nullopt tells the controller to give up
        // the open.
        if (path.isEmpty()) return std::nullopt;
        return toStd(path);
    }

    std::optional<std::string> ChooseSaveFile() override
    {
        QString filter;
        const QString path =
            prompter().saveFileName(w, startFolder(), dialogFilters(kSaveFilters, x.Messages), &filter);
        if (path.isEmpty()) return std::nullopt;
        // The chosen path goes to WithFilterExtension together with the filter the user picked in
        // the dialog, and its result is the file name the controller saves to.
        return WithFilterExtension(toStd(path), toStd(filter));
    }

    std::optional<std::string> AskPassword() override
    {
        QString typed;
        // The last argument is the selection in the field as {start, length}; {0, 0} selects
        // nothing. A cancelled prompt gives nullopt.
        if (!prompter().askName(w, message("STR_FULLACCESS"), typed, true, {0, 0})) return std::nullopt;
        return toStd(typed);
    }

    std::optional<TSecret> AskFilePassword(const TFilePasswordQuestion& q) override
    {
        // Only the file name, without its folders, is shown in the prompt.
        const QString name = QFileInfo(toQ(q.Path)).fileName();
        return q.Kind == TFilePasswordQuestion::New ? prompter().askNewFilePassword(w, name)
                                                    : prompter().askFilePassword(w, name, q.AfterWrong);
    }

    void ShowMessage(TDocumentMessage what, const std::string& detail) override
    {
        // UnableSave and WrongFilePassword put the detail under the message as its reason,
        // FileNotFound inserts the shortened path, and InUse shows the detail text alone. A value
        // not listed here shows nothing.
        switch (what) {
        case TDocumentMessage::UnableOpen:
            return prompter().showError(w, message("STR_UNABLEOPEN"));
        case TDocumentMessage::UnableSave:
            return prompter().showError(w, withReason("STR_UNABLESAVE", detail));
        case TDocumentMessage::FileNotFound:
            return prompter().showWarning(
                w, withValue(message("STR_FILENOTFOUND"), c.shortenedPath(toQ(detail))));
        case TDocumentMessage::InvalidPassword:
            return prompter().showError(w, message("STR_INVALIDPASSWORD"));
        case TDocumentMessage::InUse:
            return prompter().showWarning(w, toQ(detail));
        case TDocumentMessage::WrongFilePassword:
            return prompter().showError(w, withReason("STR_UNABLEOPEN", detail));
        }
    }

    bool RunWithProgress(TProgressMode, const std::function<bool()>& work) override
    {
        SaveLoadDialog dialog(w);
        TCatalog& catalog = x.Catalog;
        // Both callbacks capture the dialog on this stack frame by reference. That is why they are
        // reset after work() returns: a later load or save must not call into a dialog that no
        // longer exists.
        catalog.OnProgress = [&](TProgressStage stage) {
            // Stages outside the 12 keys, such as a negative value or 12, leave the shown stage
            // text as it was.
            if (stage >= 0 && std::size_t(stage) < kStageKeys.size())
                dialog.setStage(message(kStageKeys[std::size_t(stage)]));
        };
        catalog.OnProgressPercent = [&](int percent) { dialog.setPercent(percent); };
        // While this is set, BuildingTree can reach the dialog; outside a load or save it is null.
        m_progress = &dialog;
        dialog.showNow();
        const bool ok = work();
        catalog.OnProgress = nullptr;
        catalog.OnProgressPercent = nullptr;
        m_progress = nullptr;
        return ok;
    }

    void BuildingTree() override
    {
        // When it is called outside RunWithProgress, there is no dialog, and nothing is shown.
        if (m_progress) m_progress->setStage(message("STR_ASSIGNTOTREE"));
    }

    // Views let go of every node and object of the catalog that goes.
    void CatalogReplacing() override
    {
        // A running search is stopped, and no other starts, until the new catalog is in place.
        m_edit = x.lockForEdit();
        // Hits from the library are no objects of this catalog: they stay listed.
        if (!x.Views.ResultsList->fromLibrary()) x.Views.ResultsList->setResults({});
        // The contents list and the tree model drop their pointers into the old catalog first. The
        // history is emptied with them, so nothing keeps a node of the catalog that goes.
        x.Views.Contents->setContainer(nullptr);
        x.Views.TreeModel->setBrowseModel(nullptr);
        x.History.Clear();
    }

    void CatalogReplaced() override
    {
        // The order is the reverse of CatalogReplacing. The tree is attached to the new Browse,
        // and only then is the edit lock released, so a search can start again once the new
        // catalog is in place. The root node is selected last, and the views open on the new tree.
        x.Views.TreeModel->setBrowseModel(&x.Browse);
        Q_EMIT c.catalogReplaced(); // the catalog's plug-in columns
        m_edit.unlock();
        x.Search->catalogReplaced(x.Catalog.PluginList);
        x.Search->resetLookIn();
        x.selectNode(x.Browse.RootNode());
    }

    void DocumentChanged() override
    {
        // ReadOnly is copied before the signal, so its receivers already see the new mode. The
        // recent menu is rebuilt because the current file, which MenuItems leaves out, may have
        // changed.
        x.ReadOnly = c.m_document->ReadOnly();
        Q_EMIT c.documentChanged();
        c.buildRecentMenu();
        x.scheduleCommandStates();
    }

private:
    [[nodiscard]] QString message(const char* key) const { return toQ(x.Messages.Message(key)); }
    // The message, and the reason on a line of its own when there is one.
    [[nodiscard]] QString withReason(const char* key, const std::string& reason) const
    {
        // For example, a reason "disk full" gives the STR_UNABLESAVE text, an empty line, then
        // "disk full".
        return reason.empty() ? message(key) : message(key) + QStringLiteral("\n\n") + toQ(reason);
    }
    // Options.DefaultPath is the folder where both the open dialog and the save dialog start.
    [[nodiscard]] QString startFolder() const { return toQ(x.Options.DefaultPath); }

    DocumentCommands& c;
    WindowContext& x;
    QWidget* w;
    SaveLoadDialog* m_progress = nullptr;
    // Taken in CatalogReplacing and released in CatalogReplaced.
    TCatalogGate::TEditLock m_edit;
};

DocumentCommands::DocumentCommands(WindowContext& context) : m_ctx(context)
{
    QWidget* w = m_ctx.Window;
    auto& a = m_act;
    // All five commands are owned by the window. Save is the only one whose enabled state this
    // class follows, through statesChanged.
    a.New = new Command("actNew", "&New", "New|Create new catalog", QKeySequence(Qt::CTRL | Qt::Key_N),
                        "document-new", w);
    a.Open = new Command("actOpen", "&Open...", "Open|Open existing catalog",
                         QKeySequence(Qt::CTRL | Qt::Key_O), "document-open", w);
    a.Save = new Command("actSave", "&Save...", "Save|Save current catalog",
                         QKeySequence(Qt::CTRL | Qt::Key_S), "document-save", w);
    a.SaveAs = new Command("actSaveAs", "Save &As...", "Save As|Save current catalog with another name",
                           QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_S), "document-save-as", w);
    a.CatalogInfo =
        new Command("actCatalogInfo", "Catalog Information...",
                    "Catalog Information|Show information for current catalog", {}, "help-about", w);
    connect(a.New, &Command::requested, this, &DocumentCommands::newCatalog);
    connect(a.Open, &Command::requested, this, &DocumentCommands::open);
    connect(a.Save, &Command::requested, this, &DocumentCommands::save);
    connect(a.SaveAs, &Command::requested, this, &DocumentCommands::saveAs);
    connect(a.CatalogInfo, &Command::requested, this, &DocumentCommands::showCatalogInformation);
    connect(&m_ctx, &WindowContext::statesChanged, this,
            [this](const TCommandStates& s) { m_act.Save->setEnabled(s.Save); });

    // The UI object is created before the controller, because the controller is given a reference
    // to it.
    m_documentUi = std::make_unique<DocumentUi>(*this, m_ctx);
    m_document = std::make_unique<TDocumentController>(m_ctx.Browse, m_ctx.Recent, *m_documentUi);
    m_document->Options.CreateBackup = m_ctx.Options.CreateBackup;
    // This hook lets other parts of the window open a catalog through openAsked. The destructor
    // clears it, so no call reaches a destroyed object.
    m_ctx.OpenCatalogAsked = [this](const std::string& path) { return openAsked(path); };
}

DocumentCommands::~DocumentCommands()
{
    m_ctx.OpenCatalogAsked = nullptr;
}

void DocumentCommands::showBrowsePages()
{
    // Index 0 of both page widgets is the browse page.
    m_ctx.Views.LeftPages->setCurrentIndex(0);
    m_ctx.Views.ListPages->setCurrentIndex(0);
    m_ctx.Views.Tree->setFocus();
}

void DocumentCommands::newCatalog()
{
    // New replaces the tree: no search may be reading it.
    m_ctx.stopSearch();
    // CreateBackup is copied again before every command, so an option changed since the last
    // command is applied.
    m_document->Options.CreateBackup = m_ctx.Options.CreateBackup;
    // New stores no file, so it plays no sound and emits no catalogStored.
    if (m_document->New()) showBrowsePages();
}

void DocumentCommands::open()
{
    m_document->Options.CreateBackup = m_ctx.Options.CreateBackup;
    if (m_document->Open()) {
        showBrowsePages();
        m_ctx.playSound("Snd_Open");
        // false: the file was opened, not saved.
        Q_EMIT catalogStored(m_ctx.Catalog.FileName, false);
    }
}

void DocumentCommands::save()
{
    m_document->Options.CreateBackup = m_ctx.Options.CreateBackup;
    if (m_document->Save()) {
        m_ctx.playSound("Snd_Save");
        Q_EMIT catalogStored(m_ctx.Catalog.FileName, true);
    }
}

void DocumentCommands::saveAs()
{
    m_document->Options.CreateBackup = m_ctx.Options.CreateBackup;
    if (m_document->SaveAs()) {
        m_ctx.playSound("Snd_Save");
        Q_EMIT catalogStored(m_ctx.Catalog.FileName, true);
    }
}

bool DocumentCommands::openCatalog(const std::string& path)
{
    m_document->Options.CreateBackup = m_ctx.Options.CreateBackup;
    // Unlike openAsked, this neither asks to save the current catalog nor switches to the browse
    // pages.
    if (!m_document->OpenCatalog(path)) return false;
    m_ctx.playSound("Snd_Open");
    Q_EMIT catalogStored(m_ctx.Catalog.FileName, false);
    return true;
}

bool DocumentCommands::openAsked(const std::string& path)
{
    m_document->Options.CreateBackup = m_ctx.Options.CreateBackup;
    // The current catalog is offered for saving before anything is opened. Only Cancel stops here.
    if (m_document->AskToSave() == TSaveAnswer::Cancel) return false;
    if (!m_document->OpenCatalog(path)) return false;
    showBrowsePages();
    m_ctx.playSound("Snd_Open");
    Q_EMIT catalogStored(m_ctx.Catalog.FileName, false);
    return true;
}

void DocumentCommands::openRecent(const std::string& path)
{
    m_document->Options.CreateBackup = m_ctx.Options.CreateBackup;
    if (!m_document->OpenRecent(path)) return;
    m_ctx.playSound("Snd_Open");
    Q_EMIT catalogStored(m_ctx.Catalog.FileName, false);
    // As after Open.
    showBrowsePages();
}

void DocumentCommands::setRecentPlace(QMenu* menu, QAction* separator)
{
    // Until this has been called, m_fileMenu is null and buildRecentMenu builds nothing.
    m_fileMenu = menu;
    m_recentSeparator = separator;
}

void DocumentCommands::buildRecentMenu()
{
    // Entries from the previous build, including the separator line placed before them, are
    // deleted first, so repeated builds do not pile up. When ShowRecent is off, the menu is only
    // cleared.
    qDeleteAll(m_recentEntries);
    m_recentEntries.clear();
    if (!m_ctx.Options.ShowRecent || !m_fileMenu) return;
    int number = 1;
    for (const std::string& path : m_ctx.Recent.MenuItems(m_ctx.Catalog.FileName)) {
        // A '&' in the path is doubled so the menu shows it instead of reading it as a mnemonic,
        // so "A&B" becomes "A&&B".
        QString caption = shortenedPath(toQ(path)).replace(QLatin1Char('&'), QStringLiteral("&&"));
        // The entry number follows '&', so the digit becomes the entry's accelerator, as in "&1
        // /home/u/cat".
        auto* entry = new QAction(QStringLiteral("&%1 %2").arg(number++).arg(caption), m_ctx.Window);
        entry->setToolTip(toQ(path));
        entry->setStatusTip(toQ(path));
        // The path is captured by value, so the entry opens the path it was built from.
        connect(entry, &QAction::triggered, this, [this, path] { openRecent(path); });
        // Each entry is inserted before the separator, so the entries keep the order given by
        // MenuItems.
        m_fileMenu->insertAction(m_recentSeparator, entry);
        m_recentEntries.append(entry);
    }
    if (!m_recentEntries.isEmpty()) {
        auto* line = new QAction(m_ctx.Window);
        line->setSeparator(true);
        // The separator line goes before the first entry and is prepended to the list, so the next
        // build deletes it along with the entries.
        m_fileMenu->insertAction(m_recentEntries.first(), line);
        m_recentEntries.prepend(line);
    }
}

// Fits a path into 250 pixels of the window's font: the first folder and the file name stay,
// inner folders give way to "..." from the outside in.
QString DocumentCommands::shortenedPath(const QString& path) const
{
    constexpr int kWidth = 250;
    const QFontMetrics metrics(m_ctx.Window->font());
    if (metrics.horizontalAdvance(path) <= kWidth) return path;
    const QStringList parts = path.split(QLatin1Char('/'));
    // For an absolute path, the first part is the empty string before the leading '/', so the head
    // keeps two parts.
    const int head = path.startsWith(QLatin1Char('/')) ? 2 : 1;
    // For "/home/u/a/b/f.txt", the parts are ["", "home", "u", "a", "b", "f.txt"] with head 2. cut
    // 1 gives "/home/.../a/b/f.txt", cut 2 gives "/home/.../b/f.txt", and cut 3 gives
    // "/home/.../f.txt". The loop stops at the first text that fits.
    for (int cut = 1; head + cut < parts.size(); ++cut) {
        const QString text =
            (parts.mid(0, head) << QStringLiteral("...") << parts.mid(head + cut)).join(QLatin1Char('/'));
        if (metrics.horizontalAdvance(text) <= kWidth) return text;
    }
    // This is also where a path with no '/' ends up, because the loop never runs for it.
    return metrics.elidedText(path, Qt::ElideMiddle, kWidth);
}

void DocumentCommands::showCatalogInformation()
{
    m_document->Options.CreateBackup = m_ctx.Options.CreateBackup;
    CatalogInfoDialog dialog(m_ctx.Catalog, m_ctx.ReadOnly, m_ctx.Messages, m_ctx.Window);
    if (dialog.exec() == QDialog::Accepted) {
        // The dialog can set Modified but never clears it. A catalog that was already modified
        // stays modified even if nothing was changed in the dialog.
        m_ctx.Catalog.Modified = m_ctx.Catalog.Modified || dialog.changedCatalog();
        m_ctx.scheduleCommandStates();
    }
}

} // namespace dexorin::gui
