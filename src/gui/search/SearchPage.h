#pragma once
// The Search page of the main window's left pane: the Start and Stop buttons, the activity
// indicator, the "Filename:" and "Look in:" boxes, the two check boxes, the condition panel with
// its "Add Condition" and "Delete Condition" links, and the "Search Options" menu of stored
// queries.
//
// A search runs on the core's TSearchThread. The page polls its progress on a timer (the current
// path and the bar) and receives its end in one queued call, after which searchEnded() is
// emitted; the window then takes the results. The catalog gate keeps the tree unchanged while the
// search reads it: an edit stops the search and waits for it (stopAndWait) before it changes the
// tree.

#include "core/catalog/TreeNode.h"
#include "core/search/SearchEngine.h"
#include "core/search/StoredQueries.h"

#include <QObject>
#include <QPointer>
#include <QTimer>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class QAction;
class QCheckBox;
class QFontMetrics;
class QString;
class QComboBox;
class QLabel;
class QLineEdit;
class QMenu;
class QProgressBar;
class QToolBar;
class QVBoxLayout;
class QWidget;

namespace dexorin {
class TMessageTable;
struct TBrowseModel;
struct TPluginEntry;
} // namespace dexorin

namespace dexorin::gui {

class ConditionPanel;
class DateEditor;
class LibrarySearch;
class LinkLabel;

enum class SearchState { Inactive, Aborted, Complete, Failed };

// The page's widgets that the form already holds.
struct SearchPageWidgets {
    QWidget* Page = nullptr; // tsSearch
    QToolBar* ToolBar = nullptr;
    QVBoxLayout* Layout = nullptr; // the scrolled contents' layout
    QLabel* Inactive = nullptr;
    QLineEdit* FileName = nullptr;
    QComboBox* LookIn = nullptr;
    QCheckBox* Recurse = nullptr;
    QCheckBox* CombineWithOr = nullptr;
};

// A tree path shortened to width for the indicator: whole components in the middle give way to
// "..." (the first and as many of the last as fit stay), then the first goes too; only a last
// component that does not fit on its own is cut inside.
[[nodiscard]] QString elidePath(const QString& path, const QFontMetrics& metrics, int width);

class SearchPage : public QObject {
    Q_OBJECT
public:
    // window: the main window (parent of the menus and of the date editor). browse and gate must
    // outlive the page.
    SearchPage(const SearchPageWidgets& widgets, QWidget* window, const TMessageTable& messages,
               std::string settingsPath, TBrowseModel& browse, TCatalogGate& gate);
    ~SearchPage() override;

    // --- the search ---
    // "Start": commits a pending edit of the panel and starts a search of the page's set-up.
    // False (nothing happens) while a search runs.
    bool start();
    // "Stop": the state becomes Aborted and the search is asked to stop; its end still arrives.
    void stop();
    // Stops a running search and waits for its end, as every change of the tree must before it
    // begins; the queued end call is still delivered afterwards.
    void stopAndWait();
    [[nodiscard]] bool running() const;
    [[nodiscard]] SearchState state() const { return m_state; }
    // Why the last search failed (state Failed): an invalid mask or date, quoted.
    [[nodiscard]] const std::string& failureReason() const { return m_failure; }
    // The last search left out subfolders that its scope has ("Search in subfolders" cleared).
    [[nodiscard]] bool skippedSubfolders() const { return m_skippedSubfolders; }
    // The indicator after a search: its outcome (the result count), as a link that searches
    // again with subfolders when offerSubfolders is set.
    void showOutcome(const QString& text, bool offerSubfolders);
    // Ticks "Search in subfolders" and searches again.
    void searchSubfolders();
    // The results of the last search, once searchEnded() was emitted; empty afterwards.
    [[nodiscard]] TSearchResults takeResults() { return std::move(m_results); }
    // New or Open replaced the catalog: "Look in" and the conditions start over, the state is
    // Inactive and the information menus list the catalog's plug-ins.
    void catalogReplaced(const std::vector<TPluginEntry>& plugins);

    // --- "Look in" ---
    // Only "My Catalog" and "Browse...", the first selected, and, once a library search is set,
    // "All catalogs in the library" after them (which stays selected when it was).
    void resetLookIn();
    // The search that "All catalogs in the library" starts; it must outlive the page. Its hits go
    // to whoever listens to it; the page runs its Start and Stop and its end.
    void setLibrarySearch(LibrarySearch* search);
    [[nodiscard]] bool libraryChosen() const;
    // Selects "All catalogs in the library".
    void chooseLibrary();
    // True when the last search started was one of the library.
    [[nodiscard]] bool searchedLibrary() const { return m_searchedLibrary; }
    // The tree path of the selected entry ("My Catalog" when the entry has none).
    [[nodiscard]] std::string lookInPath() const;
    [[nodiscard]] const std::vector<std::string>& lookInPaths() const { return m_lookInPaths; }
    // The result of "Browse...": a node selects its entry (paths compared ignoring case) or adds
    // one before "Browse..."; nullptr (cancelled) selects the entry before "Browse...".
    void chooseScope(const TTreeNode* node);

