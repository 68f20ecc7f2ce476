// The Search page in the main window: what a search's end shows, the results page, Locate In
// Catalog and a result's activation.

#include "gui/main/SearchCommands.h"

#include "core/browse/CatalogTree.h"
#include "core/library/Library.h"
#include "core/settings/WindowLanguage.h"
#include "gui/dialogs/DialogSetup.h"
#include "gui/main/Command.h"
#include "gui/main/WindowContext.h"
#include "gui/models/ObjectListModels.h"
#include "gui/search/SearchPage.h"

#include <QItemSelectionModel>
#include <QLineEdit>
#include <QMainWindow>
#include <QShortcut>
#include <QTabWidget>
#include <QTreeView>

namespace dexorin::gui {

SearchCommands::SearchCommands(WindowContext& context, const SearchPageWidgets& widgets, Command* properties)
    : m_ctx(context), m_properties(properties)
{
    QWidget* w = m_ctx.Window;
    m_act.LocateInCatalog =
        new Command("actLocateInCatalog", "Locate In Catalog",
                    "Locate In Catalog|Locate selected object in current catalog", {}, "edit-find", w);
    m_act.CloseDateEditor =
        new Command("actCloseDateEditor", "", nullptr, QKeySequence(Qt::Key_Escape), nullptr, w);
    // Esc closes the date editor only; in the main window it must not swallow the key.
    m_act.CloseDateEditor->setShortcutContext(Qt::WidgetShortcut);
    connect(m_act.LocateInCatalog, &Command::requested, this, &SearchCommands::locateInCatalog);
    connect(m_act.CloseDateEditor, &Command::requested, this, [this] { m_page->closeDateEditor(); });
    connect(&m_ctx, &WindowContext::statesChanged, this, &SearchCommands::applyStates);

    m_page = std::make_unique<SearchPage>(widgets, w, m_ctx.Messages, m_ctx.Start.SettingsPath, m_ctx.Browse,
                                          m_ctx.Gate);
    m_ctx.Search = m_page.get();
    connect(m_page.get(), &SearchPage::searchEnded, this, &SearchCommands::searchEnded);
    connect(m_page.get(), &SearchPage::searchStarted, this, [this] {
        m_ctx.Views.ResultsList->setResults({});
        m_ctx.scheduleCommandStates();
    });
    m_page->setLocalizer([](QWidget* window) { prepareDialog(window); });
    connect(m_ctx.Views.ListPages, &QTabWidget::currentChanged, this, [this](int page) {
        if (page == 1) resultsTabSelected();
    });
    connect(m_ctx.Views.Results, &QAbstractItemView::doubleClicked, this, &SearchCommands::resultActivated);
    // Ctrl+F, as in file managers: the search page with its name box ready for typing.
    auto* find = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_F), w);
    connect(find, &QShortcut::activated, this, [this, page = widgets.Page, name = widgets.FileName] {
        m_ctx.Views.LeftPages->setCurrentWidget(page);
        name->setFocus(Qt::ShortcutFocusReason);
        name->selectAll();
    });
}

SearchCommands::~SearchCommands()
{
    m_ctx.Search = nullptr;
}

void SearchCommands::applyStates(const TCommandStates& s)
{
    // Hits of a library search are located in their own catalog.
    m_act.LocateInCatalog->setEnabled(s.LocateInCatalog || (m_ctx.Views.ResultsList->fromLibrary() &&
                                                            m_ctx.Views.Results->currentIndex().isValid()));
}

