/*
 * Restyles a QLabel as a link once at construction, then turns pointer entry and exit into the
 * underline and a left release or an activation key into clicked().
 */
#include "gui/search/LinkLabel.h"

#include <QKeyEvent>
#include <QMouseEvent>

namespace dexorin::gui {

LinkLabel::LinkLabel(QWidget* parent) : QLabel(parent)
{
    setCursor(Qt::PointingHandCursor);
    // Tab focus lets the keyboard reach the label, which the Space and Enter handling below
    // depends on.
    setFocusPolicy(Qt::TabFocus);
    setForegroundRole(QPalette::Link);
    setTextFormat(Qt::PlainText);
    setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
}

void LinkLabel::setUnderlined(bool underlined)
{
    QFont f = font();
    f.setUnderline(underlined);
    setFont(f);
}

void LinkLabel::enterEvent(QEnterEvent* event)
{
    if (isEnabled()) setUnderlined(true);
    QLabel::enterEvent(event);
}

void LinkLabel::leaveEvent(QEvent* event)
{
    // Cleared even when disabled, so an underline set before the label was disabled does not stay.
    setUnderlined(false);
    QLabel::leaveEvent(event);
}

void LinkLabel::mouseReleaseEvent(QMouseEvent* event)
{
    // A release outside the label, as after pressing and dragging off it, emits nothing.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) && isEnabled())
        Q_EMIT clicked();
    QLabel::mouseReleaseEvent(event);
}

void LinkLabel::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Space || event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        Q_EMIT clicked();
        return;
    }
    QLabel::keyPressEvent(event);
}

} // namespace dexorin::gui
