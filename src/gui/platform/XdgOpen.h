#pragma once
// Handing a file, a folder or an address to the desktop through xdg-open, and hearing how that
// ended. Starting xdg-open proves nothing: in a session without a desktop environment it finds no
// program and ends with status 3, or the program it chose fails and it ends with 4. The process
// runs without blocking the window; its end decides.

#include <QString>
#include <functional>

class QObject;

namespace dexorin::gui {

// Starts "xdg-open target" (target is one argument, never read by a shell) and returns at once.
// When it cannot start or ends with a status other than 0, failed runs on the calling thread,
// unless context (required) was destroyed meanwhile.
void xdgOpen(const QString& target, QObject* context, std::function<void()> failed);

} // namespace dexorin::gui
