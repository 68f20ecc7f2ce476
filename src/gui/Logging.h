#pragma once
// The desktop program's logging categories, one per subsystem. Warnings are shown by default,
// the rest on request: QT_LOGGING_RULES="dexorin.*=true" (or "dexorin.scan.info=true", ...)
// says what was skipped and why.

#include <QLoggingCategory>

namespace dexorin::gui {

Q_DECLARE_LOGGING_CATEGORY(lcScan)     // dexorin.scan: the walk (unreadable folders and files)
Q_DECLARE_LOGGING_CATEGORY(lcPlugins)  // dexorin.plugins: packer and content plug-ins
Q_DECLARE_LOGGING_CATEGORY(lcPlatform) // dexorin.platform: volumes, udev, libblkid, timed calls
Q_DECLARE_LOGGING_CATEGORY(lcDbus)     // dexorin.dbus: file manager and udisks2 calls
Q_DECLARE_LOGGING_CATEGORY(lcCore)     // dexorin.core: anything else the core reports

// Installs the core's log sink so that its messages go to the category of the same name (those
// of an unknown category to dexorin.core), at the matching level.
void forwardCoreLogToCategories();

} // namespace dexorin::gui
