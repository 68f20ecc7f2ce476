/*
 * Presents a borrowed list of bookmark lines as a flat list model. Each list change goes through a
 * full reset. Hover changes only signal a font change for the previous and new rows, since data()
 * underlines just the hovered row.
 */
#include "gui/models/BookmarksModel.h"

#include "core/browse/Bookmarks.h"
#include "gui/QtText.h"
#include "gui/platform/Icons.h"

#include <QFont>

namespace dexorin::gui {

void BookmarksModel::setList(const std::vector<std::string>* list)
{
    beginResetModel();
    m_list = list;
    // The old hovered row may not exist in the new list, so the reset clears it.
    m_hovered = -1;
    endResetModel();
}

void BookmarksModel::refresh()
{
    setList(m_list);
}

void BookmarksModel::setHoveredRow(int row)
{
    if (row == m_hovered) return;
    const int before = m_hovered;
    // Rows outside the list count as none. The loop then repaints the old and new rows, skipping
    // -1 for either.
    m_hovered = row >= 0 && row < rowCount() ? row : -1;
    for (const int changed : {before, m_hovered})
        if (changed >= 0) Q_EMIT dataChanged(index(changed), index(changed), {Qt::FontRole});
}

int BookmarksModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() || !m_list ? 0 : int(m_list->size());
}

QVariant BookmarksModel::data(const QModelIndex& index, int role) const
{
    // A null list or an out-of-range row yields no data for any role.
    if (!m_list || index.row() < 0 || index.row() >= rowCount()) return {};
    const std::string& line = (*m_list)[std::size_t(index.row())];
    switch (role) {
    case Qt::DisplayRole:
        return toQ(BookmarkName(line));
    case Qt::ToolTipRole:
        return toQ(BookmarkPath(line));
    case Qt::DecorationRole:
        return actionIcon("bookmark-new");
    case Qt::FontRole:
        if (index.row() == m_hovered) {
            QFont font;
            font.setUnderline(true);
            return font;
        }
        return {};
    default:
        return {};
    }
}

} // namespace dexorin::gui
