#pragma once
// The main window: the catalog tree and its pages on the left, the contents and the search
// results on the right, the information panel under them, the address label across the top and
// the status bar along the bottom.
//
// The window composes parts that share one WindowContext (the catalog, options, messages, views):
// each command family owns its actions and their work - DocumentCommands (File), EditCommands
// (Add Group, Rename, Remove, Properties, drag and drop), MediaCommands (Add Volume/Folder/File,
// Synchronize, Execute, Open In Explorer), ListCommands (navigation and selection),
// ColumnMenus (the lists' columns), BookmarkCommands, SearchCommands and TrayAndShellCommands
// (Options, report, help, About, Exit, the tray icon). The window itself builds the form
// (MainWindowLayout.cpp), the menus, toolbar and popup (MainWindowMenus.cpp), and applies the
// options and the stored layout (MainWindowOptions.cpp).

#include "gui/main/WindowContext.h"

#include <QMainWindow>
#include <memory>
#include <string>

class QMenu;
class QSystemTrayIcon;
class QToolBar;
class QSplitter;

namespace dexorin {
class TIniFile;
class TDocumentController;
} // namespace dexorin
namespace Ui {
class frmMain;
}

namespace dexorin::gui {

class BookmarkCommands;
class ColumnMenus;
class DocumentCommands;
class EditCommands;
class HintFilter;
class ListCommands;
class ObjectListModel;
class MediaCommands;
struct ScanServices;
class LibraryCommands;
class SearchCommands;
class SearchPage;
class TrayAndShellCommands;

class MainWindow : public QMainWindow {
    Q_OBJECT
public:
    explicit MainWindow(StartOptions start, QWidget* parent = nullptr);
    ~MainWindow() override;

    // Shows the window normal (not minimised or hidden) and brings it to the front.
    void restoreAndRaise();

    [[nodiscard]] const TProgramOptions& options() const { return m_ctx->Options; }
    [[nodiscard]] const TMessageTable& messages() const { return m_ctx->Messages; }
    // The language file applied to this window (the path used).
    [[nodiscard]] const std::string& currentLanguage() const { return m_ctx->Language; }
    [[nodiscard]] TBrowseModel& browse() { return m_ctx->Browse; }
    [[nodiscard]] ResultsModel* resultsModel() const { return m_ctx->Views.ResultsList; }
    [[nodiscard]] ContentsModel* contentsModel() const { return m_ctx->Views.Contents; }
    [[nodiscard]] bool readOnly() const { return m_ctx->ReadOnly; }
    void setReadOnly(bool readOnly);

    // Opens a catalog file in place of the current one. A path that does not exist opens nothing
    // (false, silently); a file that cannot be read shows "Unable to open this file!".
    bool openCatalog(const std::string& path);
    // The tree, the contents or the results changed under the window: shows them again.
    void catalogChanged() { m_ctx->catalogChanged(); }
    // Selects node in the tree (nullptr: nothing).
    void selectNode(const TTreeNode* node) { m_ctx->selectNode(node); }
    [[nodiscard]] TTreeNode* selectedNode() const { return m_ctx->selectedNode(); }

    // The enabled states are recomputed once, soon after any number of requests.
    void scheduleCommandStates() { m_ctx->scheduleCommandStates(); }
    void updateCommandStates() { m_ctx->updateCommandStates(); }
    [[nodiscard]] const TCommandStates& commandStates() const { return m_ctx->States; }

    // The window's bounds, state and information-panel height as the settings store them.
    [[nodiscard]] TWindowLayout currentLayout() const { return m_ctx->currentLayout(); }

    // After the Options dialog: takes the options and shows the window as they say (panels,
    // fonts, colours, hints), then applies the language they name and reloads the messages.
    void changeOptions(const TProgramOptions& options);

    // The parts, for what start-up, tools and tests ask of them.
    [[nodiscard]] TDocumentController& document();
    [[nodiscard]] MediaCommands& mediaCommands() { return *m_media; }
    [[nodiscard]] SearchCommands& searchCommands() { return *m_searching; }
    [[nodiscard]] TrayAndShellCommands& shellCommands() { return *m_shell; }
    [[nodiscard]] SearchPage* searchPage() const { return m_ctx->Search; }
    [[nodiscard]] LibraryCommands& libraryCommands() { return *m_library; }
    // Every change of the object tree takes this first (see WindowContext::lockForEdit).
    [[nodiscard]] TCatalogGate::TEditLock lockForEdit() { return m_ctx->lockForEdit(); }

Q_SIGNALS:
    // A command ran (after its work): name is its action's ("actRename").
    void commandRan(const QString& name);
    void commandStatesUpdated();

protected:
    bool event(QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    // MainWindow.cpp
    void firstShown();
    void updateTitle();
    void applyCurrentLanguage(const std::string& path);
    // Every command's end: the states are recomputed and the run announced.
    void watchCommands();
    void applyViewStates(const TCommandStates& states);

    // MainWindowLayout.cpp (the widgets themselves are the form MainWindow.ui)
    void buildForm();
    void buildLayout();
    void setupTree();
    void setupLists();
    void buildStatusBar();
    void buildTabMenus();

    // MainWindowMenus.cpp
    void buildMenus();
    void buildMainToolBar();
    void buildPopup();
    void showOperationsPopup(QWidget* view, const QPoint& pos);

    // MainWindowOptions.cpp
    void loadSettings(const TIniFile& ini);
    void applyOptions();
    void applyListOptions(QTreeView* list, ObjectListModel* model, const TListViewOptions& look,
                          const TFontOptions& font);
    void readLayout(const TIniFile& ini);
    void setPanelShown(int panel, bool shown);

    // What the parts share; built first, gone last.
    std::unique_ptr<WindowContext> m_ctx;
    std::unique_ptr<Ui::frmMain> m_ui;
    bool m_shownOnce = false;
    bool m_startMaximized = false;
    HintFilter* m_hints = nullptr;
    QToolBar* m_mainToolBar = nullptr; // tbMain
    QSplitter* m_panes = nullptr;      // splPanes
    QSplitter* m_infoSplitter = nullptr;
    struct ViewToggles {
        QAction *AddressLabel, *InfoPanel, *StatusPanel, *ToolPanel;
    } m_view{};
    // The operations popup shared by the tree and the two lists.
    QMenu* m_popup = nullptr;
    struct PopupEntries {
        QAction *AddGroup, *Sep1, *AddVolume, *AddFolder, *AddFile, *Sep2, *Sync, *Sep3, *OpenInExplorer,
            *Execute, *Sep4, *Rename, *Remove, *Properties, *Sep5, *AddBookmark;
    } m_pop{};
    TPopupStates m_popupStates;

    // The parts, in the order they are built (and gone in reverse): the Search page goes first,
    // before the catalog it searches and the document that replaces it.
    std::unique_ptr<DocumentCommands> m_documents;
    std::unique_ptr<EditCommands> m_editing;
    std::unique_ptr<MediaCommands> m_media;
    std::unique_ptr<ListCommands> m_lists;
    std::unique_ptr<ColumnMenus> m_columns;
    std::unique_ptr<BookmarkCommands> m_bookmarks;
    std::unique_ptr<TrayAndShellCommands> m_shell;
    std::unique_ptr<SearchCommands> m_searching;
    std::unique_ptr<LibraryCommands> m_library;
};

} // namespace dexorin::gui
