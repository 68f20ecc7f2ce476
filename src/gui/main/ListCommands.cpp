// The navigation commands, the selection commands on the visible list, the history menus and the
// activation of contents rows.

#include "gui/main/ListCommands.h"

#include "core/browse/CatalogTree.h"
#include "gui/QtText.h"
#include "gui/main/Command.h"
#include "gui/main/ListMouse.h"
#include "gui/main/WindowContext.h"
#include "gui/models/ObjectListModels.h"

#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QMainWindow>
#include <QMenu>
#include <QTabWidget>
#include <QTreeView>

namespace dexorin::gui {

namespace {
QKeySequence keypad(Qt::Key key)
{
    return QKeySequence(QKeyCombination(Qt::ControlModifier | Qt::KeypadModifier, key));
}

// Enter on the contents list acts as a double-click on its current row (Alt+Enter, Properties,
// and the other shortcuts pass).
class ContentsFilter : public QObject {
public:
    ContentsFilter(QTreeView* list, std::function<void(const QModelIndex&)> activate)
        : QObject(list), m_list(list), m_activate(std::move(activate))
    {
        list->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == m_list && event->type() == QEvent::KeyPress) {
            const auto* key = static_cast<QKeyEvent*>(event);
            const bool enter = key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
            if (enter && (key->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier) {
                if (m_list->currentIndex().isValid()) m_activate(m_list->currentIndex());
                return true;
            }
        }
        return QObject::eventFilter(watched, event);
    }

private:
    QTreeView* m_list;
    std::function<void(const QModelIndex&)> m_activate;
};
} // namespace

ListCommands::ListCommands(WindowContext& context, Command* execute, Command* explore, Command* properties)
    : m_ctx(context), m_execute(execute), m_explore(explore), m_properties(properties)
{
    QWidget* w = m_ctx.Window;
    auto& a = m_act;
    a.ToTheRoot = new Command("actToTheRoot", "To The &Root", "To The Root|Go to the root of the catalog",
                              QKeySequence(Qt::CTRL | Qt::Key_Space), "go-top", w);
    a.LevelUp = new Command("actLevelUp", "Level &Up", "Level Up|Go one level up",
                            QKeySequence(Qt::CTRL | Qt::Key_Left), "go-up", w);
    a.Back = new Command("actBack", "Back", "Back|Go to the previous location",
                         QKeySequence(Qt::ALT | Qt::Key_Left), "go-previous", w);
    a.Forward = new Command("actForward", "Forward", "Forward|Go to the next location",
                            QKeySequence(Qt::ALT | Qt::Key_Right), "go-next", w);
    a.SelectAll =
        new Command("actSelectAll", "Select All", "Select All|Set all objects states in selected mode",
                    keypad(Qt::Key_Plus), "edit-select-all", w);
    a.SelectNone =
        new Command("actSelectNone", "Select None", "Select None|Set all objects state in unselected mode",
                    keypad(Qt::Key_Minus), nullptr, w);
    a.InvertSelection = new Command("actInvertSelection", "Invert Selection",
                                    "Invert Selection|Mark unselected objects, unselect marked objects",
                                    keypad(Qt::Key_Asterisk), nullptr, w);
    // File managers' keys beside the program's own: Backspace and Alt+Up go up, Ctrl+A selects all.
    a.LevelUp->setShortcuts({QKeySequence(Qt::CTRL | Qt::Key_Left), QKeySequence(Qt::Key_Backspace),
                             QKeySequence(Qt::ALT | Qt::Key_Up)});
    a.SelectAll->setShortcuts({keypad(Qt::Key_Plus), QKeySequence(Qt::CTRL | Qt::Key_A)});
    connect(a.ToTheRoot, &Command::requested, this, &ListCommands::toTheRoot);
    connect(a.LevelUp, &Command::requested, this, &ListCommands::levelUp);
    connect(a.Back, &Command::requested, this, &ListCommands::back);
    connect(a.Forward, &Command::requested, this, &ListCommands::forward);
    connect(a.SelectAll, &Command::requested, this, &ListCommands::selectAllRows);
    connect(a.SelectNone, &Command::requested, this, &ListCommands::selectNoRows);
    connect(a.InvertSelection, &Command::requested, this, &ListCommands::invertSelection);
    for (const bool back : {true, false}) {
        auto* history = new QMenu(w);
        connect(history, &QMenu::aboutToShow, this,
                [this, history, back] { fillHistoryMenu(history, back); });
        (back ? a.Back : a.Forward)->setMenu(history);
    }
    connect(&m_ctx, &WindowContext::statesChanged, this, &ListCommands::applyStates);
}

void ListCommands::applyStates(const TCommandStates& s)
{
    auto& a = m_act;
    a.ToTheRoot->setEnabled(s.ToTheRoot);
    a.LevelUp->setEnabled(s.LevelUp);
    for (QAction* select : {a.SelectAll, a.SelectNone, a.InvertSelection})
        select->setEnabled(s.SelectAll);
    a.Back->setEnabled(s.Back);
    a.Forward->setEnabled(s.Forward);
}

void ListCommands::setupList(QTreeView* list)
{
    new ListMouse(list);
    if (list == m_ctx.Views.Files) {
        connect(list, &QAbstractItemView::doubleClicked, this, &ListCommands::activateRow);
        new ContentsFilter(list, [this](const QModelIndex& row) { activateRow(row); });
    }
}

void ListCommands::toTheRoot()
{
    m_ctx.selectNode(m_ctx.Browse.RootNode());
}

void ListCommands::levelUp()
{
    const TLevelUpTarget up = LevelUp(m_ctx.selectedNode());
    if (!up.Select) return;
    m_ctx.selectNode(up.Select);
    focusContentsRow(up.Focus);
}

void ListCommands::back()
{
    goToNode(m_ctx.History.GoBack());
}

void ListCommands::forward()
{
    goToNode(m_ctx.History.GoForward());
}

// The selection commands act on the list of the visible right-hand page.
QTreeView* ListCommands::visibleList() const
{
    return m_ctx.Views.ListPages->currentIndex() == 1 ? m_ctx.Views.Results : m_ctx.Views.Files;
}

void ListCommands::selectAllRows()
{
    QTreeView* list = visibleList();
    const QModelIndex current = list->currentIndex();
    list->selectAll();
    if (current.isValid()) list->selectionModel()->setCurrentIndex(current, QItemSelectionModel::NoUpdate);
}

// One row stays selected: the current one.
void ListCommands::selectNoRows()
{
    QTreeView* list = visibleList();
    const QModelIndex current = list->currentIndex();
    list->selectionModel()->clearSelection();
    if (current.isValid())
        list->selectionModel()->setCurrentIndex(current,
                                                QItemSelectionModel::Select | QItemSelectionModel::Rows);
}

void ListCommands::invertSelection()
{
    QTreeView* list = visibleList();
    const QAbstractItemModel* model = list->model();
    const int rows = model->rowCount();
    if (rows == 0) return;
    const QItemSelection all(model->index(0, 0), model->index(rows - 1, model->columnCount() - 1));
    list->selectionModel()->select(all, QItemSelectionModel::Toggle | QItemSelectionModel::Rows);
}

// Double-click or Enter on a contents row: a container opens in the tree; a file does what the
// list's double-click option says (open it, show it in the file manager, or its properties).
void ListCommands::activateRow(const QModelIndex& row)
{
    const PFileObject o = m_ctx.Views.Contents->objectAt(row.row());
    if (!o) return;
    if (o->Kind != okFile) {
        if (TTreeNode* child = ChildNodeOf(m_ctx.selectedNode(), o)) m_ctx.selectNode(child);
        return;
    }
    switch (m_ctx.Options.FileList.DBClickAction) {
    case 0:
        m_execute->run(CommandPlace::Contents);
        break;
    case 1:
        m_explore->run(CommandPlace::Contents);
        break;
    case 2:
        m_properties->run(CommandPlace::Contents);
        break;
    default:
        break;
    }
}

// Makes object's row the only selected and the current row of the contents list, and gives the
// list the focus (Level Up highlights the container just left).
void ListCommands::focusContentsRow(const TFileObject* object)
{
    QTreeView* files = m_ctx.Views.Files;
    const int row = m_ctx.Views.Contents->rowOf(object);
    if (row < 0) return;
    files->selectionModel()->setCurrentIndex(m_ctx.Views.Contents->index(row, 0),
                                             QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    files->scrollTo(files->currentIndex());
    if (files->isEnabled()) files->setFocus();
}

// Entries are chosen by position, so two paths that differ only in case stay apart; an "&" in a
// path is doubled so that it shows as itself instead of marking a shortcut.
void ListCommands::fillHistoryMenu(QMenu* menu, bool back)
{
    THistory& history = m_ctx.History;
    menu->clear();
    const std::vector<THistoryMenuEntry> entries = back ? history.BackMenu() : history.ForwardMenu();
    if (history.Entries().empty()) return;
    for (const THistoryMenuEntry& e : entries) {
        const std::size_t position = e.Position;
        QString caption = toQ(e.Caption);
        caption.replace(QLatin1Char('&'), QStringLiteral("&&"));
        menu->addAction(caption, this, [this, position] { goToNode(m_ctx.History.EntryAt(position)); });
    }
    menu->addSeparator();
    menu->addAction(toQ(m_ctx.Messages.Message("STR_CLEARHISTORY")), this, [this] {
        m_ctx.History.Clear();
        if (TTreeNode* node = m_ctx.selectedNode()) m_ctx.History.Record(TreePath(node));
        m_ctx.scheduleCommandStates();
    });
}

// Selects the node at a tree path when it is still found; the selection records the path in the
// history again and lists the node with its first row selected.
void ListCommands::goToNode(const std::optional<std::string>& path)
{
    if (!path) return;
    if (TTreeNode* node = FindNodeByPath(*path, '\\', m_ctx.Browse.Tree)) m_ctx.selectNode(node);
}

} // namespace dexorin::gui
