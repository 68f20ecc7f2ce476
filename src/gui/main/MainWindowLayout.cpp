// The main window's widgets: the tool panel, the address label, the left pane with its three
// pages, the right pane with the two lists and the information panel, and the status bar.

#include "LanguageApplier.h"
#include "QtText.h"
#include "main/AddressLabel.h"
#include "main/MainWindow.h"
#include "models/CatalogTreeModel.h"
#include "models/ListDelegate.h"
#include "models/ObjectListModels.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPlainTextEdit>
#include <QScrollArea>
#include <QSplitter>
#include <QStatusBar>
#include <QTabBar>
#include <QTabWidget>
#include <QToolBar>
#include <QTreeView>
#include <QVBoxLayout>

namespace dexorin::gui {

namespace {
constexpr int kDesignedWidth = 680;
constexpr int kDesignedHeight = 476;
constexpr int kMinimumHeight = 470;
// Wide enough for the tree toolbar's three captions in the common desktop fonts.
constexpr int kLeftPaneWidth = 285;

template <typename T>
T* named(T* object, const char* name)
{
    object->setObjectName(QString::fromLatin1(name));
    return object;
}

QWidget* page(const char* name, QToolBar* toolBar, QWidget* body)
{
    auto* widget = named(new QWidget, name);
    auto* layout = new QVBoxLayout(widget);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    if (toolBar) layout->addWidget(toolBar);
    layout->addWidget(body, 1);
    return widget;
}

// The small toolbars above the tree and the lists show their captions beside 16-pixel images.
QToolBar* pageToolBar(const char* name, const QList<QAction*>& actions)
{
    auto* bar = named(new QToolBar, name);
    bar->setIconSize(QSize(16, 16));
    bar->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    bar->layout()->setContentsMargins(0, 0, 0, 0);
    bar->layout()->setSpacing(0);
    for (QAction* action : actions)
        if (action)
            bar->addAction(action);
        else
            bar->addSeparator();
    return bar;
}
} // namespace

void MainWindow::buildLayout()
{
    resize(kDesignedWidth, kDesignedHeight);
    setMinimumSize(kDesignedWidth, kMinimumHeight);
    m_treeModel = new CatalogTreeModel(this);
    m_contentsModel = new ContentsModel(m_messages, this);
    m_resultsModel = new ResultsModel(m_messages, this);

    auto* central = new QWidget;
    auto* layout = new QVBoxLayout(central);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(2);
    m_address = named(new AddressLabel, "lbAddress");
    m_address->setText(QStringLiteral("  [CATALOG-PATH]"));
    layout->addWidget(m_address);
    m_panes = named(new QSplitter(Qt::Horizontal), "splPanes");
    m_panes->addWidget(buildLeftPane());
    m_panes->addWidget(buildRightPane());
    m_panes->setStretchFactor(1, 1);
    m_panes->setSizes({kLeftPaneWidth, kDesignedWidth - kLeftPaneWidth});
    m_panes->setChildrenCollapsible(false);
    layout->addWidget(m_panes, 1);
    setCentralWidget(central);
    // Screen readers name the views that have no label of their own.
    m_tree->setAccessibleName(QStringLiteral("Catalog tree"));
    m_files->setAccessibleName(QStringLiteral("Contents"));
    m_results->setAccessibleName(QStringLiteral("Search results"));
    m_bookmarks->setAccessibleName(QStringLiteral("Bookmarks"));
    m_comments->setAccessibleName(QStringLiteral("Comments"));
    m_address->setAccessibleName(QStringLiteral("Catalog path"));
    buildStatusBar();
    buildTabMenus();
}

QWidget* MainWindow::buildLeftPane()
{
    m_leftPages = named(new QTabWidget, "tcLeft");
    m_leftPages->setTabPosition(QTabWidget::South);
    m_leftPages->setDocumentMode(true);
    m_leftPages->addTab(buildBrowsePage(), QStringLiteral(" Browse "));
    m_leftPages->addTab(buildSearchPage(), QStringLiteral(" Search "));
    m_leftPages->addTab(buildBookmarksPage(), QStringLiteral(" Bookmarks "));
    connect(m_leftPages, &QTabWidget::currentChanged, this, &MainWindow::scheduleCommandStates);
    return m_leftPages;
}

QWidget* MainWindow::buildBrowsePage()
{
    m_tree = named(new QTreeView, "tvFolders");
    m_tree->setModel(m_treeModel);
    m_tree->setHeaderHidden(true);
    m_tree->setIndentation(23);
    m_tree->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_tree->setDragEnabled(true);
    m_tree->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(m_tree, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& pos) { showOperationsPopup(m_tree, pos); });
    connect(m_tree->selectionModel(), &QItemSelectionModel::currentChanged, this,
            &MainWindow::treeSelectionChanged);
    // A reset drops the current index without a signal per row: show the new (empty) selection.
    connect(m_treeModel, &QAbstractItemModel::modelReset, this, &MainWindow::treeSelectionChanged);
    auto* bar = pageToolBar("tbBrowse",
                            {m_treeButtons.Rename, m_treeButtons.Remove, nullptr, m_treeButtons.Properties});
    return page("tsBrowse", bar, m_tree);
}

