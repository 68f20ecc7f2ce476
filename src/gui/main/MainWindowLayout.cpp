// The main window's widgets. Their arrangement and names are the Designer form MainWindow.ui;
// here they get their models, the toolbars' actions, the status panels and the signals.

#include "gui/LanguageApplier.h"
#include "gui/QtText.h"
#include "gui/main/AddressLabel.h"
#include "gui/main/MainWindow.h"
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
constexpr int kDesignedWidth = 680;
// Wide enough for the tree toolbar's three captions in the common desktop fonts.
constexpr int kLeftPaneWidth = 285;

// The small toolbars above the tree and the lists show their captions beside 16-pixel images.
void fillToolBar(QToolBar* bar, const QList<QAction*>& actions)
{
    bar->layout()->setContentsMargins(0, 0, 0, 0);
    bar->layout()->setSpacing(0);
    for (QAction* action : actions)
        if (action)
            bar->addAction(action);
        else
            bar->addSeparator();
}
} // namespace

void MainWindow::buildLayout()
{
    m_ui = std::make_unique<Ui::frmMain>();
    m_ui->setupUi(this);
    m_treeModel = new CatalogTreeModel(this);
    m_contentsModel = new ContentsModel(m_messages, this);
    m_resultsModel = new ResultsModel(m_messages, this);
    m_address = m_ui->lbAddress;
    m_panes = m_ui->splPanes;
    m_infoSplitter = m_ui->splInfo;
    m_leftPages = m_ui->tcLeft;
    m_listPages = m_ui->tcLists;
    m_infoPages = m_ui->tcInfo;
    m_tree = m_ui->tvFolders;
    m_files = m_ui->lbFiles;
    m_results = m_ui->lbResults;
    m_bookmarks = m_ui->lvBookmarks;
    m_comments = m_ui->memoComments;

    m_panes->setStretchFactor(1, 1);
    m_panes->setSizes({kLeftPaneWidth, kDesignedWidth - kLeftPaneWidth});
    m_infoSplitter->setStretchFactor(0, 1);
    setupTree();
    setupSearchPage();
    setupLists();
    fillToolBar(m_ui->tbBookmarks, {m_act.BookmarksRename, m_act.BookmarksRemove});
    setupBookmarksPage();
    connect(m_leftPages, &QTabWidget::currentChanged, this, &MainWindow::scheduleCommandStates);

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

void MainWindow::setupTree()
{
    m_tree->setModel(m_treeModel);
    connect(m_tree, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& pos) { showOperationsPopup(m_tree, pos); });
    connect(m_tree->selectionModel(), &QItemSelectionModel::currentChanged, this,
            &MainWindow::treeSelectionChanged);
    // A reset drops the current index without a signal per row: show the new (empty) selection.
    connect(m_treeModel, &QAbstractItemModel::modelReset, this, &MainWindow::treeSelectionChanged);
    fillToolBar(m_ui->tbBrowse,
                {m_treeButtons.Rename, m_treeButtons.Remove, nullptr, m_treeButtons.Properties});
}

void MainWindow::setupSearchPage()
{
    m_ui->cbSearchLookIn->setProperty(kRuntimeItems, true);
    SearchPageWidgets w;
    w.Page = m_ui->tsSearch;
    w.ToolBar = m_ui->tbSearch;
    w.Layout = m_ui->laySearchContents;
    w.Inactive = m_ui->lbSearchInactive;
    w.FileName = m_ui->edSearchFileName;
    w.LookIn = m_ui->cbSearchLookIn;
    w.Recurse = m_ui->chbSearchRecurse;
    w.CombineWithOr = m_ui->chbCombineWithOr;
    m_search = std::make_unique<SearchPage>(w, this, m_messages, m_start.SettingsPath, m_browse, m_gate);
    setupSearch();
}

void MainWindow::setupLists()
{
    m_files->header()->setObjectName(QStringLiteral("hcFiles"));
    m_results->header()->setObjectName(QStringLiteral("hcResults"));
    m_files->setModel(m_contentsModel);
    m_results->setModel(m_resultsModel);
    m_contentsModel->setBrowseModel(&m_browse);
    for (QTreeView* list : {m_files, m_results}) {
        auto* model = static_cast<ObjectListModel*>(list->model());
        list->setItemDelegate(new ListDelegate(list));
        list->header()->setProperty(kRuntimeItems, true);
        list->setTextElideMode(Qt::ElideNone); // the delegate fits texts with ".."
        connect(list, &QWidget::customContextMenuRequested, this,
                [this, list](const QPoint& pos) { showOperationsPopup(list, pos); });
        connect(list->selectionModel(), &QItemSelectionModel::currentChanged, this,
                &MainWindow::scheduleCommandStates);
        connect(list->selectionModel(), &QItemSelectionModel::selectionChanged, this,
                &MainWindow::scheduleCommandStates);
        connect(model, &QAbstractItemModel::modelReset, this, &MainWindow::scheduleCommandStates);
        setupListSignals(list, model);
        showColumns(list, model);
    }
    buildHeaderMenus();
    fillToolBar(m_ui->tbFiles, {m_act.LevelUp, nullptr, m_filesButtons.Rename, m_filesButtons.Remove, nullptr,
                                m_filesButtons.Properties});
    fillToolBar(m_ui->tbResults, {m_act.LocateInCatalog, nullptr, m_resultsButtons.Rename,
                                  m_resultsButtons.Remove, nullptr, m_resultsButtons.Properties});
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
}

void MainWindow::buildStatusBar()
{
    m_statusHint = new QLabel;
    m_statusSummary = new QLabel;
    auto* extra = new QLabel;
    m_statusHint->setObjectName(QStringLiteral("sbHint"));
    m_statusSummary->setObjectName(QStringLiteral("sbSummary"));
    extra->setObjectName(QStringLiteral("sbExtra"));
    m_statusHint->setMinimumWidth(280);
    m_statusSummary->setMinimumWidth(250);
    m_statusSummary->setAlignment(Qt::AlignCenter);
    extra->setMinimumWidth(50);
    for (QLabel* panel : {m_statusHint, m_statusSummary, extra})
        panel->setFrameShape(QFrame::StyledPanel);
    m_ui->sbMain->addWidget(m_statusHint, 1);
    m_ui->sbMain->addWidget(m_statusSummary);
    m_ui->sbMain->addWidget(extra);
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
