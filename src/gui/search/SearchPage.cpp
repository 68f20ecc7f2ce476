#include "search/SearchPage.h"

#include "LanguageApplier.h"
#include "Prompter.h"
#include "QtText.h"
#include "browse/BrowseModel.h"
#include "browse/CatalogTree.h"
#include "platform/Icons.h"
#include "search/CatalogTreeDialog.h"
#include "search/ConditionPanel.h"
#include "search/DateEditor.h"
#include "search/DateText.h"
#include "search/LinkLabel.h"
#include "search/TemplatesDialog.h"
#include "settings/Columns.h"
#include "settings/MessageTable.h"
#include "settings/SettingsFile.h"
#include "util/Format.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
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

struct InfoMenu {
    const char* Name;
    const char* Group; // TInfoColumn::Group
    const char* Caption;
};
constexpr InfoMenu kInfoMenus[] = {
    {"pmiCondAudio", "Audio", "Audio File Information"},
    {"pmiCondVideo", "Video", "Video File Information"},
    {"pmiCondExecutable", "Executables", "Executable File Information"},
    {"pmiCondImage", "Images", "Image File Information"},
};

// Menus treat "&" as the accelerator mark: a name shown in a menu doubles it.
QString menuText(const QString& text)
{
    QString escaped = text;
    return escaped.replace(QLatin1Char('&'), QLatin1String("&&"));
}

QString withoutAmpersands(QString text)
{
    return text.remove(QLatin1Char('&'));
}

// "My Catalog" whatever the language: the tree path of the root.
QString rootCaption()
{
    return QString::fromLatin1(kRootCaption);
}
} // namespace

SearchPage::SearchPage(const SearchPageWidgets& widgets, QWidget* window, const TMessageTable& messages,
                       std::string settingsPath, TBrowseModel& browse, TCatalogGate& gate)
    : QObject(window), m_window(window), m_messages(messages), m_settingsPath(std::move(settingsPath)),
      m_browse(browse), m_gate(gate), m_w(widgets)
{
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
    m_busy->hide();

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
    const int afterBoxes = layout->indexOf(w.CombineWithOr) + 1;
    layout->insertLayout(afterBoxes, links);
    layout->insertWidget(afterBoxes + 1, m_panel, 1);

    m_optionsMenu = new QMenu(m_window);
    m_optionsMenu->setObjectName(QStringLiteral("pmSearchOptions"));
    m_saveQuery = m_optionsMenu->addAction(QStringLiteral("Save Current Query..."));
    m_saveQuery->setObjectName(QStringLiteral("pmiSaveCurrentQuery"));
    m_manageQueries = m_optionsMenu->addAction(QStringLiteral("Manage Stored Queries..."));
    m_manageQueries->setObjectName(QStringLiteral("pmiManageStoredQueries"));
    connect(m_saveQuery, &QAction::triggered, this, &SearchPage::saveQueryAsked);
    connect(m_manageQueries, &QAction::triggered, this, &SearchPage::manageQueries);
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

    m_dateEditor = new DateEditor(m_window);
    connect(m_panel, &ConditionPanel::dateRowSelected, this,
            [this](QTreeWidgetItem* row) { m_dateEditor->editRow(m_panel, row); });
    connect(m_dateEditor, &DateEditor::closed, this, &SearchPage::dateEditorClosed);
    connect(m_panel, &QTreeWidget::itemSelectionChanged, this, &SearchPage::updateLinks);
    connect(m_panel, &ConditionPanel::conditionsChanged, this, &SearchPage::updateLinks);
    updateLinks();

    // Enter in the name box starts the search, as the Start button does.
    connect(w.FileName, &QLineEdit::returnPressed, this, [this] { start(); });
    connect(w.LookIn, &QComboBox::activated, this, [this](int index) {
        if (index == m_w.LookIn->count() - 1)
            browseForScope();
        else
            m_lastScope = index;
    });
}

// --- the Add Condition menu ---

