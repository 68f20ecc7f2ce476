/*
 * Fits window rectangles to screen areas. placeOnScreens picks the area the rectangle overlaps
 * most, or the one nearest its centre when it overlaps none, then shrinks the rectangle to that
 * area and slides it inside. firstStartGeometry sizes and centres a new window in one area.
 */
#include "gui/main/WindowPlacement.h"

#include <algorithm>
#include <limits>

namespace dexorin::gui {

namespace {
// The squared distance between the centre of r and the nearest point of area.
qint64 distanceSquared(const QRect& r, const QRect& area)
{
    const QPoint c = r.center();
    // The offset is zero when the centre lies within the area's span. For example, centre x 50
    // with area left 100 gives dx 50.
    const qint64 dx = c.x() < area.left()    ? area.left() - c.x()
                      : c.x() > area.right() ? c.x() - area.right()
                                             : 0;
    const qint64 dy = c.y() < area.top()      ? area.top() - c.y()
                      : c.y() > area.bottom() ? c.y() - area.bottom()
                                              : 0;
    return dx * dx + dy * dy;
}

qint64 overlap(const QRect& a, const QRect& b)
{
    const QRect common = a.intersected(b);
    return common.isEmpty() ? 0 : qint64(common.width()) * common.height();
}
} // namespace

QRect placeOnScreens(const QRect& wanted, const QList<QRect>& screens)
{
    if (screens.isEmpty()) return wanted;
    QRect best = screens.first();
    qint64 bestOverlap = -1;
    qint64 bestDistance = std::numeric_limits<qint64>::max();
    for (const QRect& area : screens) {
        const qint64 o = overlap(wanted, area);
        const qint64 d = distanceSquared(wanted, area);
        // Any overlap, even zero, beats the starting -1, so the first screen is always taken.
        // Distance only decides among screens that have no overlap, and on equal overlap the
        // earlier screen stays.
        if (o > bestOverlap || (o == 0 && bestOverlap == 0 && d < bestDistance)) {
            best = area;
            bestOverlap = o;
            bestDistance = d;
        }
    }
    QRect placed(wanted.topLeft(), wanted.size().boundedTo(best.size()));
    // The size was bounded to best, so the upper bound is never below best.left(). For example,
    // with area 0..1919, width 800 and left 1500, left becomes 1120.
    placed.moveLeft(std::clamp(placed.left(), best.left(), best.right() - placed.width() + 1));
    placed.moveTop(std::clamp(placed.top(), best.top(), best.bottom() - placed.height() + 1));
    return placed;
}

QRect firstStartGeometry(const QRect& area, const QSize& designed)
{
    // For example, area 1920x1080 gives 1280x720; designed 1400x600 raises that to 1400x720; the
    // area then caps both sides.
    const QSize size = (area.size() * 2 / 3).expandedTo(designed).boundedTo(area.size());
    QRect r(QPoint(), size);
    r.moveCenter(area.center());
    return r;
}

} // namespace dexorin::gui
