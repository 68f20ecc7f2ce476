#pragma once
// Where the main window opens: a stored place moved onto today's screens, and the size of a first
// start.

#include <QList>
#include <QRect>
#include <QSize>

namespace dexorin::gui {

// The rectangle wanted (a stored frame) moved fully onto the available area of the screen it
// overlaps most, or the nearest one when it overlaps none, and shrunk to that area when it is
// larger. Unchanged when there are no screens.
[[nodiscard]] QRect placeOnScreens(const QRect& wanted, const QList<QRect>& screens);

// The first start's window: about two thirds of area, never below designed (unless area is
// smaller still), centred in area.
[[nodiscard]] QRect firstStartGeometry(const QRect& area, const QSize& designed);

} // namespace dexorin::gui
