/*
 * Draws the cells of the object lists with the style's own painting, cutting texts that do not fit
 * before the style sees them and adding the stripes and grid lines of the options. initStyleOption
 * does the cutting: it turns the style's eliding off and writes either a middle-elided text, for
 * cells whose kElideMiddleRole is true, or the prefix that fitted() finds. helpEvent runs
 * initStyleOption again on a copy of the option to learn whether the text was cut. paint draws the
 * grid after the style, so the lines lie over the cell.
 */
#include "gui/models/ListDelegate.h"

#include <QAbstractItemView>
#include <QHelpEvent>
#include <QPainter>
#include <QToolTip>

namespace dexorin::gui {

QString ListDelegate::fitted(const QString& text, const QFontMetrics& metrics, int width)
{
    // A text that already fits is returned unchanged, so ".." is only ever added to a text that
    // was cut.
    if (metrics.horizontalAdvance(text) <= width) return text;
    const QString dots = QStringLiteral("..");
    // Binary search for the longest prefix that fits with the dots: widths grow with the length.
    qsizetype low = 1, high = text.size();
    // low starts at 1, so one character always stays: in a cell too narrow for even one character
    // and the dots, the result is text.left(1) + "..", wider than width. mid rounds up so that low
    // = mid always moves; with low 3 and high 4, mid is 4.
    while (low < high) {
        const qsizetype mid = (low + high + 1) / 2;
        if (metrics.horizontalAdvance(text.left(mid) + dots) <= width)
            low = mid;
        else
            high = mid - 1;
    }
    return text.left(low) + dots;
}

std::optional<QColor> ListDelegate::gridColor(const QPalette& palette) const
{
    if (!m_grid) return std::nullopt;
    // An invalid colour stands for the palette's colour, so the grid follows the theme the view is
    // drawn in.
    return m_grid->isValid() ? *m_grid : palette.color(QPalette::Mid);
}

std::optional<QColor> ListDelegate::stripeColor(const QPalette& palette) const
{
    if (!m_stripe) return std::nullopt;
    return m_stripe->isValid() ? *m_stripe : palette.color(QPalette::AlternateBase);
}

void ListDelegate::initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const
{
    QStyledItemDelegate::initStyleOption(option, index);
    // The style fills the cell with the background brush unless the row is selected.
    if (m_stripe && index.row() % 2 == 0 && !option->state.testFlag(QStyle::State_Selected))
        option->backgroundBrush = *stripeColor(option->palette);
    // An empty text has nothing to cut.
    if (option->text.isEmpty()) return;
    // The room the style leaves for the text: the cell less its margins and the icon.
    const int margins = 8;
    const int icon = option->features.testFlag(QStyleOptionViewItem::HasDecoration)
                         ? option->decorationSize.width() + 4
                         : 0;
    // The style must not elide again, or a text cut here could be cut a second time with its own
    // ellipsis.
    option->textElideMode = Qt::ElideNone;
    // In a very narrow cell room can be zero or negative; fitted then keeps one character.
    const int room = option->rect.width() - margins - icon;
    option->text = index.data(kElideMiddleRole).toBool()
                       ? option->fontMetrics.elidedText(option->text, Qt::ElideMiddle, room)
                       : fitted(option->text, option->fontMetrics, room);
}

bool ListDelegate::helpEvent(QHelpEvent* event, QAbstractItemView* view, const QStyleOptionViewItem& option,
                             const QModelIndex& index)
{
    if (event && event->type() == QEvent::ToolTip && index.isValid() &&
        !index.data(Qt::ToolTipRole).isValid()) {
        // The option is copied so that the view's own option stays as it was.
        QStyleOptionViewItem shown = option;
        initStyleOption(&shown, index);
        const QString whole = index.data(Qt::DisplayRole).toString();
        // The cut text differs from the display text only when initStyleOption shortened it.
        if (shown.text != whole) {
            // Passing the cell's rectangle hides the tip once the cursor leaves the cell.
            QToolTip::showText(event->globalPos(), whole, view ? view->viewport() : nullptr, option.rect);
            return true;
        }
    }
    return QStyledItemDelegate::helpEvent(event, view, option, index);
}

void ListDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                         const QModelIndex& index) const
{
    QStyledItemDelegate::paint(painter, option, index);
    const std::optional<QColor> grid = gridColor(option.palette);
    if (!grid) return;
    // The painter's pen is saved and restored so that later painting with the same painter is not
    // drawn in the grid colour.
    painter->save();
    painter->setPen(*grid);
    const QRect r = option.rect;
    // Only the bottom and right edges are drawn, so neighbouring cells share one line rather than
    // drawing two.
    painter->drawLine(r.bottomLeft(), r.bottomRight());
    painter->drawLine(r.topRight(), r.bottomRight());
    painter->restore();
}

} // namespace dexorin::gui