QWidget* MainWindow::buildSearchPage()
{
    auto* bar = named(new QToolBar, "tbSearch");
    bar->setIconSize(QSize(16, 16));
    bar->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    named(bar->addAction(QStringLiteral("Start")), "tbSearchStart")->setEnabled(false);
    named(bar->addAction(QStringLiteral("Stop")), "tbSearchStop")->setEnabled(false);

    auto* body = new QWidget;
    auto* form = new QVBoxLayout(body);
    auto* inactive = named(new QLabel(QStringLiteral("Search Inactive")), "lbSearchInactive");
    inactive->setAlignment(Qt::AlignCenter);
    inactive->setEnabled(false);
    form->addWidget(inactive);
    auto* name = named(new QLineEdit, "edSearchFileName");
    auto* nameLabel = named(new QLabel(QStringLiteral("Filename:")), "lbSearchFileName");
    nameLabel->setBuddy(name);
    form->addWidget(nameLabel);
    form->addWidget(name);
    auto* scope = named(new QComboBox, "cbSearchLookIn");
    scope->setProperty(kRuntimeItems, true);
    auto* scopeLabel = named(new QLabel(QStringLiteral("Look in:")), "lbSearchLookIn");
    scopeLabel->setBuddy(scope);
    form->addWidget(scopeLabel);
    form->addWidget(scope);
    form->addWidget(named(new QCheckBox(QStringLiteral("Search in subfolders")), "chbSearchRecurse"));
    form->addWidget(
        named(new QCheckBox(QStringLiteral("Combine Conditions With OR (Any Match)")), "chbCombineWithOr"));
    form->addStretch(1);
    // The pane keeps its designed width; a long caption scrolls instead of widening it.
    auto* scroll = new QScrollArea;
    scroll->setWidget(body);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    return page("tsSearch", bar, scroll);
}

QWidget* MainWindow::buildBookmarksPage()
{
    m_bookmarks = named(new QListWidget, "lvBookmarks");
    m_bookmarks->setProperty(kRuntimeItems, true);
    connect(m_bookmarks, &QListWidget::itemSelectionChanged, this, &MainWindow::scheduleCommandStates);
    auto* bar = pageToolBar("tbBookmarks", {m_act.BookmarksRename, m_act.BookmarksRemove});
    return page("tsBookmarks", bar, m_bookmarks);
}

QTreeView* MainWindow::buildList(const char* name, const char* headerName)
{
    auto* list = named(new QTreeView, name);
    list->setRootIsDecorated(false);
    list->setUniformRowHeights(true);
    list->setSelectionMode(QAbstractItemView::ExtendedSelection);
    list->setSelectionBehavior(QAbstractItemView::SelectRows);
    list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    list->setAllColumnsShowFocus(true);
    list->setItemDelegate(new ListDelegate(list));
    list->setContextMenuPolicy(Qt::CustomContextMenu);
    named(list->header(), headerName)->setProperty(kRuntimeItems, true);
    connect(list, &QWidget::customContextMenuRequested, this,
            [this, list](const QPoint& pos) { showOperationsPopup(list, pos); });
    return list;
}

