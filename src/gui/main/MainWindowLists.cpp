// The object lists' behaviour in the main window: header clicks, the selection commands on the
// visible list, Enter and double-click, and the navigation commands (Back, Forward, To The Root,
// Level Up) with the bookmark commands. The lists' mouse rules are ListMouse's.

#include "core/browse/CatalogTree.h"
#include "gui/main/ListMouse.h"
#include "gui/main/MainWindow.h"
#include "gui/models/CatalogTreeModel.h"
#include "gui/models/ObjectListModels.h"

#include <QHeaderView>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QTabWidget>
#include <QTreeView>
#include <unordered_set>

namespace dexorin::gui {

namespace {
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

void MainWindow::setupListSignals(QTreeView* list, ObjectListModel* model)
{
    QHeaderView* header = list->header();
    header->setSectionsMovable(false);
    header->setSectionsClickable(true);
    header->setSortIndicatorShown(true);
    header->setStretchLastSection(false);
    header->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(header, &QHeaderView::sectionClicked, model, &ObjectListModel::clickHeader);
    connect(header, &QHeaderView::sectionResized, model,
            [model](int section, int, int width) { model->setSectionWidth(section, width); });
    connect(model, &ObjectListModel::columnsChanged, this, [this, list, model] { showColumns(list, model); });
    new ListMouse(list);
    if (list == m_files) {
        connect(list, &QAbstractItemView::doubleClicked, this, &MainWindow::activateRow);
        new ContentsFilter(list, [this](const QModelIndex& row) { activateRow(row); });
    }
}

// The header shows the model's visible columns: their widths and the sort arrow.
void MainWindow::showColumns(QTreeView* list, const ObjectListModel* model)
{
    // Each width set here comes back through sectionResized and is stored again unchanged; the
    // view must hear of it to place its columns.
    QHeaderView* header = list->header();
    for (int section = 0; section < model->columnCount(); ++section)
        header->resizeSection(section, model->columnAt(section)->Width);
    const int sorted = model->sortSection();
    header->setSortIndicator(sorted, model->sortKey().Descending ? Qt::DescendingOrder : Qt::AscendingOrder);
    header->viewport()->update();
}

bool MainWindow::runListCommand(QAction* action, int)
{
    auto& a = m_act;
    if (action == a.ToTheRoot) {
        selectNode(m_browse.RootNode());
    } else if (action == a.LevelUp) {
        const TLevelUpTarget up = LevelUp(selectedNode());
        if (!up.Select) return true;
        selectNode(up.Select);
        focusContentsRow(up.Focus);
    } else if (action == a.Back) {
        goToNode(m_history.GoBack());
    } else if (action == a.Forward) {
        goToNode(m_history.GoForward());
    } else if (action == a.SelectAll) {
        selectAllRows();
    } else if (action == a.SelectNone) {
        selectNoRows();
    } else if (action == a.InvertSelection) {
        invertSelection();
    } else if (action == a.AddBookmark) {
        addBookmark(focusedList());
    } else if (action == a.BookmarksRename) {
        renameBookmark();
    } else if (action == a.BookmarksRemove) {
        removeBookmark();
    } else {
        return false;
    }
    return true;
}

// The selection commands act on the list of the visible right-hand page.
QTreeView* MainWindow::visibleList() const
{
    return m_listPages->currentIndex() == 1 ? m_results : m_files;
}

void MainWindow::selectAllRows()
{
    QTreeView* list = visibleList();
    const QModelIndex current = list->currentIndex();
    list->selectAll();
    if (current.isValid()) list->selectionModel()->setCurrentIndex(current, QItemSelectionModel::NoUpdate);
}

// One row stays selected: the current one.
void MainWindow::selectNoRows()
{
    QTreeView* list = visibleList();
    const QModelIndex current = list->currentIndex();
    list->selectionModel()->clearSelection();
    if (current.isValid())
        list->selectionModel()->setCurrentIndex(current,
                                                QItemSelectionModel::Select | QItemSelectionModel::Rows);
}

void MainWindow::invertSelection()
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
void MainWindow::activateRow(const QModelIndex& row)
{
    const PFileObject o = m_contentsModel->objectAt(row.row());
    if (!o) return;
    if (o->Kind != okFile) {
        if (TTreeNode* child = ChildNodeOf(selectedNode(), o)) selectNode(child);
        return;
    }
    switch (m_options.FileList.DBClickAction) {
    case 0:
        runCommand(m_act.Execute, acContents);
        break;
    case 1:
        runCommand(m_act.OpeninExplorer, acContents);
        break;
    case 2:
        runCommand(m_act.Properties, acContents);
        break;
    default:
        break;
    }
}

void MainWindow::relistContents()
{
    keepSelection(m_files, [this] { m_contentsModel->refresh(); });
    showListing();
}

void MainWindow::keepSelection(QTreeView* list, const std::function<void()>& change)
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

// Makes object's row the only selected and the current row of the contents list, and gives the
// list the focus (Level Up highlights the container just left).
void MainWindow::focusContentsRow(const TFileObject* object)
{
    const int row = m_contentsModel->rowOf(object);
    if (row < 0) return;
    m_files->selectionModel()->setCurrentIndex(
        m_contentsModel->index(row, 0), QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    m_files->scrollTo(m_files->currentIndex());
    if (m_files->isEnabled()) m_files->setFocus();
}

} // namespace dexorin::gui