    // --- conditions ---
    [[nodiscard]] ConditionPanel* panel() const { return m_panel; }
    [[nodiscard]] DateEditor* dateEditor() const { return m_dateEditor; }
    [[nodiscard]] QMenu* addConditionMenu() const { return m_addMenu; }
    [[nodiscard]] QMenu* optionsMenu() const { return m_optionsMenu; }
    // An entry of the "Add Condition" menu: kind, and for information entries the code and the
    // caption of the category ("Audio File Information - Bitrate").
    void addCondition(TConditionKind kind, const std::string& code = {}, const QString& caption = {});
    // "Delete Condition".
    void deleteCondition();
    // Closes the date editor when it is shown (Esc).
    void closeDateEditor();

    // --- stored queries ---
    // The page's set-up as a stored query (a pending edit committed first).
    [[nodiscard]] TStoredQuery currentQuery();
    // Stores the set-up under name in the settings file; fails with the reason.
    [[nodiscard]] Status saveQuery(const QString& name);
    // "Save Current Query...": asks for a name, then saves.
    void saveQueryAsked();
    // Replaces the set-up by the query stored under name; nothing happens without stored queries.
    void loadQuery(const QString& name);
    // "Manage Stored Queries...".
    void manageQueries();
    // The language changed: the texts the page builds at run time follow it.
    void retranslate();
    // Applies the current language and dialog font to a window the page opens.
    void setLocalizer(std::function<void(QWidget*)> localize) { m_localize = std::move(localize); }

Q_SIGNALS:
    void searchStarted();
    // The search ended and its results can be taken; interrupted when an edit stopped it
    // (stopAndWait) rather than the search itself or Stop.
    void searchEnded(bool interrupted);

private:
    void buildWidgets(const SearchPageWidgets& widgets);
    void buildAddConditionMenu(const std::vector<TPluginEntry>& plugins);
    void fillOptionsMenu();
    void browseForScope();
    void poll();
    void finish(TSearchOutcome outcome);
    void startLibrary(TSearchParams params);
    void libraryFinished(bool stopped);
    [[nodiscard]] int browseIndex() const { return int(m_lookInPaths.size()); }
    void showIndicator(bool searching);
    void updateLinks();
    void dateEditorClosed();
    [[nodiscard]] std::vector<std::string> infoCaptions() const;
    [[nodiscard]] QString message(const char* key) const;

    QWidget* m_window;
    const TMessageTable& m_messages;
    std::string m_settingsPath;
    TBrowseModel& m_browse;
    TCatalogGate& m_gate;

    SearchPageWidgets m_w;
    QAction* m_start = nullptr;
    QAction* m_stop = nullptr;
    QLabel* m_path = nullptr;
    QProgressBar* m_bar = nullptr;
    QWidget* m_busy = nullptr;
    LinkLabel* m_optionsLink = nullptr;
    LinkLabel* m_addLink = nullptr;
    LinkLabel* m_deleteLink = nullptr;
    ConditionPanel* m_panel = nullptr;
    DateEditor* m_dateEditor = nullptr;
    QMenu* m_optionsMenu = nullptr;
    QAction* m_saveQuery = nullptr;
    QAction* m_manageQueries = nullptr;
    QList<QAction*> m_queryEntries;
    QMenu* m_addMenu = nullptr;
    QAction* m_pluginSeparator = nullptr;
    QList<QMenu*> m_pluginMenus;
    QList<QAction*> m_infoEntries; // the 31 information entries, in code order

    std::vector<std::string> m_lookInPaths;
    int m_lastScope = 0; // the entry selected before "Browse..." was chosen

    std::unique_ptr<TSearchThread> m_thread;
    QTimer m_poll;
    SearchState m_state = SearchState::Inactive;
    std::string m_failure;
    TSearchResults m_results;
    std::function<void(QWidget*)> m_localize;
    bool m_interrupting = false;
    LibrarySearch* m_library = nullptr;
    bool m_searchedLibrary = false;
    bool m_skippedSubfolders = false;
};

} // namespace dexorin::gui
