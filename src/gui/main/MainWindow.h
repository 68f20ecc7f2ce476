#pragma once
// The main window: the catalog tree and its pages on the left, the contents and the search
// results on the right, the information panel under them, the address label across the top and
// the status bar along the bottom. It holds the open catalog, the program options, the message
// table and the current language.
//
// The window is split by concern: MainWindow.cpp (start-up, catalog, selection),
// MainWindowLayout.cpp (the widgets of the form MainWindow.ui), MainWindowActions.cpp (actions, menus,
// popups), MainWindowStates.cpp (enabled states), MainWindowOptions.cpp (options and window layout),
// MainWindowShell.cpp (Options, report, About, help), MainWindowTray.cpp (notification-area icon).

#include "core/browse/BrowseModel.h"
#include "core/browse/CommandStates.h"
#include "core/browse/History.h"
#include "core/catalog/Catalog.h"
#include "core/document/DocumentController.h"
#include "core/search/SearchEngine.h"
#include "core/settings/Columns.h"
#include "core/settings/MessageTable.h"
#include "core/settings/ProgramOptions.h"
#include "core/settings/RecentCatalogs.h"
#include "gui/main/ScanServices.h"

#include <QMainWindow>
#include <QTimer>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

class QLabel;
class QListWidget;
class QSystemTrayIcon;
class QListView;
class QMenu;
class QPlainTextEdit;
class QSplitter;
class QTabWidget;
class QToolBar;
class QTreeView;

namespace dexorin {
class TIniFile;
}
namespace Ui {
class frmMain;
}

namespace dexorin::gui {

class AddressLabel;
class BookmarksModel;
class CatalogTreeModel;
class ContentsModel;
class HintFilter;
class ListDelegate;
class ObjectListModel;
class ResultsModel;
class SearchPage;

// What start-up hands the window: where settings and data live, and the command line.
struct StartOptions {
    std::string SettingsPath;                // the settings file
    std::string ProgramFolder;               // the program data folder ("Languages/" ...), ends with "/"
    std::optional<std::string> LanguageFile; // "/l <file>": this language for this run only
    std::optional<std::string> CatalogPath;  // a catalog to open once the window is shown
};

class MainWindow : public QMainWindow {
    Q_OBJECT
public:
    explicit MainWindow(StartOptions start, QWidget* parent = nullptr);
    ~MainWindow() override;

    // Shows the window normal (not minimised or hidden) and brings it to the front.
    void restoreAndRaise();

    [[nodiscard]] const TProgramOptions& options() const { return m_options; }
    [[nodiscard]] const TMessageTable& messages() const { return m_messages; }
    // The language file applied to this window (the path used).
    [[nodiscard]] const std::string& currentLanguage() const { return m_language; }
    [[nodiscard]] TBrowseModel& browse() { return m_browse; }
    [[nodiscard]] ResultsModel* resultsModel() const { return m_resultsModel; }
    [[nodiscard]] ContentsModel* contentsModel() const { return m_contentsModel; }
    [[nodiscard]] bool readOnly() const { return m_readOnly; }
    void setReadOnly(bool readOnly);

    // Opens a catalog file in place of the current one. A path that does not exist opens nothing
    // (false, silently); a file that cannot be read shows "Unable to open this file!".
    bool openCatalog(const std::string& path);
    // The tree, the contents or the results changed under the window: shows them again.
    void catalogChanged();
    // Selects node in the tree (nullptr: nothing).
    void selectNode(const TTreeNode* node);
    [[nodiscard]] TTreeNode* selectedNode() const;

    // The enabled states are recomputed once, soon after any number of requests (focus,
    // selection, page, history or modified changes), not on a timer that keeps running.
    void scheduleCommandStates();
    void updateCommandStates();
    [[nodiscard]] const TCommandStates& commandStates() const { return m_states; }

    // The window's bounds, state and information-panel height as the settings store them.
    [[nodiscard]] TWindowLayout currentLayout() const;

    // After the Options dialog: takes the options and shows the window as they say (panels,
    // fonts, colours, hints), then applies the language they name and reloads the messages.
    void changeOptions(const TProgramOptions& options);

