// Editing the catalog by hand from the window: Add Group, Rename, Remove, Properties, and moving
// objects by drag and drop in the tree and the contents list. What each does to the catalog is
// the core's (browse/Editing.h); the window asks, calls and shows the result.
//
// Drags carry kRowsMimeType with the word of the view they started from ("tree" or "contents");
// whoever receives the drop reads what is dragged from that view's current selection in the same
// window.

#include "core/browse/CatalogTree.h"
#include "core/browse/Editing.h"
#include "core/document/Properties.h"
#include "gui/Prompter.h"
#include "gui/QtText.h"
#include "gui/dialogs/PropertiesDialog.h"
#include "gui/main/MainWindow.h"
#include "gui/models/CatalogTreeModel.h"
#include "gui/models/ObjectListModels.h"
#include "gui/platform/Icons.h"

#include <QApplication>
#include <QDrag>
#include <QDragMoveEvent>
#include <QItemSelectionModel>
#include <QMimeData>
#include <QMimeDatabase>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QTabWidget>
#include <QTreeView>

namespace dexorin::gui {

namespace {
constexpr char kRowsMimeType[] = "application/x-dexorin-rows";
constexpr char kFromTree[] = "tree";
constexpr char kFromContents[] = "contents";
} // namespace

// Starts drags from one view and takes drops on it. Installed on the view's viewport, so it sees
// the mouse before the view does.
class MainWindow::DragDrop : public QObject {
public:
    DragDrop(MainWindow* window, QTreeView* view, const char* word)
        : QObject(view), w(window), m_view(view), m_word(word)
    {
        // The view keeps a multiple selection when a selected row is pressed, so it can be dragged,
        // and selects a row that was not selected on the press itself, so that row is dragged;
        // the drag itself is started here, never by the view.
        view->setDragEnabled(true);
        view->viewport()->setAcceptDrops(true);
        view->viewport()->installEventFilter(this);
    }

    bool eventFilter(QObject*, QEvent* event) override
    {
        switch (event->type()) {
        case QEvent::MouseButtonPress:
            pressed(static_cast<QMouseEvent*>(event));
            return false;
        case QEvent::MouseMove:
            return moved(static_cast<QMouseEvent*>(event));
        case QEvent::MouseButtonRelease:
            m_armed = false;
            return false;
        case QEvent::DragEnter:
        case QEvent::DragMove: {
            auto* drag = static_cast<QDragMoveEvent*>(event);
            if (!drag->mimeData()->hasFormat(QLatin1String(kRowsMimeType))) return false;
            if (accepts(drag))
                drag->acceptProposedAction();
            else
                drag->ignore();
            return true;
        }
        case QEvent::Drop: {
            auto* drop = static_cast<QDropEvent*>(event);
            if (!drop->mimeData()->hasFormat(QLatin1String(kRowsMimeType))) return false;
            if (accepts(drop)) {
                drop->acceptProposedAction();
                w->applyChange(perform(drop));
            } else {
                drop->ignore();
            }
            return true;
        }
        default:
            return false;
        }
    }

private:
    [[nodiscard]] bool fromTree() const { return m_word == kFromTree; }

    void pressed(const QMouseEvent* event)
    {
        m_pressAt = event->position().toPoint();
        const QModelIndex at = m_view->indexAt(m_pressAt);
        m_armed = event->button() == Qt::LeftButton && at.isValid();
    }

    bool moved(const QMouseEvent* event)
    {
        if (!m_armed || !(event->buttons() & Qt::LeftButton)) return false;
        if ((event->position().toPoint() - m_pressAt).manhattanLength() < QApplication::startDragDistance())
            return false;
        m_armed = false;
        // Also in read-only mode: the tree and the contents list then refuse the drop (accepts),
        // while the bookmark page still takes it.
        auto* mime = new QMimeData;
        mime->setData(QLatin1String(kRowsMimeType), QByteArray(m_word));
        auto* drag = new QDrag(m_view);
        drag->setMimeData(mime);
        drag->exec(Qt::MoveAction);
        return true;
    }

    // What the drop's source view has selected in this window.
    [[nodiscard]] TDragSource source(const QDropEvent* event) const
    {
        const QByteArray word = event->mimeData()->data(QLatin1String(kRowsMimeType));
        TDragSource s;
        if (word == kFromTree) {
            s.FromTree = true;
            s.Node = w->selectedNode();
        } else if (word == kFromContents) {
            const TBrowseSelection selection = w->editingSelection();
            s.ListedNode = selection.Node;
            s.Rows = selection.SelectedItems;
            s.FocusedRow = selection.FocusedItem;
        }
        return s;
    }

    [[nodiscard]] bool accepts(const QDropEvent* event) const
    {
        if (w->m_readOnly) return false;
        const TDragSource s = source(event);
        const QModelIndex at = m_view->indexAt(event->position().toPoint());
        if (fromTree()) return AcceptDropOnNode(s, CatalogTreeModel::nodeAt(at));
        return at.isValid() && AcceptDropOnRow(s, w->m_contentsModel->objectAt(at.row()));
    }

    [[nodiscard]] TBrowseChange perform(const QDropEvent* event) const
    {
        const TCatalogGate::TEditLock edit = w->lockForEdit();
        const TDragSource s = source(event);
        const QModelIndex at = m_view->indexAt(event->position().toPoint());
        if (fromTree()) return DropOnNode(w->m_browse, s, CatalogTreeModel::nodeAt(at));
        return DropOnRow(w->m_browse, s, w->m_contentsModel->objectAt(at.row()));
    }

