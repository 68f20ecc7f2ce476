// The main window's side of searching: the Search page's end (the results listed and shown), the
// status texts of the results page, Locate In Catalog, double-clicking a result, and the gate that
// every change of the tree passes.

#include "core/browse/CatalogTree.h"
#include "core/settings/WindowLanguage.h"
#include "core/util/Format.h"
#include "core/util/Text.h"
#include "gui/LanguageApplier.h"
#include "gui/QtText.h"
#include "gui/dialogs/DialogSetup.h"
#include "gui/main/MainWindow.h"
#include "gui/models/ObjectListModels.h"
#include "gui/search/SearchPage.h"

#include <QLabel>
#include <QTabWidget>
#include <QTreeView>

namespace dexorin::gui {

void MainWindow::setupSearch()
{
    connect(m_search.get(), &SearchPage::searchEnded, this, &MainWindow::searchEnded);
    connect(m_search.get(), &SearchPage::searchStarted, this, [this] {
        m_resultsModel->setResults({});
        scheduleCommandStates();
    });
    m_search->setLocalizer([](QWidget* window) { prepareDialog(window); });
    connect(m_listPages, &QTabWidget::currentChanged, this, [this](int page) {
        if (page == 1) resultsTabSelected();
    });
    connect(m_results, &QAbstractItemView::doubleClicked, this, &MainWindow::resultActivated);
}

TCatalogGate::TEditLock MainWindow::lockForEdit()
{
    m_search->stopAndWait();
    return m_gate.LockForEdit();
}

bool MainWindow::runSearchCommand(QAction* action, int)
{
    // Commands that change the tree find no search running, whoever carries them out; they take
    // lockForEdit() for the change itself.
    const auto& a = m_act;
    for (const QAction* edit :
         {a.New, a.AddGroup, a.AddVolume, a.AddFolder, a.AddFile, a.Sync, a.Rename, a.Remove, a.Properties})
        if (action == edit) {
            m_search->stopAndWait();
            return false;
        }
    if (action == m_act.LocateInCatalog) {
        locateInCatalog();
        return true;
    }
    if (action == m_act.CloseDateEditor) {
        m_search->closeDateEditor();
        return true;
    }
    return false;
}

void MainWindow::searchEnded(bool interrupted)
{
    TSearchResults results = m_search->takeResults();
    results.Sort(TMySortType{});
    m_resultsModel->setResults(std::move(results));
    // An edit that stopped the search goes on where the user is; a search that ended by itself
    // or by Stop shows its results.
    if (!interrupted) {
        // Through the tab menu's entry, so that its tick follows.
        if (auto* entry = findChild<QAction*>(QStringLiteral("pmiTabSearchResults"))) entry->setChecked(true);
        m_listPages->setTabVisible(1, true);
        if (m_listPages->currentIndex() == 1)
            resultsTabSelected();
        else
            m_listPages->setCurrentIndex(1);
    }
    showListing();
    scheduleCommandStates();
}

void MainWindow::showSearchStatus()
{
    const std::string count = FormatThousands(std::int64_t(m_resultsModel->rowCount()));
    QString text;
    switch (m_search->state()) {
    case SearchState::Inactive:
        text = toQ(m_messages.Message("STR_SEARCHINACTIVE"));
        break;
    case SearchState::Aborted:
        text = toQ(FillPlaceholders(m_messages.Message("STR_SEARCHABORTED"), {count}));
        break;
    case SearchState::Complete:
        text = toQ(FillPlaceholders(m_messages.Message("STR_SEARCHCOMPLETE"), {count}));
        break;
    case SearchState::Failed:
        text =
            toQ(FillPlaceholders(m_messages.Message("STR_SEARCHFAILED"), {count, m_search->failureReason()}));
        break;
    }
    m_statusSummary->setText(text);
    m_statusSummary->setToolTip(m_search->state() == SearchState::Failed ? text : QString());
}

// The list gets the focus with its focused row selected; the status shows the search's state.
void MainWindow::resultsTabSelected()
{
    const bool rows = m_resultsModel->rowCount() > 0;
    m_results->setEnabled(rows);
    if (rows) {
        QModelIndex focused = m_results->currentIndex();
        if (!focused.isValid()) focused = m_resultsModel->index(0, 0);
        m_results->selectionModel()->setCurrentIndex(focused,
                                                     QItemSelectionModel::Select | QItemSelectionModel::Rows);
        m_results->setFocus();
    }
    showSearchStatus();
}

void MainWindow::locateInCatalog()
{
    const int row = m_results->currentIndex().row();
    const PFileObject found = m_resultsModel->objectAt(row);
    if (!found) return;
    TTreeNode* node = FindNodeByPath(m_resultsModel->results().PathOf(std::size_t(row)), '\\', m_browse.Tree);
    if (!node) return;
    selectNode(node);
    // The row of the object itself, or else one with its caption (letter case ignored).
    const std::string caption(ObjectCaption(*found));
    int match = -1;
    for (int r = 0; r < m_contentsModel->rowCount() && match < 0; ++r)
        if (m_contentsModel->objectAt(r) == found) match = r;
    for (int r = 0; r < m_contentsModel->rowCount() && match < 0; ++r)
        if (SameTextIgnoringCase(ObjectCaption(*m_contentsModel->objectAt(r)), caption)) match = r;
    if (match < 0) return;
    QItemSelectionModel* selection = m_files->selectionModel();
    selection->select(m_files->currentIndex(), QItemSelectionModel::Deselect | QItemSelectionModel::Rows);
    const QModelIndex target = m_contentsModel->index(match, 0);
    selection->setCurrentIndex(target, QItemSelectionModel::Select | QItemSelectionModel::Rows);
    m_files->scrollTo(target);
    m_leftPages->setCurrentIndex(0);
    m_listPages->setCurrentIndex(0);
    scheduleCommandStates();
}

void MainWindow::resultActivated()
{
    switch (m_options.SearchList.DBClickAction) {
    case 0:
        locateInCatalog();
        break;
    case 1:
        runCommand(m_act.Properties, acResults);
        break;
    default:
        break;
    }
}

} // namespace dexorin::gui
