// The main window's widgets. Their arrangement and names are the Designer form MainWindow.ui;
// here they get their models, the toolbars' actions, the status panels and the signals.

#include "gui/LanguageApplier.h"
#include "gui/QtText.h"
#include "gui/main/AddressLabel.h"
#include "gui/main/BookmarkCommands.h"
#include "gui/main/ColumnMenus.h"
#include "gui/main/Command.h"
#include "gui/main/CommentPanel.h"
#include "gui/main/EditCommands.h"
#include "gui/main/ListCommands.h"
#include "gui/main/MainWindow.h"
#include "gui/main/SearchCommands.h"
#include "gui/models/CatalogTreeModel.h"
#include "gui/models/ListDelegate.h"
#include "gui/models/ObjectListModels.h"
#include "gui/search/SearchPage.h"
#include "ui_MainWindow.h"

#include <QHeaderView>
#include <QLabel>
#include <QLayout>
#include <QMenu>
#include <QStatusBar>
#include <QTabBar>
#include <QToolBar>

namespace dexorin::gui {

namespace {
// The two panes share this width; with the left pane at 285 pixels, the lists start at 395.
constexpr int kDesignedWidth = 680;
// Wide enough for the tree toolbar's three captions in the common desktop fonts.
constexpr int kLeftPaneWidth = 285;

// The small toolbars above the tree and the lists show their captions beside 16-pixel images.
void fillToolBar(QToolBar* bar, const QList<QAction*>& actions)
{
    // Zero margins and spacing keep the small toolbars tight around their buttons.
    bar->layout()->setContentsMargins(0, 0, 0, 0);
    bar->layout()->setSpacing(0);
    // A null entry becomes a separator, so {Rename, Remove, nullptr, Properties} sets Properties
    // apart.
    for (QAction* action : actions)
        if (action)
            bar->addAction(action);
        else
            bar->addSeparator();
}
} // namespace

// The form's widgets and the models, for the parts to find in the context.
void MainWindow::buildForm()
{
    m_ui = std::make_unique<Ui::frmMain>();
    // setupUi creates the form's widgets, and the assignments below read them, so it must run
    // first.
    m_ui->setupUi(this);
    // Other parts find the views and models through the context, so they are stored there rather
    // than only in the form.
    WindowViews& v = m_ctx->Views;
    v.TreeModel = new CatalogTreeModel(this);
    v.Contents = new ContentsModel(m_ctx->Messages, this);
    v.ResultsList = new ResultsModel(m_ctx->Messages, this);
    v.Address = m_ui->lbAddress;
    m_panes = m_ui->splPanes;
    m_infoSplitter = m_ui->splInfo;
    v.LeftPages = m_ui->tcLeft;
    v.ListPages = m_ui->tcLists;
    v.InfoPages = m_ui->tcInfo;
    v.Tree = m_ui->tvFolders;
    v.Files = m_ui->lbFiles;
    v.Results = m_ui->lbResults;
    v.Bookmarks = m_ui->lvBookmarks;
    v.Comments = m_ui->memoComments;
    // Edited comments go back through the context's storeComment; the panel itself never writes to
    // the catalog.
    m_ctx->CommentEditor = new CommentPanel(
        v.Comments,
        [ctx = m_ctx.get()](PFileObject object, const std::string& comment) {
            ctx->storeComment(object, comment);
        },
        this);
}

void MainWindow::buildLayout()
{
    const WindowViews& v = m_ctx->Views;
    // Only the lists' pane has a stretch factor, so a wider window widens the lists and the tree
    // pane keeps its width.
    m_panes->setStretchFactor(1, 1);
    m_panes->setSizes({kLeftPaneWidth, kDesignedWidth - kLeftPaneWidth});
    m_infoSplitter->setStretchFactor(0, 1);
    setupTree();
    m_ui->cbSearchLookIn->setProperty(kRuntimeItems, true);
    SearchPageWidgets search;
    search.Page = m_ui->tsSearch;
    search.ToolBar = m_ui->tbSearch;
    search.Layout = m_ui->laySearchContents;
    search.Inactive = m_ui->lbSearchInactive;
    search.FileName = m_ui->edSearchFileName;
    search.LookIn = m_ui->cbSearchLookIn;
    search.Recurse = m_ui->chbSearchRecurse;
    search.CombineWithOr = m_ui->chbCombineWithOr;
    // The search commands get the editing Properties action, so m_editing must exist before
    // buildLayout runs.
    m_searching = std::make_unique<SearchCommands>(*m_ctx, search, m_editing->actions().Properties);
    // "Search in subfolders" is kept in the settings as the user last left it.
    connect(m_ui->chbSearchRecurse, &QCheckBox::toggled, this,
            [this](bool on) { m_ctx->Options.SearchRecurse = on; });
    // setupLists puts the search's LocateInCatalog action on the results toolbar, so it has to
    // follow the creation of m_searching.
    setupLists();
    const BookmarkCommands::Actions& bookmarks = m_bookmarks->actions();
    fillToolBar(m_ui->tbBookmarks, {bookmarks.BookmarksRename, bookmarks.BookmarksRemove});
    m_bookmarks->setupPage();
    // Switching the left tab changes which commands apply, so their states are scheduled again.
    connect(v.LeftPages, &QTabWidget::currentChanged, m_ctx.get(), &WindowContext::scheduleCommandStates);

    // Screen readers name the views that have no label of their own.
    v.Tree->setAccessibleName(QStringLiteral("Catalog tree"));
    v.Files->setAccessibleName(QStringLiteral("Contents"));
    v.Results->setAccessibleName(QStringLiteral("Search results"));
    v.Bookmarks->setAccessibleName(QStringLiteral("Bookmarks"));
    v.Comments->setAccessibleName(QStringLiteral("Comments"));
    v.Address->setAccessibleName(QStringLiteral("Catalog path"));
    // Tab walks the panes in reading order.
    setTabOrder(v.Tree, v.Files);
    setTabOrder(v.Files, v.Comments);
    buildStatusBar();
    buildTabMenus();
}

void MainWindow::setupTree()
{
    QTreeView* tree = m_ctx->Views.Tree;
    tree->setModel(m_ctx->Views.TreeModel);
    // Right-clicks on the tree open the operations menu at the click position.
    connect(tree, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& pos) { showOperationsPopup(m_ctx->Views.Tree, pos); });
    // The tree's current node drives the listing; a model reset, below, is treated the same way.
    connect(tree->selectionModel(), &QItemSelectionModel::currentChanged, m_ctx.get(),
            &WindowContext::treeSelectionChanged);
    // A reset drops the current index without a signal per row: show the new (empty) selection.
    connect(m_ctx->Views.TreeModel, &QAbstractItemModel::modelReset, m_ctx.get(),
            &WindowContext::treeSelectionChanged);
    const EditCommands::ListButtons& b = m_editing->treeButtons();
    // The nullptr puts a separator between Remove and Properties.
    fillToolBar(m_ui->tbBrowse, {b.Rename, b.Remove, nullptr, b.Properties});
}