void SearchPage::buildAddConditionMenu(const std::vector<TPluginEntry>& plugins)
{
    if (m_addMenu->isEmpty()) {
        const auto entry = [this](QMenu* menu, const char* name, const char* caption) {
            QAction* a = menu->addAction(QString::fromLatin1(caption));
            a->setObjectName(QString::fromLatin1(name));
            return a;
        };
        connect(entry(m_addMenu, "pmiCondFileSize", "File Size"), &QAction::triggered, this,
                [this] { addCondition(ckFileSize); });
        connect(entry(m_addMenu, "pmiCondFileDate", "File Date"), &QAction::triggered, this,
                [this] { addCondition(ckFileDate); });
        connect(entry(m_addMenu, "pmiCondComments", "Word Or Phrase In Comments"), &QAction::triggered, this,
                [this] { addCondition(ckComments); });
        const std::span<const TInfoColumn> columns = InfoColumns();
        for (const InfoMenu& group : kInfoMenus) {
            QMenu* sub = m_addMenu->addMenu(QString::fromLatin1(group.Caption));
            sub->setObjectName(QString::fromLatin1(group.Name));
            for (const TInfoColumn& column : columns) {
                if (column.Group != group.Group) continue;
                const std::string code(column.Code);
                QAction* a = sub->addAction(toQ(column.Caption));
                a->setObjectName(QStringLiteral("pmiCondInfo") + toQ(code));
                connect(a, &QAction::triggered, this, [this, sub, a, code] {
                    addCondition(ckFileInfo, code,
                                 withoutAmpersands(sub->title() + QStringLiteral(" - ") + a->text()));
                });
            }
        }
        // In code order, whatever the order of the submenus.
        for (const TInfoColumn& column : columns)
            m_infoEntries.append(
                m_addMenu->findChild<QAction*>(QStringLiteral("pmiCondInfo") + toQ(column.Code)));
        m_pluginSeparator = m_addMenu->addSeparator();
    }
    qDeleteAll(m_pluginMenus);
    m_pluginMenus.clear();
    for (const TPluginEntry& plugin : plugins) {
        if (plugin.Fields.empty()) continue;
        std::string caption = plugin.Name.substr(0, plugin.Name.rfind('.'));
        QMenu* sub = m_addMenu->addMenu(menuText(toQ(UpperAscii(caption))));
        m_pluginMenus.append(sub);
        for (const TPluginEntry& field : plugin.Fields) {
            QAction* a = sub->addAction(menuText(toQ(field.Name)));
            const std::string code = field.Key;
            connect(a, &QAction::triggered, this, [this, sub, a, code] {
                addCondition(ckFileInfo, code,
                             withoutAmpersands(sub->title() + QStringLiteral(" - ") + a->text()));
            });
        }
    }
    m_pluginSeparator->setVisible(!m_pluginMenus.isEmpty());
}

std::vector<std::string> SearchPage::infoCaptions() const
{
    std::vector<std::string> captions;
    for (const QAction* a : m_infoEntries) {
        const auto* sub = qobject_cast<const QMenu*>(a->parent());
        captions.push_back(
            toStd(withoutAmpersands((sub ? sub->title() : QString()) + QStringLiteral(" - ") + a->text())));
    }
    return captions;
}

void SearchPage::addCondition(TConditionKind kind, const std::string& code, const QString& caption)
{
    TSearchCondition c = NewCondition(kind, m_messages, code, TodayAsText(FormatSettings().ShortDateFormat));
    const QString shown = kind == ckFileInfo ? caption : toQ(ConditionCaption(c, m_messages));
    m_panel->addCondition(std::move(c), shown);
}

void SearchPage::deleteCondition()
{
    m_panel->deleteSelected();
    updateLinks();
}

void SearchPage::updateLinks()
{
    m_deleteLink->setEnabled(!m_panel->selectedItems().isEmpty());
}

void SearchPage::closeDateEditor()
{
    if (m_dateEditor->isVisible()) m_dateEditor->hide();
}

void SearchPage::dateEditorClosed()
{
    if (QTreeWidgetItem* row = m_dateEditor->row()) m_panel->setCurrentItem(ConditionPanel::categoryOf(row));
}

// --- the search ---

