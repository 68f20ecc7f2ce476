#pragma once
// Rows of the object lists: the style's drawing with texts fitted by cutting them and appending
// "..", plus stripes and grid lines in the colours of the options.

#include <QStyledItemDelegate>
#include <optional>

namespace dexorin::gui {

// A cell whose data for this role is true is cut in its middle, so that a path keeps its end.
inline constexpr int kElideMiddleRole = Qt::UserRole + 100;

class ListDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    // nullopt: no grid lines; an invalid colour: the palette's mid colour.
    void setGridColor(std::optional<QColor> color) { m_grid = color; }
    // The background of the unselected rows 0, 2, 4 ...; nullopt: no stripes; an invalid colour:
    // the palette's alternate base, so that stripes follow a dark theme.
    void setStripeColor(std::optional<QColor> color) { m_stripe = color; }
    // The colours drawn in a view of palette (nullopt where there are none).
    [[nodiscard]] std::optional<QColor> gridColor(const QPalette& palette) const;
    [[nodiscard]] std::optional<QColor> stripeColor(const QPalette& palette) const;

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;

    // A cell whose text is cut shows the whole text as its tool tip (unless the model gives one).
    bool helpEvent(QHelpEvent* event, QAbstractItemView* view, const QStyleOptionViewItem& option,
                   const QModelIndex& index) override;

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
