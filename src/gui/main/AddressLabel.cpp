/*
 * Paints the label itself: a vertical gradient from the palette's Dark to its Button colour, then
 * the text in white over a dark copy, elided in the middle to fit.
 */
#include "gui/main/AddressLabel.h"

#include <QLinearGradient>
#include <QPainter>

namespace dexorin::gui {

AddressLabel::AddressLabel(QWidget* parent) : QLabel(parent)
{
    QFont bold = font();
    bold.setBold(true);
    // Bold at 1.2 times the point size; the ignored horizontal policy keeps a long path from
    // setting the window's width.
    bold.setPointSizeF(bold.pointSizeF() * 1.2);
    setFont(bold);
    setMinimumHeight(24);
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    setTextFormat(Qt::PlainText);
}

void AddressLabel::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    QLinearGradient gradient(0, 0, 0, height());
    gradient.setColorAt(0, palette().color(QPalette::Dark));
    gradient.setColorAt(1, palette().color(QPalette::Button));
    p.fillRect(rect(), gradient);
    // A dark outline keeps the white text readable on the light end of the gradient.
    const QRect area = rect().adjusted(4, 0, -4, 0);
    const QString shown = fontMetrics().elidedText(text(), Qt::ElideMiddle, area.width());
    p.setPen(QColor(0, 0, 0, 110));
    // The shadow is the same text one pixel down and right at alpha 110, drawn before the white
    // text.
    p.drawText(area.translated(1, 1), Qt::AlignLeft | Qt::AlignVCenter, shown);
    p.setPen(Qt::white);
    p.drawText(area, Qt::AlignLeft | Qt::AlignVCenter, shown);
}

} // namespace dexorin::gui