bool SearchPage::start()
{
    if (m_thread) return false;
    closeDateEditor();
    m_panel->commitPending();
    m_state = SearchState::Complete;
    m_failure.clear();
    m_bar->setValue(0);
    m_results.Clear();
    TSearchParams params;
    params.Masks = MasksOfFilenameField(toStd(m_w.FileName->text()));
    params.CombineWithOr = m_w.CombineWithOr->isChecked();
    params.Recurse = m_w.Recurse->isChecked();
    m_thread =
        std::make_unique<TSearchThread>(m_browse.Tree, lookInPath(), std::move(params), m_panel->conditions(),
                                        FormatSettings().ShortDateFormat, &m_gate);
    // The end comes on the worker: one queued call hands it to this thread.
    m_thread->OnFinished = [this](TSearchOutcome&& outcome) {
        auto shared = std::make_shared<TSearchOutcome>(std::move(outcome));
        QMetaObject::invokeMethod(
            this, [this, shared] { finish(std::move(*shared)); }, Qt::QueuedConnection);
    };
    m_start->setEnabled(false);
    m_stop->setEnabled(true);
    m_path->clear();
    showIndicator(true);
    m_thread->Start();
    m_poll.start();
    Q_EMIT searchStarted();
    return true;
}

void SearchPage::stop()
{
    if (!m_thread) return;
    m_state = SearchState::Aborted;
    m_thread->Stop();
}

void SearchPage::stopAndWait()
{
    if (!m_thread) return;
    stop();
    m_thread->Wait();
    // The end call is queued already; it is delivered now, so that the results the window shows
    // are those of this catalog before it changes.
    m_interrupting = true;
    QCoreApplication::sendPostedEvents(this, QEvent::MetaCall);
    m_interrupting = false;
}

void SearchPage::poll()
{
    if (!m_thread) return;
    const TSearchStatus status = m_thread->Progress();
    m_bar->setValue(status.Percent);
    const int width = std::max(0, m_path->width() - 20);
    m_path->setText(m_path->fontMetrics().elidedText(toQ(status.CurrentPath), Qt::ElideMiddle, width));
}

void SearchPage::finish(TSearchOutcome outcome)
{
    if (!m_thread) return;
    m_poll.stop();
    m_thread.reset(); // the worker has handed over its outcome; this only joins it
    if (outcome.End == TSearchEnd::Stopped) m_state = SearchState::Aborted;
    if (outcome.End == TSearchEnd::Failed && m_state != SearchState::Aborted) {
        m_state = SearchState::Failed;
        m_failure = outcome.FailureReason;
    }
    m_results = std::move(outcome.Results);
    m_start->setEnabled(true);
    m_stop->setEnabled(false);
    showIndicator(false);
    Q_EMIT searchEnded(m_interrupting);
}

void SearchPage::showIndicator(bool searching)
{
    m_w.Inactive->setVisible(!searching);
    m_busy->setVisible(searching);
}

void SearchPage::catalogReplaced(const std::vector<TPluginEntry>& plugins)
{
    stopAndWait();
    m_state = SearchState::Inactive;
    m_failure.clear();
    m_results.Clear();
    closeDateEditor();
    m_panel->clearConditions();
    resetLookIn();
    buildAddConditionMenu(plugins);
}

// --- "Look in" ---

void SearchPage::resetLookIn()
{
    m_w.LookIn->clear();
    m_w.LookIn->addItem(nodeIcon(niCatalog), rootCaption());
    m_w.LookIn->addItem(message("STR_COMBOEXBROWSE"));
    m_w.LookIn->setCurrentIndex(0);
    m_lookInPaths = {kDefaultLookInPath};
    m_lastScope = 0;
}

std::string SearchPage::lookInPath() const
{
    const int i = m_w.LookIn->currentIndex();
    return i >= 0 && std::size_t(i) < m_lookInPaths.size() ? m_lookInPaths[std::size_t(i)]
                                                           : std::string(kDefaultLookInPath);
}

void SearchPage::chooseScope(const TTreeNode* node)
{
    const int browse = m_w.LookIn->count() - 1;
    if (!node) {
        m_w.LookIn->setCurrentIndex(std::max(0, browse - 1));
        m_lastScope = m_w.LookIn->currentIndex();
        return;
    }
    const std::string path = TreePath(node);
    for (std::size_t i = 0; i < m_lookInPaths.size(); ++i)
        if (SameTextIgnoringCase(m_lookInPaths[i], path)) {
            m_w.LookIn->setCurrentIndex(int(i));
            m_lastScope = int(i);
            return;
        }
    m_lookInPaths.push_back(path);
    const QIcon icon = node->Data ? nodeIcon(NodeImage(*node->Data)) : nodeIcon(niCatalog);
    m_w.LookIn->insertItem(browse, icon, toQ(node->Text));
    m_w.LookIn->setCurrentIndex(browse);
    m_lastScope = browse;
}