void SearchCommands::searchEnded(bool interrupted)
{
    const WindowViews& v = m_ctx.Views;
    // A library search listed its hits as each catalog answered.
    if (!m_page->searchedLibrary()) {
        TSearchResults results = m_page->takeResults();
        results.Sort(TMySortType{});
        v.ResultsList->setResults(std::move(results));
    }
    // An edit that stopped the search goes on where the user is; a search that ended by itself
    // or by Stop shows its results.
    if (!interrupted) {
        // Through the tab menu's entry, so that its tick follows.
        if (auto* entry = m_ctx.Window->findChild<QAction*>(QStringLiteral("pmiTabSearchResults")))
            entry->setChecked(true);
        v.ListPages->setTabVisible(1, true);
        if (v.ListPages->currentIndex() == 1)
            resultsTabSelected();
        else
            v.ListPages->setCurrentIndex(1);
    }
    bool offer = false;
    const QString outcome = m_ctx.searchStatusText(&offer);
    m_page->showOutcome(outcome, offer);
    m_ctx.showListing();
    m_ctx.scheduleCommandStates();
}

// The list gets the focus with its focused row selected; the status shows the search's state.
void SearchCommands::resultsTabSelected()
{
    QTreeView* list = m_ctx.Views.Results;
    const bool rows = m_ctx.Views.ResultsList->rowCount() > 0;
    list->setEnabled(rows);
    if (rows) {
        QModelIndex focused = list->currentIndex();
        if (!focused.isValid()) focused = m_ctx.Views.ResultsList->index(0, 0);
        list->selectionModel()->setCurrentIndex(focused,
                                                QItemSelectionModel::Select | QItemSelectionModel::Rows);
        list->setFocus();
    }
    m_ctx.showSearchStatus();
}

void SearchCommands::locateInCatalog()
{
    const WindowViews& v = m_ctx.Views;
    const int row = v.Results->currentIndex().row();
    const PFileObject found = v.ResultsList->objectAt(row);
    if (!found) return;
    const std::string path = v.ResultsList->results().PathOf(std::size_t(row));
    const std::string caption(ObjectCaption(*found));
    if (!v.ResultsList->fromLibrary()) return locate(path, found, caption);
    const std::string catalog = v.ResultsList->catalogAt(row);
    if (m_ctx.Catalog.FileName.empty() || LibraryPathOf(m_ctx.Catalog.FileName) != catalog) {
        if (!m_ctx.OpenCatalogAsked || !m_ctx.OpenCatalogAsked(catalog)) return;
    }
    locate(path, nullptr, caption);
}

void SearchCommands::locate(const std::string& path, const TFileObject* found, const std::string& caption)
{
    const WindowViews& v = m_ctx.Views;
    TTreeNode* node = FindNodeByPath(path, '\\', m_ctx.Browse.Tree);
    if (!node) return;
    m_ctx.selectNode(node);
    // The row of the object itself, or else one with its caption (letter case ignored).
    int match = -1;
    for (int r = 0; r < v.Contents->rowCount() && match < 0; ++r)
        if (v.Contents->objectAt(r) == found) match = r;
    for (int r = 0; r < v.Contents->rowCount() && match < 0; ++r)
        if (SameTextIgnoringCase(ObjectCaption(*v.Contents->objectAt(r)), caption)) match = r;
    if (match < 0) return;
    QItemSelectionModel* selection = v.Files->selectionModel();
    selection->select(v.Files->currentIndex(), QItemSelectionModel::Deselect | QItemSelectionModel::Rows);
    const QModelIndex target = v.Contents->index(match, 0);
    selection->setCurrentIndex(target, QItemSelectionModel::Select | QItemSelectionModel::Rows);
    v.Files->scrollTo(target);
    v.LeftPages->setCurrentIndex(0);
    v.ListPages->setCurrentIndex(0);
    m_ctx.scheduleCommandStates();
}

void SearchCommands::resultActivated()
{
    if (m_ctx.Views.ResultsList->fromLibrary()) return locateInCatalog(); // its catalog is not open
    switch (m_ctx.Options.SearchList.DBClickAction) {
    case 0:
        locateInCatalog();
        break;
    case 1:
        m_properties->run(CommandPlace::Results);
        break;
    default:
        break;
    }
}

} // namespace dexorin::gui
