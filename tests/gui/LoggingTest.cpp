// The core's messages reach the desktop program's logging categories, at their level.
#include "gui/Logging.h"

#include "core/util/Log.h"

#include <QLoggingCategory>
#include <QString>
#include <gtest/gtest.h>
#include <ostream>
#include <vector>

namespace dexorin::gui {
namespace {

// One message as the handler received it. PrintTo lets gtest print it on failure, and the
// defaulted == compares all three fields.
struct Captured {
    QtMsgType type;
    QString category;
    QString message;
    bool operator==(const Captured&) const = default;
    friend void PrintTo(const Captured& c, std::ostream* os)
    {
        *os << c.type << ' ' << c.category.toStdString() << ": " << c.message.toStdString();
    }
};
// Shared with capture, which can reach no other state because a QtMessageHandler is a plain
// function pointer.
std::vector<Captured> captured;

void capture(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    captured.push_back({type, QString::fromLatin1(context.category), message});
}

TEST(Logging, CoreMessagesGoToTheCategoryOfTheirSubsystem)
{
    // Turns every dexorin category on, so info and debug messages reach the handler too.
    QLoggingCategory::setFilterRules(QStringLiteral("dexorin.*=true"));
    const QtMessageHandler previous = qInstallMessageHandler(capture);
    captured.clear();
    forwardCoreLogToCategories();
    Log(TLogLevel::Warning, logcat::Plugins, "cannot load 'x.wdx'");
    Log(TLogLevel::Info, logcat::Scan, "cannot read '/a/b'");
    Log(TLogLevel::Debug, logcat::Platform, "udev");
    // A category name outside logcat is expected under dexorin.core, and the text is expected
    // converted to the QString listed below.
    Log(TLogLevel::Info, "elsewhere", "\xC3\xA4");
    // Detaches the forwarding before the filter rules are reset; it is installed again right
    // after.
    SetLogSink({});
    QLoggingCategory::setFilterRules(QString());
    // By default only warnings are shown.
    forwardCoreLogToCategories();
    // Under the default rules only the warning reaches the handler.
    Log(TLogLevel::Info, logcat::Scan, "hidden");
    Log(TLogLevel::Warning, logcat::Scan, "shown");
    SetLogSink({});
    qInstallMessageHandler(previous);

    EXPECT_EQ(captured, (std::vector<Captured>{
                            {QtWarningMsg, "dexorin.plugins", "cannot load 'x.wdx'"},
                            {QtInfoMsg, "dexorin.scan", "cannot read '/a/b'"},
                            {QtDebugMsg, "dexorin.platform", "udev"},
                            {QtInfoMsg, "dexorin.core", QStringLiteral("\u00E4")},
                            {QtWarningMsg, "dexorin.scan", "shown"},
                        }));
}

} // namespace
} // namespace dexorin::gui
