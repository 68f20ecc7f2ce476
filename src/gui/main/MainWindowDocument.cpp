// The open catalog as a document: the File commands, the recent part of the File menu, the
// caption, the progress window of loads and saves, the password prompt and read-only mode. The
// sequences themselves live in the core's TDocumentController; the window answers its questions.

#include "core/browse/CatalogTree.h"
#include "gui/LanguageApplier.h"
#include "gui/Prompter.h"
#include "gui/QtText.h"
#include "gui/dialogs/CatalogInfoDialog.h"
#include "gui/dialogs/DialogSetup.h"
#include "gui/dialogs/SaveLoadDialog.h"
#include "gui/main/MainWindow.h"
#include "gui/models/CatalogTreeModel.h"
#include "gui/models/ObjectListModels.h"
#include "gui/search/SearchPage.h"

#include <QFileInfo>
#include <QFontMetrics>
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

// Builds a QStringList from a list of Latin-1 C strings, keeping their order; the open and save
// dialogs receive their file-type filters through it.
QStringList filters(const auto& list)
{
    QStringList out;
    for (const char* f : list)
        out << QString::fromLatin1(f);
    return out;
}
} // namespace

// The window's answers to TDocumentController's questions. It keeps the window, the progress
// dialog while RunWithProgress runs (so BuildingTree can reach it), and an edit lock held from
// CatalogReplacing until CatalogReplaced.
class MainWindow::DocumentUi : public TDocumentUi {
public:
    explicit DocumentUi(MainWindow* window) : w(window) {}

