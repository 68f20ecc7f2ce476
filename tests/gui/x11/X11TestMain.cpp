// GoogleTest with a QApplication on the xcb platform, under an X server of the run's own (Xvfb on
// a display it picks itself), so drags go through the window system's drag and drop. Without an
// X server the tests skip and say why. Settings and runtime folders live in a temporary folder.

#include "tests/gui/x11/XServer.h"

#include <QApplication>
#include <QTemporaryDir>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <gtest/gtest.h>
#include <poll.h>
#include <string>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

namespace dexorin::gui::test {

namespace {
std::string& unavailableReason()
{
    static std::string reason;
    return reason;
}

// Starts "Xvfb -displayfd" and reads the display number it chose; 0 (and reason) when it cannot.
pid_t startXvfb(std::string& display, std::string& reason)
{
    int pipeFds[2];
    if (pipe(pipeFds) != 0) {
        reason = "no pipe for Xvfb";
        return 0;
    }
    const pid_t pid = fork();
    if (pid == 0) {
        close(pipeFds[0]);
        const std::string fd = std::to_string(pipeFds[1]);
        execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "1280x1024x24", "-nolisten", "tcp",
               static_cast<char*>(nullptr));
        _exit(127);
    }
    close(pipeFds[1]);
    if (pid < 0) {
        close(pipeFds[0]);
        reason = "cannot fork for Xvfb";
        return 0;
    }
    // The number comes as a line once the server listens; the pipe stays open while it runs, as
    // the server may write in pieces.
    std::string number;
    pollfd ready{pipeFds[0], POLLIN, 0};
    char c = 0;
    while (number.find('\n') == std::string::npos && poll(&ready, 1, 10000) == 1 &&
           read(pipeFds[0], &c, 1) == 1)
        number += c;
    if (number.empty() || number.back() != '\n') {
        close(pipeFds[0]);
        kill(pid, SIGTERM);
        waitpid(pid, nullptr, 0);
        reason = "Xvfb did not start (is it installed?)";
        return 0;
    }
    number.pop_back();
    display = ":" + number;
    return pid;
}
} // namespace

const std::string& NoXServerReason()
{
    return unavailableReason();
}

} // namespace dexorin::gui::test

int main(int argc, char** argv)
{
    using namespace dexorin::gui::test;
    testing::InitGoogleTest(&argc, argv);
    pid_t server = 0;
    // Listing the tests starts no server.
    if (!GTEST_FLAG_GET(list_tests)) {
        std::string display;
        server = startXvfb(display, unavailableReason());
        if (server) qputenv("DISPLAY", display.c_str());
    } else {
        unavailableReason() = "only listing";
    }
    qputenv("QT_QPA_PLATFORM", server ? "xcb" : "offscreen");
    QTemporaryDir home;
    qputenv("XDG_CONFIG_HOME", (home.path() + QStringLiteral("/config")).toUtf8());
    qputenv("XDG_DATA_HOME", (home.path() + QStringLiteral("/data")).toUtf8());
    qputenv("XDG_RUNTIME_DIR", home.path().toUtf8());
    qputenv("TMPDIR", home.path().toUtf8());
    int result = 0;
    {
        QApplication app(argc, argv);
        result = RUN_ALL_TESTS();
    }
    if (server) {
        kill(server, SIGTERM);
        waitpid(server, nullptr, 0);
    }
    return result;
}