    MainWindow* w;
    QTreeView* m_view;
    QByteArray m_word;
    QPoint m_pressAt;
    bool m_armed = false;
};

void MainWindow::setupDragAndDrop()
{
    new DragDrop(this, m_tree, kFromTree);
    new DragDrop(this, m_files, kFromContents);
}

TBrowseSelection MainWindow::editingSelection() const
{
    TBrowseSelection s;
    s.Focus = focusedList();
    s.Node = selectedNode();
    s.FocusedItem = m_contentsModel->objectAt(m_files->currentIndex().row());
    QModelIndexList rows = m_files->selectionModel()->selectedRows();
    std::sort(rows.begin(), rows.end(),
              [](const QModelIndex& a, const QModelIndex& b) { return a.row() < b.row(); });
    for (const QModelIndex& row : rows)
        if (PFileObject o = m_contentsModel->objectAt(row.row())) s.SelectedItems.push_back(o);
    s.FocusedResult = m_results->currentIndex().isValid() ? m_results->currentIndex().row() : -1;
    for (const QModelIndex& row : m_results->selectionModel()->selectedRows())
        s.SelectedResults.push_back(std::size_t(row.row()));
    return s;
}

// The name dialog, with the caption's name preselected without its extension when the option
// says so. Offsets are counted in bytes by the core and in characters by the field.
std::optional<std::string> MainWindow::askNewName(const std::string& initial)
{
    const TTextRange range = NameSelection(initial, m_options.SelectNameOnly);
    const auto characters = [&](std::size_t from, std::size_t count) {
        return int(toQ(std::string_view(initial).substr(from, count)).size());
    };
    QString text = toQ(initial);
    if (!prompter().askName(this, QString(), text, false,
                            {characters(0, range.Start), characters(range.Start, range.Length)}))
        return std::nullopt;
    return toStd(text);
}

void MainWindow::applyChange(const TBrowseChange& change)
{
    if (change.Select) selectNode(change.Select);
    if (change.ListChanged || change.TreeChanged) {
        m_contentsModel->refresh();
        showListing();
    }
    if (change.Focus) {
        for (int row = 0; row < m_contentsModel->rowCount(); ++row) // O(rows)
            if (m_contentsModel->objectAt(row) == change.Focus) {
                m_files->selectionModel()->setCurrentIndex(m_contentsModel->index(row, 0),
                                                           QItemSelectionModel::ClearAndSelect |
                                                               QItemSelectionModel::Rows);
                break;
            }
    }
    // Comments and captions show in every view, also where no row came or went.
    m_tree->viewport()->update();
    m_files->viewport()->update();
    m_results->viewport()->update();
    scheduleCommandStates();
}

bool MainWindow::runEditingCommand(QAction* action, int context)
{
    auto& a = m_act;
    const bool editing = action == a.AddGroup || action == a.Rename || action == a.Remove;
    if (!editing) {
        if (action != a.Properties) return false;
        showProperties(context);
        return true;
    }
    // Read-only mode withholds every change, whatever entry asked for it.
    if (m_readOnly) return true;
    const auto ask = [this](std::string_view initial) { return askNewName(std::string(initial)); };
    if (action == a.AddGroup) {
        m_leftPages->setCurrentIndex(0);
        applyChange(AddGroup(m_browse, TargetNode(editingSelection()), ask));
    } else if (action == a.Rename) {
        applyChange(RenameObject(m_browse, TActionContext(context), editingSelection(),
                                 m_resultsModel->results(), ask));
    } else {
        TSearchResults results = m_resultsModel->results();
        const TBrowseChange change =
            RemoveObjects(m_browse, TActionContext(context), editingSelection(), results, [this] {
                return prompter().askYesNo(this, toQ(m_messages.Message("STR_CONFIRMDELETION")));
            });
        if (change.ResultsChanged) m_resultsModel->setResults(std::move(results));
        applyChange(change);
    }
    return true;
}

namespace {
// The desktop's name for a file's type, by its name.
std::string fileTypeName(std::string_view name)
{
    static const QMimeDatabase types;
    const QMimeType type = types.mimeTypeForFile(toQ(name), QMimeDatabase::MatchExtension);
    return type.isDefault() ? std::string() : toStd(type.comment());
}

QIcon propertiesIcon(const TPropertiesSubject& s)
{
    if (!s.Object) return actionIcon("edit-select-all");
    if (s.Object->IsContainer() && s.Object->Kind != okArchive) return nodeIcon(NodeImage(*s.Object));
    return fileTypeIcon(toQ(s.Object->Name()), fileIcon());
}
} // namespace

void MainWindow::showProperties(int context)
{
    const TPropertiesSubject subject =
        PropertiesSubject(m_browse, TActionContext(context), editingSelection(), m_resultsModel->results());
    if (!subject.Object && subject.Objects.empty()) return;
    const TPropertiesView view = DescribeProperties(subject, m_messages, m_readOnly, fileTypeName);
    PropertiesDialog dialog(view, propertiesIcon(subject), this);
    if (dialog.exec() != QDialog::Accepted) return;
    applyChange(ApplyProperties(m_browse, subject, view, dialog.edit()));
    // The comments panel shows the comment of the contents list's focused row, else the selected
    // node's.
    const PFileObject row =
        context == acContents ? m_contentsModel->objectAt(m_files->currentIndex().row()) : nullptr;
    const TTreeNode* node = selectedNode();
    const TFileObject* shown = row ? row : node ? node->Data : nullptr;
    m_comments->setPlainText(shown ? toQ(shown->Comment()) : QString());
}

} // namespace dexorin::gui