    // MainWindowShell.cpp: Options, Generate Report, About, help, completion sounds
    void showOptions();
    void showReport();
    void showAbout();
    // Opens the help manual in the desktop's browser; false when it is not installed.
    bool openHelp();
    // Plays the sound the options give for name ("Snd_Scan", "Snd_Sync", "Snd_Open", "Snd_Save").
    void playSound(std::string_view name);
    // MainWindowTray.cpp: the notification-area icon while SendToTray is set and the desktop has a
    // tray; nullptr otherwise.
    [[nodiscard]] QSystemTrayIcon* trayIcon() const { return m_tray; }

    // MainWindowDocument.cpp: the open catalog as a document (New, Open, Save, recent, closing).
    [[nodiscard]] TDocumentController& document() { return *m_document; }

    // MainWindowSearch.cpp
    [[nodiscard]] SearchPage* searchPage() const { return m_search.get(); }
    // Every change of the object tree takes this first and holds it while it changes the tree: a
    // running search is stopped and its end handled (its results listed) before it returns. Not
    // re-entrant: a change must not take it again while it holds it.
    [[nodiscard]] TCatalogGate::TEditLock lockForEdit();
    // "Locate In Catalog": selects the focused result's node in the tree and its row in the
    // contents, and shows the Browse and Contents pages. Nothing changes when the result's
    // container or row is no longer found.
    void locateInCatalog();

Q_SIGNALS:
    // A command whose work lives outside the window ran: name is the action ("actRename"),
    // context the place it acts on (1 tree, 2 contents, 3 search results).
    void commandRequested(const QString& name, int context);
    void commandStatesUpdated();

protected:
    bool event(QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    // MainWindow.cpp
    void startCatalog();
    void firstShown();
    void treeSelectionChanged();
    void showListing();
    void updateTitle();
    void applyCurrentLanguage(const std::string& path);
    void fillSearchScopes();

    // MainWindowLayout.cpp (the widgets themselves are the form MainWindow.ui)
    void buildLayout();
    void setupTree();
    void setupSearchPage();
    void setupLists();
    void buildStatusBar();
    void buildTabMenus();

    // MainWindowActions.cpp
    void createActions();
    QAction* makeAction(const char* name, const char* caption, const char* hint, const QKeySequence& shortcut,
                        const char* icon = nullptr);
    QAction* proxy(QAction* target, int context, const char* name = nullptr);
    void syncProxies();
    void buildMenus();
    void buildMainToolBar();
    void buildRecentMenu();
    void fillHistoryMenu(QMenu* menu, bool back);
    void showOperationsPopup(QWidget* view, const QPoint& pos);
    void runCommand(QAction* action, int context);
    void goToNode(const std::optional<std::string>& path);

    // MainWindowLists.cpp: the contents list (listing, selection commands, activation) and the
    // navigation commands (history, To The Root, Level Up).
    // The commands of the lists, the navigation and the bookmarks; false for any other action.
    bool runListCommand(QAction* action, int context);
    [[nodiscard]] QTreeView* visibleList() const;
    void selectAllRows();
    void selectNoRows();
    void invertSelection();
    void activateRow(const QModelIndex& row);
    void focusContentsRow(const TFileObject* object);
    // Lists the contents again after an edit; the rows still there keep selection and focus.
    void relistContents();
    // Runs change (which may reset list's model) and selects again the objects that were
    // selected and current, where they still are. O(rows).
    void keepSelection(QTreeView* list, const std::function<void()>& change);
    void setupListSignals(QTreeView* list, ObjectListModel* model);

    // HeaderMenus.cpp: the column menus of the two headers, Select Columns, the stored layouts.
    struct ColumnMenu;
    void buildHeaderMenus();
    ColumnMenu buildColumnMenu(QTreeView* list, ObjectListModel* model, bool results);
    void rebuildPluginMenu(ColumnMenu& menu, QTreeView* list, ObjectListModel* model);
    [[nodiscard]] std::function<void(int tag, bool shown)> toggleOf(QTreeView* list, ObjectListModel* model);
    void checkColumnMenu(const ColumnMenu& menu, const ObjectListModel* model);
    // Builds both column sets for the open catalog; layout gives the stored layouts (nullptr: the
    // layouts the lists have now).
    void buildColumnSets(const TIniFile* layout);
    void showColumns(QTreeView* list, const ObjectListModel* model);
    void selectColumns(QTreeView* list, ObjectListModel* model);
    void writeColumnLayouts(TIniFile& ini) const;

    // BookmarksPage.cpp
    void setupBookmarksPage();
    [[nodiscard]] int selectedBookmark() const;
    // focus: where the container to bookmark is chosen (see BookmarkTarget).
    void addBookmark(TFocus focus);
    void goToBookmark();
    void renameBookmark();
    void removeBookmark();
    void bookmarksChanged(const TBrowseChange& change);

    // MainWindowDocument.cpp
    class DocumentUi;
    void createDocument();
    bool runDocumentCommand(QAction* action, int context);
    void openRecent(const std::string& path);
    void showCatalogInformation();
    [[nodiscard]] QString shortenedPath(const QString& path) const;

    // MainWindowEditing.cpp
    class DragDrop;
    bool runEditingCommand(QAction* action, int context);
    void setupDragAndDrop();
    [[nodiscard]] TBrowseSelection editingSelection() const;
    [[nodiscard]] std::optional<std::string> askNewName(const std::string& initial);
    void applyChange(const TBrowseChange& change);
    void showProperties(int context);

    // MainWindowStates.cpp
    [[nodiscard]] TFocus focusedList() const;
    [[nodiscard]] TCommandInput commandInput() const;
    void applyStates(const TCommandStates& states);

    // MainWindowSearch.cpp
    void setupSearch();
    bool runSearchCommand(QAction* action, int context);
    void searchEnded(bool interrupted);
    void showSearchStatus();
    void resultsTabSelected();
    void resultActivated();

    // MainWindowOptions.cpp
    void loadSettings(const TIniFile& ini);
    void applyOptions();
    void applyListOptions(QTreeView* list, ObjectListModel* model, const TListViewOptions& look,
                          const TFontOptions& font);
    void readLayout(const TIniFile& ini);
    void saveSettings();
    void setPanelShown(int panel, bool shown);

    StartOptions m_start;
    TProgramOptions m_options;
    TMessageTable m_messages;
    std::string m_language;
    TCatalog m_catalog;
    TBrowseModel m_browse{m_catalog};
    THistory m_history;
    TRecentCatalogs m_recent;
    bool m_readOnly = false;
    bool m_shownOnce = false;
    bool m_startMaximized = false;
    int m_infoHeight = 111;
    TCommandStates m_states;
    QTimer m_stateTimer;

    CatalogTreeModel* m_treeModel = nullptr;
    ContentsModel* m_contentsModel = nullptr;
    ResultsModel* m_resultsModel = nullptr;
    HintFilter* m_hints = nullptr;

    std::unique_ptr<Ui::frmMain> m_ui;
    // widgets of the form (object names in comments are the language file keys)
    QToolBar* m_mainToolBar = nullptr; // tbMain
    AddressLabel* m_address = nullptr; // lbAddress
    QSplitter* m_panes = nullptr;      // splPanes
    QSplitter* m_infoSplitter = nullptr;
    QTabWidget* m_leftPages = nullptr; // tcLeft
    QTabWidget* m_listPages = nullptr; // tcLists
    QTabWidget* m_infoPages = nullptr; // tcInfo
    QTreeView* m_tree = nullptr;       // tvFolders
    QTreeView* m_files = nullptr;      // lbFiles
    QTreeView* m_results = nullptr;    // lbResults
    QListView* m_bookmarks = nullptr;  // lvBookmarks
    QPlainTextEdit* m_comments = nullptr;
    QLabel* m_statusHint = nullptr;
    QLabel* m_statusSummary = nullptr;
    QMenu* m_popup = nullptr;
    QMenu* m_fileMenu = nullptr;
    QAction* m_recentSeparator = nullptr;
    QList<QAction*> m_recentEntries;

    struct Actions {
        QAction *New, *Open, *Save, *SaveAs, *CatalogInfo, *AddGroup, *AddVolume, *AddFolder, *AddFile, *Sync,
            *Rename, *Remove, *Properties, *ToTheRoot, *LevelUp, *Back, *Forward, *SelectAll, *SelectNone,
            *InvertSelection, *AddBookmark, *BookmarksRename, *BookmarksRemove, *LocateInCatalog, *Execute,
            *OpeninExplorer, *CloseDateEditor, *HelpHomePage, *Options, *Exit;
    } m_act{};
    struct ViewToggles {
        QAction *AddressLabel, *InfoPanel, *StatusPanel, *ToolPanel;
    } m_view{};
    // The toolbar buttons of the tree, the contents and the results (fixed contexts 1, 2, 3).
    struct ListButtons {
        QAction *Rename, *Remove, *Properties;
    } m_treeButtons{}, m_filesButtons{}, m_resultsButtons{};
    // Menu and popup entries that stand for an action in a place of their own.
    struct Proxy {
        QAction* Entry;
        QAction* Target;
        int Context; // 0: the context the states give the target
    };
    QList<Proxy> m_proxies;
    struct PopupEntries {
        QAction *AddGroup, *Sep1, *AddVolume, *AddFolder, *AddFile, *Sep2, *Sync, *Sep3, *OpenInExplorer,
            *Execute, *Sep4, *Rename, *Remove, *Properties, *Sep5, *AddBookmark;
    } m_pop{};
    TPopupStates m_popupStates;

    // MainWindowShell.cpp
    void setupShell();
    void runShellCommand(const QString& name);
    [[nodiscard]] TColumnSet reportColumns() const;
    // MainWindowTray.cpp
    void buildTrayMenu();
    void applyTray();
    void changeEvent(QEvent* event) override;
    QSystemTrayIcon* m_tray = nullptr;

    // MainWindowLists.cpp, HeaderMenus.cpp, BookmarksPage.cpp
    BookmarksModel* m_bookmarksModel = nullptr;
    struct ColumnMenu {
        QMenu* Menu = nullptr;
        QAction* PluginsSeparator = nullptr; // the plug-in sub-menus follow it
        QList<QMenu*> InfoMenus;             // Audio, Video, Executables, Images
    } m_filesColumns, m_resultsColumns;
    QMenu* m_bookmarkPopup = nullptr;

    // MainWindowDocument.cpp (declared late: they go early, before what they refer to)
    std::unique_ptr<TDocumentUi> m_documentUi;
    std::unique_ptr<TDocumentController> m_document;

    // MainWindowScan.cpp: adding volumes, folders and files, synchronising, opening on media
public:
    // The services those commands use, made on first use; tests replace them before a command.
    [[nodiscard]] ScanServices& scanServices();

private:
    enum class AddKind { Volume, Folder, File };
    bool runScanCommand(QAction* action, int context);
    [[nodiscard]] TBrowseSelection scanSelection(int context) const;
    TTreeNode* startAddCommand();
    void addVolumes();
    void addFolders();
    void addFiles();
    // Scans paths in the progress window; nullopt when the user cancelled.
    std::optional<TOwnedObjects> scanInDialog(std::vector<std::string> paths, const TScanOptions& options);
    void reportScanTrouble(const TFSScanner& scanner);
    bool addScanned(std::vector<std::string> paths, const TScanOptions& options, TTreeNode* target);
    bool afterScan(AddKind kind, const TVolume* volume);
    void showTreeChanges(TTreeNode* select);
    void synchronize(int context);
    void openOnMedia(bool explore, int context);
    TInsertVolumeAnswer askInsertVolume(const TInsertVolumeRequest& request);
    void translateDialog(QWidget* dialog) const;
    [[nodiscard]] QString messageText(const char* key, std::string_view caption = {}) const;

    std::unique_ptr<ScanServices> m_scanServices;

    // MainWindowSearch.cpp: the gate every search and every edit of the tree passes, and the
    // Search page (destroyed before the catalog it searches).
    TCatalogGate m_gate;
    std::unique_ptr<SearchPage> m_search;
};

} // namespace dexorin::gui
