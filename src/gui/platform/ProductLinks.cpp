/*
 * Gives the product's addresses from build-time macros, with built-in values when the build
 * defines none. Every opening of an address passes through one optional replacement, which
 * setAddressOpener installs and clears.
 */
#include "gui/platform/ProductLinks.h"

#include "gui/platform/XdgOpen.h"

#include <QDesktopServices>
#include <QUrl>
#include <utility>

#ifndef DEXORIN_HOMEPAGE_URL
#define DEXORIN_HOMEPAGE_URL "https://www.hollowmere.com/dexorin/"
#endif
#ifndef DEXORIN_SUPPORT_ADDRESS
#define DEXORIN_SUPPORT_ADDRESS "support@hollowmere.com"
#endif
#ifndef DEXORIN_PLUGINS_URL
#define DEXORIN_PLUGINS_URL "https://www.hollowmere.com/dexorin/plugins/"
#endif

namespace dexorin::gui {

namespace {
std::function<void(const QString&)>& opener()
{
    // Empty until setAddressOpener installs a function; while it is empty, the desktop opens
    // addresses.
    static std::function<void(const QString&)> replacement;
    return replacement;
}
} // namespace

QString homePageAddress()
{
    return QStringLiteral(DEXORIN_HOMEPAGE_URL);
}

QString supportAddress()
{
    return QStringLiteral(DEXORIN_SUPPORT_ADDRESS);
}

QString pluginsAddress()
{
    return QStringLiteral(DEXORIN_PLUGINS_URL);
}

void openAddress(const QString& address)
{
    // A replacement takes the call alone, so the desktop is never asked.
    if (opener()) return opener()(address);
    QDesktopServices::openUrl(QUrl(address));
}

void openAddress(const QString& address, QObject* context, std::function<void()> failed)
{
    // With a replacement in place, failed never runs and context goes unused.
    if (opener()) return opener()(address);
    xdgOpen(address, context, std::move(failed));
}

void setAddressOpener(std::function<void(const QString&)> replacement)
{
    opener() = std::move(replacement);
}

} // namespace dexorin::gui
