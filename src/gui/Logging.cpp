/*
 * Routes the core library's log messages into Qt logging categories: forwardCoreLogToCategories
 * installs a sink that picks a category by the message's category name and emits at the matching
 * Qt level. The categories are defined here with warnings enabled by default.
 */
#include "gui/Logging.h"

#include "core/util/Log.h"

namespace dexorin::gui {

Q_LOGGING_CATEGORY(lcScan, "dexorin.scan", QtWarningMsg)
Q_LOGGING_CATEGORY(lcPlugins, "dexorin.plugins", QtWarningMsg)
Q_LOGGING_CATEGORY(lcPlatform, "dexorin.platform", QtWarningMsg)
Q_LOGGING_CATEGORY(lcDbus, "dexorin.dbus", QtWarningMsg)
Q_LOGGING_CATEGORY(lcCore, "dexorin.core", QtWarningMsg)

namespace {
// Only the scan, plug-in and platform names are matched; every other name, the dbus one included,
// falls to the core category.
const QLoggingCategory& categoryNamed(std::string_view name)
{
    if (name == logcat::Scan) return lcScan();
    if (name == logcat::Plugins) return lcPlugins();
    if (name == logcat::Platform) return lcPlatform();
    return lcCore();
}
} // namespace

void forwardCoreLogToCategories()
{
    SetLogSink([](TLogLevel level, std::string_view category, std::string_view message) {
        const QLoggingCategory& target = categoryNamed(category);
        const QString text = QString::fromUtf8(message.data(), static_cast<qsizetype>(message.size()));
        switch (level) {
        case TLogLevel::Debug:
            qCDebug(target).noquote() << text;
            break;
        case TLogLevel::Info:
            qCInfo(target).noquote() << text;
            break;
        case TLogLevel::Warning:
            qCWarning(target).noquote() << text;
            break;
        }
    });
}

} // namespace dexorin::gui