QWidget* MainWindow::buildRightPane()
{
    m_files = buildList("lbFiles", "hcFiles");
    m_files->setModel(m_contentsModel);
    m_results = buildList("lbResults", "hcResults");
    m_results->setModel(m_resultsModel);
    for (QTreeView* list : {m_files, m_results}) {
        connect(list->selectionModel(), &QItemSelectionModel::currentChanged, this,
                &MainWindow::scheduleCommandStates);
        connect(list->selectionModel(), &QItemSelectionModel::selectionChanged, this,
                &MainWindow::scheduleCommandStates);
        connect(list->model(), &QAbstractItemModel::modelReset, this, &MainWindow::scheduleCommandStates);
    }
    for (QTreeView* list : {m_files, m_results}) {
        list->header()->resizeSection(0, 160); // name
        list->header()->resizeSection(1, 85);  // size
        list->header()->resizeSection(2, 140); // date
    }

    m_listPages = named(new QTabWidget, "tcLists");
    m_listPages->setTabPosition(QTabWidget::South);
    m_listPages->setDocumentMode(true);
    m_listPages->addTab(
        page("tsContents",
             pageToolBar("tbFiles", {m_act.LevelUp, nullptr, m_filesButtons.Rename, m_filesButtons.Remove,
                                     nullptr, m_filesButtons.Properties}),
             m_files),
        QStringLiteral(" Contents "));
    m_listPages->addTab(
        page("tsSearchResults",
             pageToolBar("tbResults", {m_act.LocateInCatalog, nullptr, m_resultsButtons.Rename,
                                       m_resultsButtons.Remove, nullptr, m_resultsButtons.Properties}),
             m_results),
        QStringLiteral(" Search Results "));
    connect(m_listPages, &QTabWidget::currentChanged, this, [this] {
        showListing();
        scheduleCommandStates();
    });
    // The information panel shows the comment of the focused row, or of the tree's node.
    connect(m_files->selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this](const QModelIndex& row) {
                const PFileObject o = m_contentsModel->objectAt(row.row());
                const TTreeNode* node = selectedNode();
                const TFileObject* shown = o ? o : node ? node->Data : nullptr;
                m_comments->setPlainText(shown ? toQ(shown->Comment()) : QString());
            });

    m_infoSplitter = named(new QSplitter(Qt::Vertical), "splInfo");
    m_infoSplitter->addWidget(m_listPages);
    m_infoSplitter->addWidget(buildInfoPanel());
    m_infoSplitter->setStretchFactor(0, 1);
    m_infoSplitter->setChildrenCollapsible(false);
    m_infoSplitter->setHandleWidth(5);
    return m_infoSplitter;
}

QWidget* MainWindow::buildInfoPanel()
{
    m_comments = named(new QPlainTextEdit, "memoComments");
    m_comments->setReadOnly(true);
    m_comments->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    m_infoPages = named(new QTabWidget, "tcInfo");
    m_infoPages->setDocumentMode(true);
    m_infoPages->addTab(page("tsComments", nullptr, m_comments), QStringLiteral(" Comments "));
    m_infoPages->setMinimumHeight(60);
    return m_infoPages;
}

void MainWindow::buildStatusBar()
{
    auto* bar = named(new QStatusBar, "sbMain");
    m_statusHint = named(new QLabel, "sbHint");
    m_statusSummary = named(new QLabel, "sbSummary");
    auto* extra = named(new QLabel, "sbExtra");
    m_statusHint->setMinimumWidth(280);
    m_statusSummary->setMinimumWidth(250);
    m_statusSummary->setAlignment(Qt::AlignCenter);
    extra->setMinimumWidth(50);
    for (QLabel* panel : {m_statusHint, m_statusSummary, extra})
        panel->setFrameShape(QFrame::StyledPanel);
    bar->addWidget(m_statusHint, 1);
    bar->addWidget(m_statusSummary);
    bar->addWidget(extra);
    setStatusBar(bar);
}

// Right-clicking a tab bar offers to hide or show its tabs; the first tab always stays.
void MainWindow::buildTabMenus()
{
    const auto tabMenu = [this](QTabWidget* tabs, const char* menuName,
                                const QList<const char*>& entryNames) {
        auto* menu = named(new QMenu(this), menuName);
        for (int i = 0; i < tabs->count(); ++i) {
            QAction* entry = named(menu->addAction(tabs->tabText(i).trimmed()), entryNames[i]);
            entry->setCheckable(true);
            entry->setChecked(true);
            entry->setEnabled(i > 0);
            connect(entry, &QAction::toggled, this, [tabs, i](bool shown) { tabs->setTabVisible(i, shown); });
        }
        tabs->tabBar()->setContextMenuPolicy(Qt::CustomContextMenu);
        connect(tabs->tabBar(), &QWidget::customContextMenuRequested, menu,
                [menu, tabs](const QPoint& pos) { menu->popup(tabs->tabBar()->mapToGlobal(pos)); });
    };
    tabMenu(m_leftPages, "pmLeftTabs", {"pmiTabBrowse", "pmiTabSearch", "pmiTabBookmarks"});
    tabMenu(m_listPages, "pmListTabs", {"pmiTabContents", "pmiTabSearchResults"});
}

} // namespace dexorin::gui