void SearchPage::browseForScope()
{
    const TTreeNode* current = FindNodeByPath(lookInPath(), '\\', m_browse.Tree);
    CatalogTreeDialog dialog(m_browse, current ? current : m_browse.RootNode(), m_window);
    if (m_localize) m_localize(&dialog);
    if (dialog.exec() == QDialog::Accepted)
        chooseScope(dialog.selectedNode());
    else
        chooseScope(nullptr);
}

// --- stored queries ---

TStoredQuery SearchPage::currentQuery()
{
    m_panel->commitPending();
    TStoredQuery q;
    q.Filename = toStd(m_w.FileName->text());
    q.Path = lookInPath();
    q.Recurse = m_w.Recurse->isChecked();
    q.CombineWithOr = m_w.CombineWithOr->isChecked();
    q.Conditions = m_panel->conditions();
    return q;
}

Status SearchPage::saveQuery(const QString& name)
{
    const TStoredQuery query = currentQuery();
    TIniFile ini = ReadSettingsFile(m_settingsPath);
    if (Status saved = SaveQuery(ini, toStd(name), query); !saved) return saved;
    return ini.SaveToFile(m_settingsPath);
}

void SearchPage::saveQueryAsked()
{
    const QString title = withoutAmpersands(m_saveQuery->text()).remove(QStringLiteral("..."));
    const std::optional<QString> name =
        prompter().askName(m_window, title, message("STR_QUERYNAME"), QString());
    if (!name || name->isEmpty()) return;
    if (const Status saved = saveQuery(*name); !saved) prompter().showError(m_window, toQ(saved.message()));
}

void SearchPage::fillOptionsMenu()
{
    qDeleteAll(m_queryEntries);
    m_queryEntries.clear();
    for (const std::string& name : StoredQueryNames(ReadSettingsFile(m_settingsPath))) {
        auto* entry = new QAction(menuText(toQ(name)), m_optionsMenu);
        const QString query = toQ(name);
        connect(entry, &QAction::triggered, this, [this, query] { loadQuery(query); });
        m_optionsMenu->insertAction(m_saveQuery, entry);
        m_queryEntries.append(entry);
    }
    if (!m_queryEntries.isEmpty()) {
        auto* line = new QAction(m_optionsMenu);
        line->setSeparator(true);
        m_optionsMenu->insertAction(m_saveQuery, line);
        m_queryEntries.append(line);
    }
}

void SearchPage::loadQuery(const QString& name)
{
    const std::optional<TStoredQuery> q = LoadQuery(ReadSettingsFile(m_settingsPath), toStd(name),
                                                    TodayAsText(FormatSettings().ShortDateFormat));
    if (!q) return;
    closeDateEditor();
    m_panel->clearConditions();
    m_w.FileName->setText(toQ(q->Filename));
    bool known = false;
    for (std::size_t i = 0; i < m_lookInPaths.size() && !known; ++i)
        if (SameTextIgnoringCase(m_lookInPaths[i], q->Path)) {
            m_w.LookIn->setCurrentIndex(int(i));
            known = true;
        }
    if (!known)
        if (const TTreeNode* node = FindNodeByPath(q->Path, '\\', m_browse.Tree)) chooseScope(node);
    m_w.Recurse->setChecked(q->Recurse);
    m_w.CombineWithOr->setChecked(q->CombineWithOr);
    const std::vector<std::string> captions = infoCaptions();
    for (const TSearchCondition& c : q->Conditions)
        m_panel->addCondition(c, toQ(ConditionCaption(c, m_messages, &captions)));
}

void SearchPage::manageQueries()
{
    TemplatesDialog dialog(m_settingsPath, m_window);
    if (m_localize) m_localize(&dialog);
    dialog.exec();
}

void SearchPage::retranslate()
{
    const int browse = m_w.LookIn->count() - 1;
    if (browse >= 0) m_w.LookIn->setItemText(browse, message("STR_COMBOEXBROWSE"));
    m_panel->retranslate();
    if (m_localize) m_localize(m_dateEditor);
}

} // namespace dexorin::gui
