// What the parts of the main window share, and what every part does with it: the selection in
// the tree and what follows it, the listing and the status panel, the search's stop before an
// edit, the enabled states and the settings written back.

#include "gui/main/WindowContext.h"

#include "core/browse/CatalogTree.h"
#include "core/browse/FocusedCommands.h"
#include "core/browse/list/ListSummary.h"
#include "core/settings/IniFile.h"
#include "core/settings/SettingsFile.h"
#include "core/util/Format.h"
#include "core/util/Text.h"
#include "gui/QtText.h"
#include "gui/dialogs/DialogSetup.h"
#include "gui/main/AddressLabel.h"
#include "gui/main/ColumnMenus.h"
#include "gui/main/CommentPanel.h"
#include "gui/models/CatalogTreeModel.h"
#include "gui/models/ObjectListModels.h"
#include "gui/platform/Sounds.h"
#include "gui/search/SearchPage.h"

#include <QItemSelectionModel>
#include <QLabel>
#include <QListView>
#include <QMainWindow>
#include <QPlainTextEdit>
#include <QTabWidget>
#include <QTreeView>
#include <unordered_set>

namespace dexorin::gui {

WindowContext::WindowContext(StartOptions start, QMainWindow* window)
    : Start(std::move(start)), Window(window)
{
    m_stateTimer.setSingleShot(true);
    m_stateTimer.setInterval(0);
    connect(&m_stateTimer, &QTimer::timeout, this, &WindowContext::updateCommandStates);
}

TTreeNode* WindowContext::selectedNode() const
{
    return CatalogTreeModel::nodeAt(Views.Tree->currentIndex());
}

void WindowContext::selectNode(const TTreeNode* node)
{
    const QModelIndex index = Views.TreeModel->indexOf(node);
    if (index.isValid()) Views.Tree->scrollTo(index);
    Views.Tree->setCurrentIndex(index);
    if (!index.isValid()) treeSelectionChanged();
}

// In this order: the listing, the address, the comment, the summary, the history.
void WindowContext::treeSelectionChanged()
{
    const TTreeNode* node = selectedNode();
    Views.Contents->setContainer(node ? node->Data : nullptr);
    if (Views.Contents->rowCount() > 0)
        Views.Files->selectionModel()->setCurrentIndex(
            Views.Contents->index(0, 0), QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    Views.Address->setText(QStringLiteral("  ") + toQ(TreePath(node)));
    showComment(node ? node->Data : nullptr);
    showListing();
    if (node) History.Record(TreePath(node));
    scheduleCommandStates();
}

void WindowContext::showComment(PFileObject shown)
{
    CommentEditor->show(shown, !ReadOnly);
}

void WindowContext::storeComment(PFileObject object, const std::string& comment)
{
    // A running search may read comments: it stops before the text changes.
    const TCatalogGate::TEditLock edit = lockForEdit();
    object->SetComment(comment);
    TBrowseChange change;
    change.MarkModified(Catalog);
    // Comments show in every view (the Comments column, the hints).
    Views.Tree->viewport()->update();
    Views.Files->viewport()->update();
    Views.Results->viewport()->update();
    updateCommandStates();
}

TFocus WindowContext::focusedList() const
{
    // The window's own focus child: it stays while a menu is open or another window is active,
    // and the commands act on it when the user comes back.
    const QWidget* focus = Window->focusWidget();
    if (focus == Views.Tree) return TFocus::Tree;
    if (focus == Views.Files) return TFocus::Contents;
    if (focus == Views.Results) return TFocus::Results;
    return TFocus::None;
}

void WindowContext::catalogChanged()
{
    TTreeNode* selected = selectedNode();
    // The tree model has followed the tree's changes; the nodes' looks (icons, colours) may have
    // changed with their objects' fields, so the visible rows are drawn again.
    Views.Tree->viewport()->update();
    // The same node stays selected: its contents are listed again, rows that remain keep their
    // selection. Another node lists itself when selected.
    if (selected && selected->Data == Views.Contents->container()) relistContents();
    selectNode(selected ? selected : Browse.RootNode());
    Views.ResultsList->setResults(Views.ResultsList->results());
    scheduleCommandStates();
}

void WindowContext::relistContents()
{
    keepSelection(Views.Files, [this] { Views.Contents->refresh(); });
    showListing();
}

void WindowContext::showListing()
{
    if (Views.ListPages->currentIndex() == 1) {
        showSearchStatus();
        return;
    }
    Views.StatusSummary->setTextFormat(Qt::PlainText);
    const PFileObject container = Views.Contents->container();
    if (!container) {
        Views.StatusSummary->clear();
        return;
    }
    double total = 0;
    for (const PFileObject o : *container->Children)
        total += double(o->Size);
    Views.StatusSummary->setText(
        toQ(ListedObjectsText(std::int64_t(container->ChildCount()), total, Messages)));
}

QString WindowContext::searchStatusText(bool* offerSubfolders) const
{
    const std::string count = FormatThousands(std::int64_t(Views.ResultsList->rowCount()));
    // Nothing found while subfolders were left out: say where the files may be.
    const bool offer = Search->state() == SearchState::Complete && Views.ResultsList->rowCount() == 0 &&
                       Search->skippedSubfolders();
    if (offerSubfolders) *offerSubfolders = offer;
    if (offer) return toQ(MessageOrBuiltIn(Messages, "STR_SEARCHSUBFOLDERS"));
    QString text;
    switch (Search->state()) {
    case SearchState::Inactive:
        text = toQ(Messages.Message("STR_SEARCHINACTIVE"));
        break;
    case SearchState::Aborted:
        text = toQ(FillPlaceholders(Messages.Message("STR_SEARCHABORTED"), {count}));
        break;
    case SearchState::Complete:
        text = toQ(FillPlaceholders(Messages.Message("STR_SEARCHCOMPLETE"), {count}));
        break;
    case SearchState::Failed:
        text = toQ(FillPlaceholders(Messages.Message("STR_SEARCHFAILED"), {count, Search->failureReason()}));
        break;
    }
    return text;
}

void WindowContext::showSearchStatus()
{
    bool offer = false;
    const QString text = searchStatusText(&offer);
    Views.StatusSummary->setTextFormat(offer ? Qt::RichText : Qt::PlainText);
    Views.StatusSummary->setText(
        offer ? QStringLiteral("<a href=\"subfolders\">%1</a>").arg(text.toHtmlEscaped()) : text);
    Views.StatusSummary->setToolTip(Search->state() == SearchState::Failed ? text : QString());
}

void WindowContext::stopSearch()
{
    Search->stopAndWait();
}

TCatalogGate::TEditLock WindowContext::lockForEdit()
{
    Search->stopAndWait();
    return Gate.LockForEdit();
}

void WindowContext::scheduleCommandStates()
{
    if (!m_stateTimer.isActive()) m_stateTimer.start();
}

TCommandInput WindowContext::commandInput() const
{
    TCommandInput in;
    in.Node = selectedNode();
    in.Focus = focusedList();
    in.ContentsCount = std::size_t(Views.Contents->rowCount());
    in.FocusedItem = Views.Contents->objectAt(Views.Files->currentIndex().row());
    // Selected rows in list order (selectedRows gives them in the order they were selected).
    QModelIndexList rows = Views.Files->selectionModel()->selectedRows();
    std::sort(rows.begin(), rows.end(),
              [](const QModelIndex& a, const QModelIndex& b) { return a.row() < b.row(); });
    for (const QModelIndex& row : rows)
        in.SelectedItems.push_back(Views.Contents->objectAt(row.row()));
    in.ResultsCount = std::size_t(Views.ResultsList->rowCount());
    in.ResultFocused = Views.Results->currentIndex().isValid();
    in.ResultsPageShown = Views.ListPages->currentIndex() == 1;
    in.Modified = Catalog.Modified;
    in.ReadOnly = ReadOnly;
    in.HistoryIndex = History.Index();
    in.HistoryCount = History.Entries().size();
    in.BookmarkSelected = Views.Bookmarks->selectionModel()->hasSelection();
    return in;
}

// The window describes what is selected and focused, the core's rules decide, and each part
// shows the result on its commands.
void WindowContext::updateCommandStates()
{
    m_stateTimer.stop();
    const TCommandInput in = commandInput();
    TCommandStates states = IdleUpdate(in, States);
    AimAtFocusedResults(states, in.Focus);
    // Hits of a library search stand for objects of other catalogs: they are not edited here.
    if (Views.ResultsList->fromLibrary()) {
        states.ResultsButtons = {false, false, false};
        if (in.Focus == TFocus::Results) states.Rename = states.Remove = false;
    }
    Q_EMIT statesChanged(states);
    States = states;
    Q_EMIT commandStatesUpdated();
}

void WindowContext::playSound(std::string_view name) const
{
    playCompletionSound(Options, name);
}

QString WindowContext::messageText(const char* key, std::string_view caption) const
{
    QString text = toQ(Messages.Message(key));
    text.replace(QLatin1String("\n\r"), QLatin1String("\n"))
        .replace(QLatin1String("\r\n"), QLatin1String("\n"))
        .replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return withValue(text, toQ(caption), TPlaceholders::Strings);
}

TWindowLayout WindowContext::currentLayout() const
{
    TWindowLayout layout;
    const bool normal = !(Window->isMaximized() || Window->isMinimized());
    const QRect bounds = normal ? QRect(Window->pos(), Window->size()) : Window->normalGeometry();
    layout.Left = bounds.x();
    layout.Top = bounds.y();
    layout.Width = bounds.width();
    layout.Height = bounds.height();
    layout.State = Window->isMinimized() ? 1 : Window->isMaximized() ? 2 : 0;
    layout.InfoHeight = Views.InfoPages->isVisible() ? Views.InfoPages->height() : InfoHeight;
    return layout;
}

void WindowContext::saveSettings()
{
    const TWindowLayout layout = currentLayout();
    (void)UpdateSettingsFile(Start.SettingsPath, [&](TIniFile& ini) {
        Recent.Save(ini);
        SaveProgramOptions(ini, Options, Catalog.FileName, layout);
        writeColumnLayouts(*Views.Contents, *Views.ResultsList, ini);
    });
}

void keepSelection(QTreeView* list, const std::function<void()>& change)
{
    auto* model = static_cast<ObjectListModel*>(list->model());
    QItemSelectionModel* selection = list->selectionModel();
    std::unordered_set<const TFileObject*> selected;
    for (const QModelIndex& row : selection->selectedRows())
        selected.insert(model->objectAt(row.row()));
    const TFileObject* current = model->objectAt(list->currentIndex().row());
    change();
    // One range per run of selected rows.
    QItemSelection rows;
    int currentRow = 0, runStart = -1;
    const int count = model->rowCount();
    for (int row = 0; row <= count; ++row) {
        const TFileObject* o = row < count ? model->objectAt(row) : nullptr;
        if (o && o == current) currentRow = row;
        const bool in = o && selected.count(o);
        if (in && runStart < 0) runStart = row;
        if (!in && runStart >= 0) {
            rows.select(model->index(runStart, 0), model->index(row - 1, 0));
            runStart = -1;
        }
    }
    if (count > 0 && model->columnCount() > 0)
        selection->setCurrentIndex(model->index(currentRow, 0), QItemSelectionModel::NoUpdate);
    selection->select(rows, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
}

} // namespace dexorin::gui
