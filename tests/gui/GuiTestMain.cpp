// GoogleTest with a QApplication. The tests never touch the user's settings: the configuration
// data and runtime folders, and the local sockets, live in a temporary folder for the whole run.

#include <QApplication>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {
// The offscreen platform cannot raise windows or grab the keyboard for popups and says so every
// time; that noise would hide real warnings.
QtMessageHandler previous = nullptr;

void filterMessages(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    if (message.startsWith(QLatin1String("This plugin does not support"))) return;
    if (previous) previous(type, context, message);
}
} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QTemporaryDir home;
    qputenv("XDG_CONFIG_HOME", (home.path() + QStringLiteral("/config")).toUtf8());
    qputenv("XDG_DATA_HOME", (home.path() + QStringLiteral("/data")).toUtf8());
    qputenv("XDG_CACHE_HOME", (home.path() + QStringLiteral("/cache")).toUtf8());
    qputenv("XDG_RUNTIME_DIR", home.path().toUtf8());
    // Local sockets live in the temporary folder: a copy of the program the user runs never
    // answers a test, and parallel test runs never meet.
    qputenv("TMPDIR", home.path().toUtf8());
    previous = qInstallMessageHandler(filterMessages);
    QApplication app(argc, argv);
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