void MainWindow::setupLists()
{
    const WindowViews& v = m_ctx->Views;
    v.Files->header()->setObjectName(QStringLiteral("hcFiles"));
    v.Results->header()->setObjectName(QStringLiteral("hcResults"));
    v.Files->setModel(v.Contents);
    v.Results->setModel(v.ResultsList);
    // The contents model lists what the browse model has selected.
    v.Contents->setBrowseModel(&m_ctx->Browse);
    m_columns = std::make_unique<ColumnMenus>(*m_ctx);
    for (QTreeView* list : {v.Files, v.Results}) {
        // The cast relies on both lists having been given ObjectListModel models, ContentsModel
        // and ResultsModel, just above.
        auto* model = static_cast<ObjectListModel*>(list->model());
        list->setItemDelegate(new ListDelegate(list));
        list->header()->setProperty(kRuntimeItems, true);
        list->setTextElideMode(Qt::ElideNone); // the delegate fits texts with ".."
        connect(list, &QWidget::customContextMenuRequested, this,
                [this, list](const QPoint& pos) { showOperationsPopup(list, pos); });
        // Any change of current row, selection or model contents reschedules the command states,
        // since these decide what is enabled.
        connect(list->selectionModel(), &QItemSelectionModel::currentChanged, m_ctx.get(),
                &WindowContext::scheduleCommandStates);
        connect(list->selectionModel(), &QItemSelectionModel::selectionChanged, m_ctx.get(),
                &WindowContext::scheduleCommandStates);
        connect(model, &QAbstractItemModel::modelReset, m_ctx.get(), &WindowContext::scheduleCommandStates);
        // The header is set up, the list's behaviour is attached, and then the model's columns are
        // shown.
        m_columns->setupHeader(list, model);
        m_lists->setupList(list);
        m_columns->showColumns(list, model);
    }
    const EditCommands::ListButtons& files = m_editing->filesButtons();
    const EditCommands::ListButtons& results = m_editing->resultsButtons();
    fillToolBar(m_ui->tbFiles,
                {m_lists->actions().LevelUp, nullptr, files.Rename, files.Remove, nullptr, files.Properties});
    fillToolBar(m_ui->tbResults, {m_searching->actions().LocateInCatalog, nullptr, results.Rename,
                                  results.Remove, nullptr, results.Properties});
    // A page switch changes which list the listing and the commands refer to.
    connect(v.ListPages, &QTabWidget::currentChanged, this, [this] {
        m_ctx->showListing();
        m_ctx->scheduleCommandStates();
    });
    // The information panel shows the comment of the focused row, or of the tree's node.
    connect(v.Files->selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this](const QModelIndex& row) {
                // With no object at the row, the selected node's data is used; with neither, the
                // comment shown is for nothing.
                const PFileObject o = m_ctx->Views.Contents->objectAt(row.row());
                const TTreeNode* node = m_ctx->selectedNode();
                m_ctx->showComment(o ? o : node ? node->Data : nullptr);
            });
}

