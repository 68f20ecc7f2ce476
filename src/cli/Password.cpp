#include "cli/Password.h"

#include "cli/Failure.h"
#include "core/util/FileIo.h"

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <termios.h>
#include <unistd.h>

namespace dexorin::cli {

namespace {
constexpr std::size_t kMaxSecret = 64 * 1024;

void DropLineEnd(std::string& line)
{
    if (!line.empty() && line.back() == '\n') line.pop_back();
    if (!line.empty() && line.back() == '\r') line.pop_back();
}

// Reads up to the first line feed, one byte at a time, so that nothing after the line is taken
// from a descriptor the caller may still read.
std::string ReadLine(int fd)
{
    std::string line;
    char c = 0;
    while (line.size() < kMaxSecret) {
        const ssize_t n = ReadSome(fd, &c, 1);
        if (n < 0)
            Fail("cannot read the password from descriptor " + std::to_string(fd) + ": " +
                 std::strerror(errno));
        if (n == 0) break;
        line += c;
        if (c == '\n') break;
    }
    DropLineEnd(line);
    return line;
}

// The terminal whose echo is off while a prompt waits, so an interrupt can turn it back on.
int g_promptTty = -1;
termios g_savedTermios{};

void RestoreEchoAndDie(int signal)
{
    if (g_promptTty >= 0) ::tcsetattr(g_promptTty, TCSAFLUSH, &g_savedTermios);
    ::signal(signal, SIG_DFL);
    ::raise(signal);
}

std::optional<std::string> FromEnvironment(const char* name)
{
    const char* value = std::getenv(name);
    if (!value) return std::nullopt;
    return std::string(value);
}
} // namespace

std::string ReadSecretFromFd(int fd)
{
    return ReadLine(fd);
}

std::optional<std::string> PromptSecret(const std::string& prompt)
{
    const int tty = ::open("/dev/tty", O_RDWR | O_CLOEXEC | O_NOCTTY);
    if (tty < 0) return std::nullopt;
    termios saved{};
    if (::tcgetattr(tty, &saved) != 0) {
        ::close(tty);
        return std::nullopt;
    }
    termios quiet = saved;
    quiet.c_lflag &= ~static_cast<tcflag_t>(ECHO);
    quiet.c_lflag |= ECHONL;
    [[maybe_unused]] ssize_t written = ::write(tty, prompt.data(), prompt.size());
    g_savedTermios = saved;
    g_promptTty = tty;
    auto oldInt = ::signal(SIGINT, RestoreEchoAndDie);
    auto oldTerm = ::signal(SIGTERM, RestoreEchoAndDie);
    ::tcsetattr(tty, TCSAFLUSH, &quiet);
    const auto restore = [&] {
        ::tcsetattr(tty, TCSAFLUSH, &saved);
        ::signal(SIGINT, oldInt);
        ::signal(SIGTERM, oldTerm);
        g_promptTty = -1;
        ::close(tty);
    };
    std::string line;
    try {
        line = ReadLine(tty);
    } catch (...) {
        restore();
        throw;
    }
    restore();
    return line;
}

std::optional<std::string> CurrentPassword(const TPasswordOptions& options)
{
    if (options.PasswordFd >= 0) return ReadSecretFromFd(options.PasswordFd);
    if (auto value = FromEnvironment(kPasswordVariable)) return value;
    return PromptSecret("Password: ");
}

std::string NewPassword(const TPasswordOptions& options)
{
    std::optional<std::string> password;
    if (options.NewPasswordFd >= 0)
        password = ReadSecretFromFd(options.NewPasswordFd);
    else if (auto value = FromEnvironment(kNewPasswordVariable))
        password = value;
    else if ((password = PromptSecret("New password: "))) {
        const auto again = PromptSecret("Repeat the new password: ");
        if (!again || *again != *password) Fail("the two passwords differ");
    }
    if (!password) Fail("no new password given (use --new-password-fd, DEXORIN_NEW_PASSWORD or a terminal)");
    if (password->empty()) Fail("the new password is empty");
    return *password;
}

} // namespace dexorin::cli
