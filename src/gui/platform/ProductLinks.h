#pragma once
// The product's addresses, set when the program is built (DEXORIN_HOMEPAGE_URL,
// DEXORIN_SUPPORT_ADDRESS, DEXORIN_PLUGINS_URL), and the desktop's way of opening them.

#include <QString>

class QObject;
#include <functional>

namespace dexorin::gui {

[[nodiscard]] QString homePageAddress();
[[nodiscard]] QString supportAddress(); // a mail address
[[nodiscard]] QString pluginsAddress(); // the page listing packer and content plug-ins

// Opens an address (a web page, a "mailto:" or a local file URL) with the desktop's program for
// it, without waiting. Tests replace the opener to see what would be opened.
void openAddress(const QString& address);
// The same through xdg-open, watched to its end: failed runs when nothing could open the address
// (while context lives). A replaced opener is only called.
void openAddress(const QString& address, QObject* context, std::function<void()> failed);
void setAddressOpener(std::function<void(const QString&)> opener); // empty: the desktop's

} // namespace dexorin::gui