void MainWindow::buildStatusBar()
{
    WindowViews& v = m_ctx->Views;
    v.StatusHint = new QLabel;
    v.StatusSummary = new QLabel;
    auto* extra = new QLabel;
    v.StatusHint->setObjectName(QStringLiteral("sbHint"));
    v.StatusSummary->setObjectName(QStringLiteral("sbSummary"));
    extra->setObjectName(QStringLiteral("sbExtra"));
    // Minimum widths keep the panels readable; the hint panel's stretch of 1 takes any extra
    // width.
    v.StatusHint->setMinimumWidth(280);
    v.StatusSummary->setMinimumWidth(250);
    v.StatusSummary->setAlignment(Qt::AlignCenter);
    extra->setMinimumWidth(50);
    for (QLabel* panel : {v.StatusHint, v.StatusSummary, extra})
        panel->setFrameShape(QFrame::StyledPanel);
    m_ui->sbMain->addWidget(v.StatusHint, 1);
    m_ui->sbMain->addWidget(v.StatusSummary);
    m_ui->sbMain->addWidget(extra);
    // Clicking the link in the summary panel starts a search in subfolders.
    v.StatusSummary->setTextInteractionFlags(Qt::LinksAccessibleByMouse);
    connect(v.StatusSummary, &QLabel::linkActivated, this, [this] { m_ctx->Search->searchSubfolders(); });
}

// Right-clicking a tab bar offers to hide or show its tabs; the first tab always stays.
void MainWindow::buildTabMenus()
{
    const auto tabMenu = [this](QTabWidget* tabs, const char* menuName,
                                const QList<const char*>& entryNames) {
        auto* menu = new QMenu(this);
        menu->setObjectName(QString::fromLatin1(menuName));
        for (int i = 0; i < tabs->count(); ++i) {
            QAction* entry = menu->addAction(tabs->tabText(i).trimmed());
            entry->setObjectName(QString::fromLatin1(entryNames[i]));
            entry->setCheckable(true);
            entry->setChecked(true);
            // The first tab's entry is disabled so that tab cannot be hidden; every entry starts
            // checked because every tab starts shown.
            entry->setEnabled(i > 0);
            // i is captured by value, so each entry toggles its own tab.
            connect(entry, &QAction::toggled, this, [tabs, i](bool shown) { tabs->setTabVisible(i, shown); });
        }
        tabs->tabBar()->setContextMenuPolicy(Qt::CustomContextMenu);
        // The menu serves as the connection's context, so the connection ends when the menu is
        // destroyed.
        connect(tabs->tabBar(), &QWidget::customContextMenuRequested, menu,
                [menu, tabs](const QPoint& pos) { menu->popup(tabs->tabBar()->mapToGlobal(pos)); });
    };
    // Three names for the three left tabs, two for the list tabs.
    tabMenu(m_ctx->Views.LeftPages, "pmLeftTabs", {"pmiTabBrowse", "pmiTabSearch", "pmiTabBookmarks"});
    tabMenu(m_ctx->Views.ListPages, "pmListTabs", {"pmiTabContents", "pmiTabSearchResults"});
}

} // namespace dexorin::gui
