#include "gui/main/MainWindow.h"

#include "core/browse/CatalogTree.h"
#include "core/browse/list/ListSummary.h"
#include "core/settings/SettingsFile.h"
#include "core/settings/WindowLanguage.h"
#include "gui/LanguageApplier.h"
#include "gui/Prompter.h"
#include "gui/QtText.h"
#include "gui/dialogs/DialogSetup.h"
#include "gui/main/AddressLabel.h"
#include "gui/main/HintFilter.h"
#include "gui/models/CatalogTreeModel.h"
#include "gui/models/ObjectListModels.h"
#include "gui/platform/Icons.h"
#include "gui/search/SearchPage.h"
#include "ui_MainWindow.h"

#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QItemSelectionModel>
#include <QLabel>
#include <QPlainTextEdit>
#include <QSplitter>
#include <QStatusTipEvent>
#include <QTabWidget>
#include <QTreeView>
#include <filesystem>

namespace dexorin::gui {

MainWindow::MainWindow(StartOptions start, QWidget* parent) : QMainWindow(parent), m_start(std::move(start))
{
    setObjectName(QStringLiteral("frmMain"));
    setWindowTitle(QString::fromLatin1(kApplicationTitle));
    setWindowIcon(programIcon());
    m_stateTimer.setSingleShot(true);
    m_stateTimer.setInterval(0);
    connect(&m_stateTimer, &QTimer::timeout, this, &MainWindow::updateCommandStates);

    // Keys typed in an edit box stay there, in this window and in every dialog it opens.
    qApp->installEventFilter(new EditKeyGuard(this));
    createActions();
    buildLayout();
    setupDragAndDrop();
    buildMenus();
    buildMainToolBar();
    buildTrayMenu();

    // Options first (they decide the panels and fonts), then the layout they allow, then the
    // language, and the lists that are filled at run time last, in the language just applied.
    const TIniFile ini = ReadSettingsFile(m_start.SettingsPath);
    loadSettings(ini);
    applyOptions();
    if (m_options.SaveLayout) readLayout(ini);
    applyCurrentLanguage(m_start.LanguageFile ? *m_start.LanguageFile
                                              : LanguageFilePath(m_start.ProgramFolder, m_options.Language));
    fillSearchScopes();
    startCatalog();
    buildColumnSets(&ini);
    m_recent.Load(ini);
    buildRecentMenu();
    setupShell();

    connect(qApp, &QApplication::focusChanged, this, [this] { scheduleCommandStates(); });
    scheduleCommandStates();
}

MainWindow::~MainWindow()
{
    // Members go before the child widgets: nothing may call back into the window while the
    // children are deleted, and the views must not draw objects of a catalog that is gone.
    disconnect(qApp, nullptr, this, nullptr);
    for (QObject* model : {static_cast<QObject*>(m_treeModel), static_cast<QObject*>(m_contentsModel),
                           static_cast<QObject*>(m_resultsModel)})
        disconnect(model, nullptr, this, nullptr);
    m_stateTimer.stop();
    // The tree and contents models outlive m_browse (they are child objects): they must stop
    // listening first.
    m_treeModel->setBrowseModel(nullptr);
    m_contentsModel->setBrowseModel(nullptr);
    delete takeCentralWidget();
}

void MainWindow::applyCurrentLanguage(const std::string& path)
{
    const TLanguageFile language = TLanguageFile::Open(path, m_start.ProgramFolder);
    ReloadMessages(m_messages, language);
    applyLanguage(this, language);
    setDialogLanguage(language);
    syncProxies();
    m_contentsModel->retitle();
    m_resultsModel->retitle();
    m_language = language.Path();
    m_search->retranslate();
}

void MainWindow::fillSearchScopes()
{
    m_search->resetLookIn();
}

// The designed tree: an empty catalog with its root "My Catalog".
void MainWindow::startCatalog()
{
    createDocument();
    m_document->Start();
}

void MainWindow::showEvent(QShowEvent* event)
{
    QMainWindow::showEvent(event);
    if (m_shownOnce) return;
    m_shownOnce = true;
    firstShown();
}

void MainWindow::firstShown()
{
    const int total = m_infoSplitter->height();
    if (total > m_infoHeight) m_infoSplitter->setSizes({total - m_infoHeight, m_infoHeight});
    selectNode(m_browse.RootNode());
    m_tree->setFocus();
    // The catalog opens once the window is on the screen, so a slow load shows over it.
    QTimer::singleShot(0, this, [this] {
        if (m_start.CatalogPath)
            openCatalog(*m_start.CatalogPath);
        else if (m_options.AutoOpenLastCat) {
            const std::string last =
                ReadSettingsFile(m_start.SettingsPath).ReadString("General", "LastCatalog", "");
            if (!last.empty()) openCatalog(last);
        }
    });
}

void MainWindow::restoreAndRaise()
{
    setWindowState((windowState() & ~Qt::WindowMinimized) | Qt::WindowActive);
    show();
    raise();
    activateWindow();
}

void MainWindow::setReadOnly(bool readOnly)
{
    m_readOnly = readOnly;
    scheduleCommandStates();
}

bool MainWindow::openCatalog(const std::string& path)
{
    m_document->Options.CreateBackup = m_options.CreateBackup;
    if (!m_document->OpenCatalog(path)) return false;
    playSound("Snd_Open");
    return true;
}

void MainWindow::catalogChanged()
{
    TTreeNode* selected = selectedNode();
    // The tree model has followed the tree's changes; the nodes' looks (icons, colours) may have
    // changed with their objects' fields, so the visible rows are drawn again.
    m_tree->viewport()->update();
    // The same node stays selected: its contents are listed again, rows that remain keep their
    // selection. Another node lists itself when selected.
    if (selected && selected->Data == m_contentsModel->container()) relistContents();
    selectNode(selected ? selected : m_browse.RootNode());
    m_resultsModel->setResults(m_resultsModel->results());
    scheduleCommandStates();
}

void MainWindow::updateTitle()
{
    const QString title = QString::fromLatin1(kApplicationTitle);
    setWindowTitle(
        m_catalog.FileName.empty() ? title : QStringLiteral("%1 - [%2]").arg(title, toQ(m_catalog.FileName)));
}

TTreeNode* MainWindow::selectedNode() const
{
    return CatalogTreeModel::nodeAt(m_tree->currentIndex());
}

void MainWindow::selectNode(const TTreeNode* node)
{
    const QModelIndex index = m_treeModel->indexOf(node);
    if (index.isValid()) m_tree->scrollTo(index);
    m_tree->setCurrentIndex(index);
    if (!index.isValid()) treeSelectionChanged();
}

// In this order: the listing, the address, the comment, the summary, the history.
void MainWindow::treeSelectionChanged()
{
    const TTreeNode* node = selectedNode();
    m_contentsModel->setContainer(node ? node->Data : nullptr);
    if (m_contentsModel->rowCount() > 0)
        m_files->selectionModel()->setCurrentIndex(
            m_contentsModel->index(0, 0), QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    m_address->setText(QStringLiteral("  ") + toQ(TreePath(node)));
    m_comments->setPlainText(node && node->Data ? toQ(node->Data->Comment()) : QString());
    showListing();
    if (node) m_history.Record(TreePath(node));
    scheduleCommandStates();
}

// The second status panel: the listing summary, or the search state on the results page.
void MainWindow::showListing()
{
    if (m_listPages->currentIndex() == 1) {
        showSearchStatus();
        return;
    }
    const PFileObject container = m_contentsModel->container();
    if (!container) {
        m_statusSummary->clear();
        return;
    }
    double total = 0;
    for (const PFileObject o : *container->Children)
        total += double(o->Size);
    m_statusSummary->setText(
        toQ(ListedObjectsText(std::int64_t(container->ChildCount()), total, m_messages)));
}

bool MainWindow::event(QEvent* event)
{
    // The long part of a hint goes to the first status panel, never over the whole bar.
    if (event->type() == QEvent::StatusTip) {
        if (m_statusHint && m_options.ShowHints)
            m_statusHint->setText(static_cast<QStatusTipEvent*>(event)->tip());
        return true;
    }
    return QMainWindow::event(event);
}

void MainWindow::closeEvent(QCloseEvent* event)
{
    // Cancel, or a save that failed, keeps the window open with the changes.
    if (!m_document->MayClose()) {
        event->ignore();
        return;
    }
    m_search->stopAndWait();
    saveSettings();
    event->accept();
}

} // namespace dexorin::gui
