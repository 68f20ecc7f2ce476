/*
 * Exposes the core's node tree as a one-column Qt item model whose index pointers are the nodes
 * themselves. It observes the browse model and turns each about-to/done notification pair into the
 * matching begin/end call. The core must therefore send the two halves of each change in pairs.
 * Each node supplies its text, its look's image and bold state, and a colour chosen by object kind
 * when colours are enabled.
 */
#include "gui/models/CatalogTreeModel.h"

#include "core/browse/BrowseModel.h"
#include "core/browse/CatalogTree.h"
#include "core/catalog/TreeNode.h"
#include "gui/QtText.h"
#include "gui/models/StoredColor.h"
#include "gui/platform/Icons.h"

#include <QApplication>
#include <QPalette>

namespace dexorin::gui {

namespace {
std::int32_t kindColor(const TColorOptions& colors, TObjectKind kind)
{
    // Kinds other than the five listed take the File colour.
    switch (kind) {
    case okCatalog:
        return colors.Catalog;
    case okGroup:
        return colors.Group;
    case okDisk:
        return colors.Disk;
    case okFolder:
        return colors.Folder;
    case okArchive:
        return colors.Archive;
    default:
        return colors.File;
    }
}
} // namespace

CatalogTreeModel::CatalogTreeModel(QObject* parent) : QAbstractItemModel(parent) {}

CatalogTreeModel::~CatalogTreeModel()
{
    // Unsubscribing stops the browse model from notifying this model after it is destroyed.
    if (m_browse) m_browse->Observers.Unsubscribe(this);
}

void CatalogTreeModel::setBrowseModel(TBrowseModel* browse)
{
    // The observer switch happens inside one reset, so views never query the old tree through the
    // new pointers.
    beginResetModel();
    if (m_browse) m_browse->Observers.Unsubscribe(this);
    m_browse = browse;
    m_tree = browse ? &browse->Tree : nullptr;
    if (m_browse) m_browse->Observers.Subscribe(this);
    endResetModel();
}

void CatalogTreeModel::refresh()
{
    // The empty reset makes views query every row again from the current tree.
    beginResetModel();
    endResetModel();
}

void CatalogTreeModel::AboutToInsert(const TTreeRows& rows)
{
    beginInsertRows(parentIndex(rows.Parent), int(rows.First), int(rows.Last));
}

void CatalogTreeModel::Inserted(const TTreeRows&)
{
    endInsertRows();
}

void CatalogTreeModel::AboutToRemove(const TTreeRows& rows)
{
    beginRemoveRows(parentIndex(rows.Parent), int(rows.First), int(rows.Last));
}

void CatalogTreeModel::Removed(const TTreeRows&)
{
    endRemoveRows();
}

void CatalogTreeModel::AboutToMove(const TTreeRows& from, const TTreeNode* to, std::size_t toRow)
{
    // Qt refuses some moves, such as one into the moved range itself, and beginMoveRows then
    // returns false. Such a move is shown as a reset instead, and the flag tells Moved which end
    // call matches.
    m_moveAsReset = !beginMoveRows(parentIndex(from.Parent), int(from.First), int(from.Last), parentIndex(to),
                                   int(toRow));
    if (m_moveAsReset) beginResetModel();
}

void CatalogTreeModel::Moved(const TTreeRows&, const TTreeNode*, std::size_t)
{
    if (m_moveAsReset)
        endResetModel();
    else
        endMoveRows();
    // Clearing the flag keeps a later, ordinary move from ending as a reset.
    m_moveAsReset = false;
}

void CatalogTreeModel::CaptionChanged(const TTreeNode* node)
{
    const QModelIndex changed = indexOf(node);
    if (changed.isValid()) Q_EMIT dataChanged(changed, changed, {Qt::DisplayRole, Qt::ToolTipRole});
}

void CatalogTreeModel::AboutToReset()
{
    beginResetModel();
}

void CatalogTreeModel::Reset()
{
    endResetModel();
}

void CatalogTreeModel::setColors(const TColorOptions& colors)
{
    m_colors = colors;
    // Only the top-level rows are named in the signal.
    if (rowCount() > 0) Q_EMIT dataChanged(index(0, 0), index(rowCount() - 1, 0), {Qt::ForegroundRole});
}

TTreeNode* CatalogTreeModel::nodeAt(const QModelIndex& index)
{
    // An invalid index stands for the invisible root, so callers get nullptr and list
    // m_tree->Roots.
    return index.isValid() ? static_cast<TTreeNode*>(index.internalPointer()) : nullptr;
}

QModelIndex CatalogTreeModel::indexOf(const TTreeNode* node) const
{
    if (!node || !m_tree) return {};
    const auto& siblings = node->Parent ? node->Parent->Children : m_tree->Roots;
    // A node that is no longer in the tree has no index.
    if (node->Row >= siblings.size() || siblings[node->Row].get() != node) return {};
    return createIndex(int(node->Row), 0, const_cast<TTreeNode*>(node));
}

QModelIndex CatalogTreeModel::index(int row, int column, const QModelIndex& parent) const
{
    // Only column 0 exists. A null parent node means the top-level list.
    if (!m_tree || column != 0 || row < 0) return {};
    const TTreeNode* node = nodeAt(parent);
    const auto& children = node ? node->Children : m_tree->Roots;
    if (std::size_t(row) >= children.size()) return {};
    return createIndex(row, 0, children[std::size_t(row)].get());
}

QModelIndex CatalogTreeModel::parent(const QModelIndex& child) const
{
    const TTreeNode* node = nodeAt(child);
    return node ? indexOf(node->Parent) : QModelIndex();
}

int CatalogTreeModel::rowCount(const QModelIndex& parent) const
{
    // Only column 0 has children, so a parent in any other column reports none.
    if (!m_tree || parent.column() > 0) return 0;
    const TTreeNode* node = nodeAt(parent);
    return int(node ? node->Children.size() : m_tree->Roots.size());
}

int CatalogTreeModel::columnCount(const QModelIndex&) const
{
    return 1;
}

QVariant CatalogTreeModel::data(const QModelIndex& index, int role) const
{
    const TTreeNode* node = nodeAt(index);
    if (!node) return {};
    switch (role) {
    case Qt::DisplayRole:
    case Qt::ToolTipRole:
        return toQ(node->Text);
    case Qt::DecorationRole:
        return nodeIcon(NodeLook(*node).Image);
    case Qt::FontRole:
        // The node's look is computed again for each role asked.
        if (NodeLook(*node).State & kNodeStateBold) {
            QFont bold = m_font;
            bold.setBold(true);
            return bold;
        }
        return {};
    case Qt::ForegroundRole:
        // The kind's stored value is turned into a colour against the application palette; when
        // storedColor gives nothing, the view's default colour is used.
        if (m_colors.Enable && node->Data)
            if (auto color = storedColor(kindColor(m_colors, node->Data->Kind), QApplication::palette()))
                return *color;
        return {};
    default:
        return {};
    }
}

} // namespace dexorin::gui
