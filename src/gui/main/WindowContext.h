#pragma once
// What the parts of the main window share: the open catalog with its browse model, history and
// recent list, the options and messages, the views and their models, and the few things every
// part does with them (select a node, show the listing, recompute the enabled states, save the
// settings). The window builds it first and hands it to each part.

#include "core/browse/BrowseModel.h"
#include "core/browse/CommandStates.h"
#include "core/browse/History.h"
#include "core/catalog/Catalog.h"
#include "core/search/SearchEngine.h"
#include "core/settings/MessageTable.h"
#include "core/settings/ProgramOptions.h"
#include "core/settings/RecentCatalogs.h"

#include <QObject>
#include <QString>
#include <QTimer>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

class QLabel;
class QListView;
class QMainWindow;
class QPlainTextEdit;
class QTabWidget;
class QTreeView;
class QWidget;

namespace dexorin::gui {

class AddressLabel;
class CatalogTreeModel;
class CommentPanel;
class ContentsModel;
class ResultsModel;
class SearchPage;

// What start-up hands the window: where settings and data live, and the command line.
struct StartOptions {
    std::string SettingsPath;                // the settings file
    std::string ProgramFolder;               // the program data folder ("Languages/" ...), ends with "/"
    std::optional<std::string> LanguageFile; // "/l <file>": this language for this run only
    std::optional<std::string> CatalogPath;  // a catalog to open once the window is shown
};

// The views of the window's form and their models (object names in comments are the language
// file keys).
struct WindowViews {
    QTreeView* Tree = nullptr;       // tvFolders
    QTreeView* Files = nullptr;      // lbFiles
    QTreeView* Results = nullptr;    // lbResults
    QListView* Bookmarks = nullptr;  // lvBookmarks
    QTabWidget* LeftPages = nullptr; // tcLeft
    QTabWidget* ListPages = nullptr; // tcLists
    QTabWidget* InfoPages = nullptr; // tcInfo
    AddressLabel* Address = nullptr; // lbAddress
    QPlainTextEdit* Comments = nullptr;
    QLabel* StatusHint = nullptr;
    QLabel* StatusSummary = nullptr;
    CatalogTreeModel* TreeModel = nullptr;
    ContentsModel* Contents = nullptr;
    ResultsModel* ResultsList = nullptr;
};

class WindowContext : public QObject {
    Q_OBJECT
public:
    WindowContext(StartOptions start, QMainWindow* window);

    const StartOptions Start;
    QMainWindow* const Window; // the parent of the parts' dialogs
    TProgramOptions Options;
    TMessageTable Messages;
    std::string Language; // the language file applied (the path used)
    TCatalog Catalog;
    TBrowseModel Browse{Catalog};
    THistory History;
    TRecentCatalogs Recent;
    bool ReadOnly = false;
    TCommandStates States;
    // Every search and every edit of the tree passes it.
    TCatalogGate Gate;
    WindowViews Views;
    SearchPage* Search = nullptr;          // set once the Search page is built
    CommentPanel* CommentEditor = nullptr; // the comments panel, set with the views
    // Opens a catalog file in place of the current one, asking to save that one first; set by
    // the File commands.
    std::function<bool(const std::string&)> OpenCatalogAsked;
    int InfoHeight = 111; // the information panel's height while it is hidden

    // Selects node in the tree (nullptr: nothing).
    void selectNode(const TTreeNode* node);
    [[nodiscard]] TTreeNode* selectedNode() const;
    // The contents, address, comment, listing and history of the node selected in the tree.
    void treeSelectionChanged();
    // The comments panel shows shown's comment (editable in a writable catalog) after storing the
    // edit of the object shown before.
    void showComment(PFileObject shown);
    // Stores the comment typed into the panel: the catalog is marked modified and the views show
    // it.
    void storeComment(PFileObject object, const std::string& comment);
    // The view the commands act on: the window's own focus child, which stays while a menu is
    // open or another window is active.
    [[nodiscard]] TFocus focusedList() const;
    // The tree, the contents or the results changed under the window: shows them again.
    void catalogChanged();
    // Lists the contents again after an edit; the rows still there keep selection and focus.
    void relistContents();
    // The second status panel: the listing summary, or the search state on the results page.
    void showListing();
    void showSearchStatus();
    // The search's state with its result count for the status and the search page; offers
    // subfolders when a search without them found nothing where there are some.
    [[nodiscard]] QString searchStatusText(bool* offerSubfolders = nullptr) const;

    // Stops a running search and waits for its end (its results listed).
    void stopSearch();
    // Every change of the object tree takes this first and holds it while it changes the tree: a
    // running search is stopped and its end handled before it returns. Not re-entrant: a change
    // must not take it again while it holds it.
    [[nodiscard]] TCatalogGate::TEditLock lockForEdit();

    // The enabled states are recomputed once, soon after any number of requests (focus,
    // selection, page, history or modified changes), not on a timer that keeps running.
    void scheduleCommandStates();
    void updateCommandStates();

    // Plays the sound the options give for name ("Snd_Scan", "Snd_Sync", "Snd_Open", "Snd_Save").
    void playSound(std::string_view name) const;
    // A message with its line breaks as Qt shows them and its "%s" replaced by caption (the text
    // is never used as a format).
    [[nodiscard]] QString messageText(const char* key, std::string_view caption = {}) const;

    // The window's bounds, state and information-panel height as the settings store them.
    [[nodiscard]] TWindowLayout currentLayout() const;
    // The recent list first, then every option with the layout and the lists' columns; keys the
    // program does not write stay.
    void saveSettings();

Q_SIGNALS:
    // New enabled states: each part shows those of its own commands.
    void statesChanged(const TCommandStates& states);
    void commandStatesUpdated();

private:
    [[nodiscard]] TCommandInput commandInput() const;

    QTimer m_stateTimer;
};

// Runs change (which may reset list's model) and selects again the objects that were selected and
// current, where they still are. O(rows).
void keepSelection(QTreeView* list, const std::function<void()>& change);

} // namespace dexorin::gui
