#pragma once
// Rows of the object lists: the style's drawing with texts fitted by cutting them and appending
// "..", plus stripes and grid lines in the colours of the options.

#include <QStyledItemDelegate>
#include <optional>

namespace dexorin::gui {

class ListDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    // nullopt: no grid lines.
    void setGridColor(std::optional<QColor> color) { m_grid = color; }
    // The background of the unselected rows 0, 2, 4 ...; nullopt: no stripes.
    void setStripeColor(std::optional<QColor> color) { m_stripe = color; }

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;

    // text cut to width: while it is wider, its last character goes, until the text with ".."
    // appended fits or one character is left; then ".." is appended.
    [[nodiscard]] static QString fitted(const QString& text, const QFontMetrics& metrics, int width);

protected:
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override;

private:
    std::optional<QColor> m_grid;
    std::optional<QColor> m_stripe;
};

} // namespace dexorin::gui
