/*
 * Adds the page's run-time widgets around the form's own and drives a search from start(), either
 * on a TSearchThread over the catalog tree or on the library search. While the worker runs,
 * m_thread is set and a 50 ms timer copies its percent and current path into the indicator. Its
 * end comes back as one queued call to finish(), which records the state and results and emits
 * searchEnded(). stopAndWait() forces that call to be delivered at once, so a change of the tree
 * always follows the end of the search that read it.
 */
#include "gui/search/SearchPage.h"

#include "core/browse/BrowseModel.h"
#include "core/settings/MessageTable.h"
#include "core/util/Format.h"
#include "gui/LanguageApplier.h"
#include "gui/QtText.h"
#include "gui/library/LibrarySearch.h"
#include "gui/platform/Icons.h"
#include "gui/search/ConditionPanel.h"
#include "gui/search/DateEditor.h"
#include "gui/search/LinkLabel.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QProgressBar>
#include <QToolBar>

namespace dexorin::gui {

namespace {
// How often the indicator shows the search's progress.
constexpr int kPollInterval = 50;
} // namespace

QString elidePath(const QString& path, const QFontMetrics& metrics, int width)
{
    const auto fits = [&](const QString& text) { return metrics.horizontalAdvance(text) <= width; };
    if (fits(path)) return path;
    const QString separator = QStringLiteral("\\");
    const QString dots = QStringLiteral("...");
    const QStringList parts = path.split(separator);
    // With fewer than three components there is no middle to drop; for "A\B\C\D" the loop tries
    // "A\...\C\D", then "A\...\D".
    if (parts.size() > 2) {
        // The first component, "...", and the last ones: one more goes each round.
        for (qsizetype from = 2; from < parts.size(); ++from) {
            const QString text =
                parts.first() + separator + dots + separator + parts.mid(from).join(separator);
            if (fits(text)) return text;
        }
    }
    // A path without a separator skips this step and goes straight to character elision.
    if (parts.size() > 1) {
        const QString text = dots + separator + parts.last();
        if (fits(text)) return text;
    }
    // Reached when even "...\" plus the last component is too wide; the whole path is then cut
    // inside.
    return metrics.elidedText(path, Qt::ElideMiddle, width);
}

SearchPage::SearchPage(const SearchPageWidgets& widgets, QWidget* window, const TMessageTable& messages,
                       std::string settingsPath, TBrowseModel& browse, TCatalogGate& gate)
    : QObject(window), m_window(window), m_messages(messages), m_settingsPath(std::move(settingsPath)),
      m_browse(browse), m_gate(gate), m_w(widgets)
{
    // The widgets must exist before resetLookIn() and buildAddConditionMenu() fill them; the empty
    // list leaves out plug-in entries until catalogReplaced() passes the catalog's.
    buildWidgets(widgets);
    m_poll.setInterval(kPollInterval);
    connect(&m_poll, &QTimer::timeout, this, &SearchPage::poll);
    resetLookIn();
    buildAddConditionMenu({});
}

SearchPage::~SearchPage()
{
    // The worker reads the catalog, which the window frees after the page.
    if (m_thread) m_thread->StopAndWait();
}

QString SearchPage::message(const char* key) const
{
    return toQ(m_messages.Message(key));
}

void SearchPage::buildWidgets(const SearchPageWidgets& w)
{
    m_start = w.ToolBar->addAction(actionIcon("system-search"), QStringLiteral("Start"));
    m_start->setObjectName(QStringLiteral("tbSearchStart"));
    setHint(m_start, QStringLiteral("Start Search|Search for items using specified parameters"));
    m_stop = w.ToolBar->addAction(actionIcon("process-stop"), QStringLiteral("Stop"));
    m_stop->setObjectName(QStringLiteral("tbSearchStop"));
    setHint(m_stop, QStringLiteral("Stop Search|Stop current search process"));
    // Stop stays disabled until a search starts; finish() and libraryFinished() disable it again.
    m_stop->setEnabled(false);
    connect(m_start, &QAction::triggered, this, [this] { start(); });
    connect(m_stop, &QAction::triggered, this, &SearchPage::stop);

    // The indicator: "Search Inactive", or the folder being searched over the progress bar.
    m_busy = new QWidget(w.Page);
    auto* busyLayout = new QVBoxLayout(m_busy);
    busyLayout->setContentsMargins(0, 0, 0, 0);
    m_path = new QLabel(m_busy);
    m_path->setObjectName(QStringLiteral("lbSearchPath"));
    m_path->setTextFormat(Qt::PlainText);
    // A minimum width of 1 lets the layout shrink the label below its text; poll() elides the path
    // to whatever width it gets.
    m_path->setMinimumWidth(1);
    QFont bold = m_path->font();
    bold.setBold(true);
    m_path->setFont(bold);
    m_bar = new QProgressBar(m_busy);
    m_bar->setObjectName(QStringLiteral("pbSearch"));
    m_bar->setRange(0, 100);
    m_bar->setTextVisible(false);
    m_bar->setMaximumHeight(m_path->fontMetrics().height());
    busyLayout->addWidget(m_path);
    busyLayout->addWidget(m_bar);
    // Hidden until showIndicator(true); it and the Inactive label are always shown alternately.
    m_busy->hide();
    // After a search the indicator shows its outcome; "search in subfolders?" is a link there.
    w.Inactive->setTextInteractionFlags(Qt::LinksAccessibleByMouse | Qt::LinksAccessibleByKeyboard);
    // Any link in the label lands here, whatever its href; showOutcome() writes the only one.
    connect(w.Inactive, &QLabel::linkActivated, this, [this] { searchSubfolders(); });

    m_optionsLink = new LinkLabel(w.Page);
    m_optionsLink->setObjectName(QStringLiteral("lnkSearchOptions"));
    m_optionsLink->setText(QStringLiteral("Search Options"));
    m_addLink = new LinkLabel(w.Page);
    m_addLink->setObjectName(QStringLiteral("lnkAddCondition"));
    m_addLink->setText(QStringLiteral("Add Condition"));
    m_deleteLink = new LinkLabel(w.Page);
    m_deleteLink->setObjectName(QStringLiteral("lnkDeleteCondition"));
    m_deleteLink->setText(QStringLiteral("Delete Condition"));
    auto* links = new QHBoxLayout;
    links->addWidget(m_addLink);
    links->addSpacing(12);
    links->addWidget(m_deleteLink);
    links->addStretch(1);
    m_panel = new ConditionPanel(m_messages, w.Page);
    m_panel->hide();

    // Top to bottom: the indicator, "Search Options", the boxes of the form, the condition links
    // and the panel; the form's spacer stays last and takes the room while the panel is hidden.
    QVBoxLayout* layout = w.Layout;
    layout->insertWidget(layout->indexOf(w.Inactive) + 1, m_busy);
    layout->insertWidget(layout->indexOf(m_busy) + 1, m_optionsLink);
    // Read after the two insertions above, since they shift the indexes; the links and the panel
    // go right after the CombineWithOr box.
    const int afterBoxes = layout->indexOf(w.CombineWithOr) + 1;
    layout->insertLayout(afterBoxes, links);
    // Stretch 1 lets the panel, once shown, take the free height from the spacer.
    layout->insertWidget(afterBoxes + 1, m_panel, 1);

    // The page is a QObject, so the menus and the date editor take the window as their widget
    // parent.
    m_optionsMenu = new QMenu(m_window);
    m_optionsMenu->setObjectName(QStringLiteral("pmSearchOptions"));
    m_saveQuery = m_optionsMenu->addAction(QStringLiteral("Save Current Query..."));
    m_saveQuery->setObjectName(QStringLiteral("pmiSaveCurrentQuery"));
    m_manageQueries = m_optionsMenu->addAction(QStringLiteral("Manage Stored Queries..."));
    m_manageQueries->setObjectName(QStringLiteral("pmiManageStoredQueries"));
    connect(m_saveQuery, &QAction::triggered, this, &SearchPage::saveQueryAsked);
    connect(m_manageQueries, &QAction::triggered, this, &SearchPage::manageQueries);
    // The stored-query entries are filled in just before each opening of the menu.
    connect(m_optionsMenu, &QMenu::aboutToShow, this, &SearchPage::fillOptionsMenu);

    m_addMenu = new QMenu(m_window);
    m_addMenu->setObjectName(QStringLiteral("pmAddCondition"));

    // Both menus open just below their links, at the link's left edge.
    const auto popupUnder = [](LinkLabel* link, QMenu* menu) {
        menu->popup(link->mapToGlobal(QPoint(0, link->height() + 2)));
    };
    connect(m_optionsLink, &LinkLabel::clicked, this,
            [this, popupUnder] { popupUnder(m_optionsLink, m_optionsMenu); });
    connect(m_addLink, &LinkLabel::clicked, this, [this, popupUnder] { popupUnder(m_addLink, m_addMenu); });
    connect(m_deleteLink, &LinkLabel::clicked, this, &SearchPage::deleteCondition);

    // One editor serves the whole page; each date row the panel selects moves it under that row.
    m_dateEditor = new DateEditor(m_window);
    connect(m_panel, &ConditionPanel::dateRowSelected, this,
            [this](QTreeWidgetItem* row) { m_dateEditor->editRow(m_panel, row); });
    connect(m_dateEditor, &DateEditor::closed, this, &SearchPage::dateEditorClosed);
    connect(m_panel, &QTreeWidget::itemSelectionChanged, this, &SearchPage::updateLinks);
    connect(m_panel, &ConditionPanel::conditionsChanged, this, &SearchPage::updateLinks);
    // Run once here so that "Delete Condition" starts enabled only if something is already
    // selected.
    updateLinks();

    // Enter in the name box starts the search, as the Start button does.
    connect(w.FileName, &QLineEdit::returnPressed, this, [this] { start(); });
    // Entries below browseIndex() are paths: with two paths, index 2 is "Browse..." and opens the
    // browse dialog, while any other choice is remembered so a cancelled browse can return to it.
    connect(w.LookIn, &QComboBox::activated, this, [this](int index) {
        if (index == browseIndex())
            browseForScope();
        else
            m_lastScope = index;
    });
}

void SearchPage::deleteCondition()
{
    m_panel->deleteSelected();
    // Re-evaluated right after deleting so the link follows the selection that remains.
    updateLinks();
}

void SearchPage::updateLinks()
{
    m_deleteLink->setEnabled(!m_panel->selectedItems().isEmpty());
}

void SearchPage::closeDateEditor()
{
    // Hiding makes the editor emit closed(), which reaches dateEditorClosed() below.
    if (m_dateEditor->isVisible()) m_dateEditor->hide();
}

void SearchPage::dateEditorClosed()
{
    // row() is null when the edited row's condition went away meanwhile; the selection is then
    // left as it is.
    if (QTreeWidgetItem* row = m_dateEditor->row()) m_panel->setCurrentItem(ConditionPanel::categoryOf(row));
}

// --- the search ---

bool SearchPage::start()
{
    // Refuses while either a catalog or a library search runs.
    if (running()) return false;
    closeDateEditor();
    // The editor is closed and a pending edit committed first, so the conditions read below
    // include it.
    m_panel->commitPending();
    // Complete is the default: finish() overwrites it, while libraryFinished() changes it only on
    // a stop.
    m_state = SearchState::Complete;
    m_failure.clear();
    m_bar->setValue(0);
    m_results.Clear();
    TSearchParams params;
    params.Masks = MasksOfFilenameField(toStd(m_w.FileName->text()));
    params.CombineWithOr = m_w.CombineWithOr->isChecked();
    params.Recurse = m_w.Recurse->isChecked();
    m_searchedLibrary = libraryChosen();
    m_skippedSubfolders = false;
    if (m_searchedLibrary) {
        startLibrary(std::move(params));
        return true;
    }
    // The path is split at backslashes; an unknown path falls back to the tree's first node, and
    // that may be null for an empty tree.
    const TTreeNode* scope = FindNodeByPath(lookInPath(), '\\', m_browse.Tree);
    if (!scope) scope = m_browse.Tree.First();
    // Set only for a catalog search without recursion whose scope has children, as for a folder
    // with subfolders and "Search in subfolders" cleared.
    m_skippedSubfolders = !params.Recurse && scope && !scope->Children.empty();
    m_thread =
        std::make_unique<TSearchThread>(m_browse.Tree, lookInPath(), std::move(params), m_panel->conditions(),
                                        FormatSettings().ShortDateFormat, &m_gate);
    // The end comes on the worker: one queued call hands it to this thread.
    m_thread->OnFinished = [this](TSearchOutcome&& outcome) {
        // The shared_ptr keeps the queued lambda cheap to copy and lets finish() take the results
        // by move.
        auto shared = std::make_shared<TSearchOutcome>(std::move(outcome));
        QMetaObject::invokeMethod(
            this, [this, shared] { finish(std::move(*shared)); }, Qt::QueuedConnection);
    };
    m_start->setEnabled(false);
    m_stop->setEnabled(true);
    // Cleared so no path of an earlier search shows before the first poll.
    m_path->clear();
    showIndicator(true);
    m_thread->Start();
    // From now on poll() runs every kPollInterval milliseconds until finish() stops the timer.
    m_poll.start();
    Q_EMIT searchStarted();
    return true;
}

bool SearchPage::running() const
{
    // A catalog search counts as running from start() until finish() resets m_thread, not merely
    // until the worker stops.
    return m_thread != nullptr || (m_library && m_library->running());
}

void SearchPage::startLibrary(TSearchParams params)
{
    m_start->setEnabled(false);
    m_stop->setEnabled(true);
    // The poll timer is not started here and poll() needs m_thread, so this text and the empty bar
    // stay for the whole library search.
    m_path->setText(message("STR_LOOKINLIBRARY"));
    m_bar->setValue(0);
    showIndicator(true);
    // The list is emptied (searchStarted) before the worker's first hits can arrive.
    Q_EMIT searchStarted();
    m_library->start({std::move(params), m_panel->conditions(), FormatSettings().ShortDateFormat});
}

void SearchPage::libraryFinished(bool stopped)
{
    // Only Aborted or the Complete set by start() can result here.
    if (stopped) m_state = SearchState::Aborted;
    m_start->setEnabled(true);
    m_stop->setEnabled(false);
    showIndicator(false);
    // Always reported as not interrupted: stopAndWait() returns at once without a worker thread.
    Q_EMIT searchEnded(false);
}

void SearchPage::stop()
{
    // Both kinds are asked to stop; either can be running only through its own start path.
    if (m_library && m_library->running()) {
        m_state = SearchState::Aborted;
        m_library->stop();
    }
    if (!m_thread) return;
    m_state = SearchState::Aborted;
    // Only a request: the outcome still arrives through finish(), which can report Complete when
    // the walk had already ended.
    m_thread->Stop();
}

void SearchPage::stopAndWait()
{
    // A library search is not waited for here.
    if (!m_thread) return;
    stop();
    m_thread->Wait();
    // The end call is queued already; it is delivered now, so that the results the window shows
    // are those of this catalog before it changes.
    m_interrupting = true;
    // Joining the worker guarantees its end call is already posted; delivering this object's
    // posted MetaCall events now runs finish() while m_interrupting is set, so searchEnded()
    // reports true.
    QCoreApplication::sendPostedEvents(this, QEvent::MetaCall);
    m_interrupting = false;
}

void SearchPage::poll()
{
    // Between searches, or during a library search, there is nothing to read.
    if (!m_thread) return;
    const TSearchStatus status = m_thread->Progress();
    m_bar->setValue(status.Percent);
    // Leaves a 20 pixel margin: a 220 pixel label gives the path 200 pixels, one narrower than 20
    // gives 0.
    const int width = std::max(0, m_path->width() - 20);
    m_path->setText(elidePath(toQ(status.CurrentPath), m_path->fontMetrics(), width));
}

void SearchPage::finish(TSearchOutcome outcome)
{
    // An end call delivered after the thread was already reset does nothing.
    if (!m_thread) return;
    m_poll.stop();
    m_thread.reset(); // the worker has handed over its outcome; this only joins it
    // The worker's own account decides: a Stop that came after the walk had ended (its end call
    // still on its way) stopped nothing, and the search is complete.
    switch (outcome.End) {
    case TSearchEnd::Complete:
        m_state = SearchState::Complete;
        break;
    case TSearchEnd::Stopped:
        m_state = SearchState::Aborted;
        break;
    case TSearchEnd::Failed:
        m_state = SearchState::Failed;
        m_failure = outcome.FailureReason;
        break;
    }
    // Held until takeResults() moves them out; the next start() or catalogReplaced() clears them.
    m_results = std::move(outcome.Results);
    m_start->setEnabled(true);
    m_stop->setEnabled(false);
    showIndicator(false);
    Q_EMIT searchEnded(m_interrupting);
}

void SearchPage::showOutcome(const QString& text, bool offerSubfolders)
{
    QLabel* label = m_w.Inactive;
    label->setTextFormat(offerSubfolders ? Qt::RichText : Qt::PlainText);
    // Rich text only for the link, and the text is HTML-escaped so characters such as < or & show
    // as written.
    label->setText(offerSubfolders ? QStringLiteral("<a href=\"subfolders\">%1</a>").arg(text.toHtmlEscaped())
                                   : text);
}

void SearchPage::searchSubfolders()
{
    // A running search is not restarted; the check box is then left unchanged too.
    if (running()) return;
    m_w.Recurse->setChecked(true);
    start();
}

void SearchPage::showIndicator(bool searching)
{
    m_w.Inactive->setVisible(!searching);
    m_busy->setVisible(searching);
}

void SearchPage::catalogReplaced(const std::vector<TPluginEntry>& plugins)
{
    // Waiting first means the worker no longer reads the old tree and its end has been delivered
    // before the state and results are reset below.
    stopAndWait();
    m_state = SearchState::Inactive;
    m_failure.clear();
    m_skippedSubfolders = false;
    showOutcome(message("STR_SEARCHINACTIVE"), false);
    // Drops any results the window did not take after the delivered end.
    m_results.Clear();
    closeDateEditor();
    m_panel->clearConditions();
    resetLookIn();
    buildAddConditionMenu(plugins);
}

void SearchPage::retranslate()
{
    const int browse = browseIndex();
    // "Browse..." sits right after the paths and the library entry right after it; the check keeps
    // a Look in box not yet filled from being written past its end.
    if (browse < m_w.LookIn->count()) m_w.LookIn->setItemText(browse, message("STR_COMBOEXBROWSE"));
    if (m_library) m_w.LookIn->setItemText(browse + 1, message("STR_LOOKINLIBRARY"));
    m_panel->retranslate();
    // The localizer is optional; without one the date editor keeps its texts.
    if (m_localize) m_localize(m_dateEditor);
}

} // namespace dexorin::gui