    TSaveAnswer AskSaveChanges() override
    {
        // Only Yes and No map across; any other answer from the box, such as closing it, becomes
        // Cancel, so nothing is lost by accident.
        switch (prompter().askYesNoCancel(w, message("STR_NEEDSAVING"))) {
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
        const QString path = prompter().openFileName(w, startFolder(), filters(kOpenFilters));
        // An empty path means the dialog was cancelled, and the controller gets no file.
        if (path.isEmpty()) return std::nullopt;
        return toStd(path);
    }

    std::optional<std::string> ChooseSaveFile() override
    {
        QString filter;
        // The dialog reports the filter that was picked in filter, and WithFilterExtension
        // receives it together with the typed path.
        const QString path = prompter().saveFileName(w, startFolder(), filters(kSaveFilters), &filter);
        if (path.isEmpty()) return std::nullopt;
        return WithFilterExtension(toStd(path), toStd(filter));
    }

    std::optional<std::string> AskPassword() override
    {
        QString typed;
        // A cancelled prompt gives nullopt, while an accepted but empty field is returned as an
        // empty string; the {0, 0} range preselects nothing.
        if (!prompter().askName(w, message("STR_FULLACCESS"), typed, true, {0, 0})) return std::nullopt;
        return toStd(typed);
    }

    std::optional<TSecret> AskFilePassword(const TFilePasswordQuestion& q) override
    {
        // The prompt names only the file, without its folder. A New question asks for a new
        // password; any other kind asks for the existing one and passes AfterWrong on.
        const QString name = QFileInfo(toQ(q.Path)).fileName();
        return q.Kind == TFilePasswordQuestion::New ? prompter().askNewFilePassword(w, name)
                                                    : prompter().askFilePassword(w, name, q.AfterWrong);
    }

    void ShowMessage(TDocumentMessage what, const std::string& detail) override
    {
        // detail serves as the reason line for UnableSave and WrongFilePassword, as a path
        // shortened to fit for FileNotFound, and as the whole text for InUse. UnableOpen and
        // InvalidPassword ignore it.
        switch (what) {
        case TDocumentMessage::UnableOpen:
            return prompter().showError(w, message("STR_UNABLEOPEN"));
        case TDocumentMessage::UnableSave:
            return prompter().showError(w, withReason("STR_UNABLESAVE", detail));
        case TDocumentMessage::FileNotFound:
            return prompter().showWarning(
                w, withValue(message("STR_FILENOTFOUND"), w->shortenedPath(toQ(detail))));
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
        // The dialog lives on this stack frame only while work runs, and the catalog's progress
        // callbacks capture it by reference.
        SaveLoadDialog dialog(w);
        TCatalog& catalog = w->m_catalog;
        catalog.OnProgress = [&](TProgressStage stage) {
            // Stages beyond the table are ignored and leave the previous text showing; for
            // example, stage 2 shows the text of STR_DECRYPTFILE.
            if (stage >= 0 && std::size_t(stage) < kStageKeys.size())
                dialog.setStage(message(kStageKeys[std::size_t(stage)]));
        };
        catalog.OnProgressPercent = [&](int percent) { dialog.setPercent(percent); };
        // BuildingTree reaches the dialog through m_progress during work.
        m_progress = &dialog;
        dialog.showNow();
        const bool ok = work();
        // The callbacks refer to the local dialog, so they are cleared before it is destroyed, and
        // a later progress report finds nothing to call.
        catalog.OnProgress = nullptr;
        catalog.OnProgressPercent = nullptr;
        m_progress = nullptr;
        return ok;
    }

    void BuildingTree() override
    {
        // Outside RunWithProgress there is no dialog, and the stage is not shown anywhere.
        if (m_progress) m_progress->setStage(message("STR_ASSIGNTOTREE"));
    }

    // Views let go of every node and object of the catalog that goes.
    void CatalogReplacing() override
    {
        // A running search is stopped, and no other starts, until the new catalog is in place.
        m_edit = w->lockForEdit();
        w->m_resultsModel->setResults({});
        w->m_contentsModel->setContainer(nullptr);
        w->m_treeModel->setBrowseModel(nullptr);
        // The history holds nodes of the old catalog, so it is emptied along with the models.
        w->m_history.Clear();
    }

    void CatalogReplaced() override
    {
        // The tree gets its browse model back before the lock is released, so the new catalog
        // shows before a search can start.
        w->m_treeModel->setBrowseModel(&w->m_browse);
        w->buildColumnSets(nullptr); // the catalog's plug-in columns
        // Releases the lock taken in CatalogReplacing. The search is told about the new plug-in
        // list only after this point.
        m_edit.unlock();
        w->m_search->catalogReplaced(w->m_catalog.PluginList);
        w->fillSearchScopes();
        // Selecting the root fills the contents list for the new catalog.
        w->selectNode(w->m_browse.RootNode());
    }

    void DocumentChanged() override
    {
        // The window keeps its own copy of the read-only flag; editing commands and drops check
        // that copy.
        w->m_readOnly = w->m_document->ReadOnly();
        w->updateTitle();
        // The recent menu is rebuilt because it leaves out the current file, which may have just
        // changed.
        w->buildRecentMenu();
        w->scheduleCommandStates();
    }

private:
    [[nodiscard]] QString message(const char* key) const { return toQ(w->m_messages.Message(key)); }
    // The message, and the reason on a line of its own when there is one.
    [[nodiscard]] QString withReason(const char* key, const std::string& reason) const
    {
        return reason.empty() ? message(key) : message(key) + QStringLiteral("\n\n") + toQ(reason);
    }
    [[nodiscard]] QString startFolder() const { return toQ(w->m_options.DefaultPath); }

    MainWindow* w;
    SaveLoadDialog* m_progress = nullptr;
    // Default-constructed outside the stretch between CatalogReplacing and CatalogReplaced.
    TCatalogGate::TEditLock m_edit;
};

void MainWindow::createDocument()
{
    // A second call does nothing. The UI object is created first because the controller is given a
    // reference to it.
    if (m_document) return;
    m_documentUi = std::make_unique<DocumentUi>(this);
    m_document = std::make_unique<TDocumentController>(m_browse, m_recent, *m_documentUi);
    // The backup option is copied again before each command, so changes in the options apply to
    // the next save.
    m_document->Options.CreateBackup = m_options.CreateBackup;
}

// Returns false for actions that are not File commands, so the caller can offer them elsewhere.
bool MainWindow::runDocumentCommand(QAction* action, int)
{
    auto& a = m_act;
    m_document->Options.CreateBackup = m_options.CreateBackup;
    const auto browsePages = [this] {
        m_leftPages->setCurrentIndex(0);
        m_listPages->setCurrentIndex(0);
        m_tree->setFocus();
    };
    if (action == a.New) {
        if (m_document->New()) browsePages();
    } else if (action == a.Open) {
        if (m_document->Open()) {
            browsePages();
            playSound("Snd_Open");
        }
    } else if (action == a.Save) {
        // The sound plays only when the save succeeds; a cancelled or failed save stays silent.
        if (m_document->Save()) playSound("Snd_Save");
    } else if (action == a.SaveAs) {
        if (m_document->SaveAs()) playSound("Snd_Save");
    } else if (action == a.CatalogInfo) {
        showCatalogInformation();
    } else {
        return false;
    }
    return true;
}

void MainWindow::openRecent(const std::string& path)
{
    m_document->Options.CreateBackup = m_options.CreateBackup;
    if (!m_document->OpenRecent(path)) return;
    playSound("Snd_Open");
    // As after Open: the browse pages, and the tree has the focus.
    m_leftPages->setCurrentIndex(0);
    m_listPages->setCurrentIndex(0);
    m_tree->setFocus();
}

// The recent catalogs, numbered, between Catalog Information and Exit: the current one is left
// out; captions are shortened paths, the hints the full ones.
void MainWindow::buildRecentMenu()
{
    // The old entries, including the separator prepended last time, are deleted first, so a
    // rebuild never duplicates them.
    qDeleteAll(m_recentEntries);
    m_recentEntries.clear();
    if (!m_options.ShowRecent) return;
    int number = 1;
    for (const std::string& path : m_recent.MenuItems(m_catalog.FileName)) {
        // A literal '&' is doubled so it is not read as a mnemonic; "A&B" becomes "A&&B", and the
        // "&1" prefix makes the number the mnemonic.
        QString caption = shortenedPath(toQ(path)).replace(QLatin1Char('&'), QStringLiteral("&&"));
        auto* entry = new QAction(QStringLiteral("&%1 %2").arg(number++).arg(caption), this);
        entry->setToolTip(toQ(path));
        entry->setStatusTip(toQ(path));
        connect(entry, &QAction::triggered, this, [this, path] { openRecent(path); });
        m_fileMenu->insertAction(m_recentSeparator, entry);
        m_recentEntries.append(entry);
    }
    // The separator is added only when there is at least one entry. It joins m_recentEntries so
    // the next rebuild deletes it too.
    if (!m_recentEntries.isEmpty()) {
        auto* line = new QAction(this);
        line->setSeparator(true);
        m_fileMenu->insertAction(m_recentEntries.first(), line);
        m_recentEntries.prepend(line);
    }
}

// Fits a path into 250 pixels of the window's font: the first folder and the file name stay,
// inner folders give way to "..." from the outside in.
QString MainWindow::shortenedPath(const QString& path) const
{
    constexpr int kWidth = 250;
    const QFontMetrics metrics(font());
    if (metrics.horizontalAdvance(path) <= kWidth) return path;
    const QStringList parts = path.split(QLatin1Char('/'));
    // An absolute path splits into an empty first part, so head 2 keeps "/home" of
    // "/home/a/b/c/f.cat". Cuts then give "/home/.../b/c/f.cat", "/home/.../c/f.cat" and
    // "/home/.../f.cat"; the loop stops before the file name is cut.
    const int head = path.startsWith(QLatin1Char('/')) ? 2 : 1;
    for (int cut = 1; head + cut < parts.size(); ++cut) {
        const QString text =
            (parts.mid(0, head) << QStringLiteral("...") << parts.mid(head + cut)).join(QLatin1Char('/'));
        if (metrics.horizontalAdvance(text) <= kWidth) return text;
    }
    // When even the shortest form is too wide, Qt elides the middle of the full path instead.
    return metrics.elidedText(path, Qt::ElideMiddle, kWidth);
}

void MainWindow::showCatalogInformation()
{
    CatalogInfoDialog dialog(m_catalog, m_readOnly, m_messages, this);
    if (dialog.exec() == QDialog::Accepted) {
        // The dialog can only set Modified, never clear it, so earlier unsaved changes stay
        // marked.
        m_catalog.Modified = m_catalog.Modified || dialog.changedCatalog();
        // The command states are refreshed so Save reflects a change made in the dialog.
        scheduleCommandStates();
    }
}

} // namespace dexorin::gui
