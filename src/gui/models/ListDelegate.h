#pragma once
// Rows of the object lists: the style's drawing, plus grid lines in the colour of the options.

#include <QStyledItemDelegate>
#include <optional>

namespace dexorin::gui {

class ListDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    // nullopt: no grid lines.
    void setGridColor(std::optional<QColor> color) { m_grid = color; }

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;

private:
    std::optional<QColor> m_grid;
};

} // namespace dexorin::gui
