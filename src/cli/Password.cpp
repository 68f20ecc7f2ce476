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

// Reads up to the first line feed, one byte at a time, so that nothing after the line is taken
// from a descriptor the caller may still read. The line goes straight into locked memory; the line
// break (and a CR before it) is left out.
TSecret ReadLine(int fd)
{
    TSecret buffer(kMaxSecret);
    std::size_t size = 0;
    char c = 0;
    while (size < kMaxSecret) {
        const ssize_t n = ReadSome(fd, &c, 1);
        if (n < 0)
            Fail("cannot read the password from descriptor " + std::to_string(fd) + ": " +
                 std::strerror(errno));
        if (n == 0 || c == '\n') break;
        buffer.data()[size++] = static_cast<std::uint8_t>(c);
    }
    if (size > 0 && buffer.data()[size - 1] == '\r') --size;
    return TSecret::Copy(buffer.view().substr(0, size));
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

} // namespace

TSecret ReadSecretFromFd(int fd)
{
    return ReadLine(fd);
}

std::optional<TSecret> TakeSecretFromEnvironment(const char* name)
{
    char* value = std::getenv(name);
    if (!value) return std::nullopt;
    const std::size_t size = std::strlen(value);
    TSecret secret = TSecret::Copy(std::string_view(value, size));
    // The bytes themselves are overwritten: for a variable the program started with they lie in
    // the memory that /proc/<pid>/environ shows.
    volatile char* bytes = value;
    for (std::size_t i = 0; i < size; ++i)
        bytes[i] = '\0';
    ::unsetenv(name);
    return secret;
}

std::optional<TSecret> PromptSecret(const std::string& prompt)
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
    TSecret line;
    try {
        line = ReadLine(tty);
    } catch (...) {
        restore();
        throw;
    }
    restore();
    return line;
}

std::optional<TSecret> CurrentPassword(const TPasswordOptions& options, const std::string& prompt)
{
    if (options.PasswordFd >= 0) return ReadSecretFromFd(options.PasswordFd);
    if (auto value = TakeSecretFromEnvironment(kPasswordVariable)) return value;
    if (!options.MayPrompt) return std::nullopt;
    return PromptSecret(prompt);
}

TSecret NewPassword(const TPasswordOptions& options)
{
    std::optional<TSecret> password;
    if (options.NewPasswordFd >= 0) password = ReadSecretFromFd(options.NewPasswordFd);
    if (!password) password = TakeSecretFromEnvironment(kNewPasswordVariable);
    if (!password && (password = PromptSecret("New password: "))) {
        const auto again = PromptSecret("Repeat the new password: ");
        if (!again || again->view() != password->view()) Fail("the two passwords differ");
    }
    if (!password) Fail("no new password given (use --new-password-fd, DEXORIN_NEW_PASSWORD or a terminal)");
    if (password->empty()) Fail("the new password is empty");
    return std::move(*password);
}

} // namespace dexorin::cli
