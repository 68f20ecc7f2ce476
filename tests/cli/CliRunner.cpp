/*
 * Runs the built dexorin-cli as a child process for the end-to-end tests, with a controlled
 * environment, optional standard input, optional descriptor-3 input and a deadline. RunCli creates
 * the pipes and spawn actions, builds argv and the environment through ChildEnvironment, spawns
 * the child and closes the child's ends. Pump then gathers output until both output pipes close or
 * the deadline passes, after which the child is killed if needed and always reaped. Every run
 * shares the data and cache folders under UserFoldersRoot for the life of the test program.
 */
#include "tests/cli/CliRunner.h"

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace dexorin::test {

namespace {
// Ends are close-on-exec, so only the copies dup2'd onto 0 to 3 reach the child. Both ends stay -1
// when pipe2 fails, and each end is closed at most once.
struct Pipe {
    int Read = -1, Write = -1;
    Pipe()
    {
        int fds[2];
        if (::pipe2(fds, O_CLOEXEC) == 0) Read = fds[0], Write = fds[1];
    }
    ~Pipe()
    {
        CloseRead();
        CloseWrite();
    }
    void CloseRead()
    {
        if (Read >= 0) ::close(Read);
        Read = -1;
    }
    void CloseWrite()
    {
        if (Write >= 0) ::close(Write);
        Write = -1;
    }
};

// A data and a cache folder of the test program's own, removed when it ends: the library the
// program keeps there must never be the machine user's.
const std::string& UserFoldersRoot()
{
    // Created on first use and removed when the test program exits. Root stays empty when mkdtemp
    // fails.
    static const struct TFolders {
        std::string Root;
        TFolders()
        {
            const char* tmp = std::getenv("TMPDIR");
            std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/dexorin-cli-user-XXXXXX";
            if (::mkdtemp(pattern.data())) Root = pattern;
        }
        ~TFolders()
        {
            std::error_code error;
            if (!Root.empty()) std::filesystem::remove_all(Root, error);
        }
    } folders;
    return folders.Root;
}

// Password, time-zone and locale variables are dropped from the inherited environment, and the XDG
// folders are replaced unless the caller sets them. The caller's entries go last, e.g. Env
// {"TZ=Europe/Paris"} suppresses the added TZ=UTC and wins.
std::vector<std::string> ChildEnvironment(const TCliInput& input)
{
    std::vector<std::string> env;
    bool ownConfig = false, ownZone = false, ownLocale = false, ownData = false, ownCache = false;
    for (const std::string& e : input.Env) {
        ownData |= e.starts_with("XDG_DATA_HOME=");
        ownCache |= e.starts_with("XDG_CACHE_HOME=");
        ownConfig |= e.starts_with("XDG_CONFIG_HOME=");
        ownZone |= e.starts_with("TZ=");
        ownLocale |= e.starts_with("LC_ALL=");
    }
    for (char** e = environ; *e; ++e) {
        const std::string entry = *e;
        if (entry.starts_with("DEXORIN_PASSWORD=") || entry.starts_with("DEXORIN_NEW_PASSWORD=")) continue;
        if (!ownConfig && entry.starts_with("XDG_CONFIG_HOME=")) continue;
        if (!ownData && entry.starts_with("XDG_DATA_HOME=")) continue;
        if (!ownCache && entry.starts_with("XDG_CACHE_HOME=")) continue;
        if (entry.starts_with("TZ=") || entry.starts_with("LC_") || entry.starts_with("LANG")) continue;
        env.push_back(entry);
    }
    // Settings of the machine's user must not change what the tests see, nor must its time zone
    // (dates typed on the command line are local days) or its language (number and date formats).
    if (!ownConfig) env.push_back("XDG_CONFIG_HOME=/nonexistent-dexorin-test-config");
    if (!ownData) env.push_back("XDG_DATA_HOME=" + UserFoldersRoot() + "/data");
    if (!ownCache) env.push_back("XDG_CACHE_HOME=" + UserFoldersRoot() + "/cache");
    if (!ownZone) env.push_back("TZ=UTC");
    if (!ownLocale) env.push_back("LC_ALL=C.UTF-8");
    env.insert(env.end(), input.Env.begin(), input.Env.end());
    return env;
}

// The pointers point into strings, so the vector must outlive their use and must not change. The
// list ends with the null that posix_spawn needs.
std::vector<char*> Pointers(std::vector<std::string>& strings)
{
    std::vector<char*> p;
    for (std::string& s : strings)
        p.push_back(s.data());
    p.push_back(nullptr);
    return p;
}

// Feeds the child's input pipes and drains its output pipes until both outputs end or the
// deadline passes.
bool Pump(Pipe& in, Pipe& out, Pipe& err, std::string stdinText, std::string& outText, std::string& errText,
          std::chrono::steady_clock::time_point deadline)
{
    std::size_t written = 0;
    // With no input, the write end is closed at once, so the child sees end of input immediately.
    if (stdinText.empty()) in.CloseWrite();
    while (out.Read >= 0 || err.Read >= 0) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) return false;
        // Closed ends are -1, which poll ignores.
        pollfd fds[3] = {{out.Read, POLLIN, 0}, {err.Read, POLLIN, 0}, {in.Write, POLLOUT, 0}};
        if (::poll(fds, 3, static_cast<int>(left.count())) < 0 && errno != EINTR) return false;
        char buffer[65536];
        Pipe* pipes[2] = {&out, &err};
        std::string* texts[2] = {&outText, &errText};
        for (int i = 0; i < 2; ++i) {
            // POLLHUP and POLLERR also lead to a read, so the final read returns 0 and closes that
            // end.
            if (pipes[i]->Read < 0 || !(fds[i].revents & (POLLIN | POLLHUP | POLLERR))) continue;
            const ssize_t n = ::read(pipes[i]->Read, buffer, sizeof buffer);
            if (n > 0)
                texts[i]->append(buffer, static_cast<std::size_t>(n));
            else if (n == 0 || errno != EINTR)
                pipes[i]->CloseRead();
        }
        if (in.Write >= 0 && (fds[2].revents & (POLLOUT | POLLERR | POLLHUP))) {
            const ssize_t n = ::write(in.Write, stdinText.data() + written, stdinText.size() - written);
            if (n > 0) written += static_cast<std::size_t>(n);
            // A failed write, such as EPIPE once the child stops reading, ends the feeding instead
            // of retrying.
            if (n < 0 || written == stdinText.size()) in.CloseWrite();
        }
    }
    return true;
}
} // namespace

// Splits on '\n' without producing an empty last line, e.g. "a\nb\n" gives {"a","b"}, while
// "a\n\nb" keeps the empty middle line.
std::vector<std::string> TCliRun::ErrLines() const
{
    std::vector<std::string> lines;
    std::size_t start = 0;
    while (start < Err.size()) {
        std::size_t end = Err.find('\n', start);
        if (end == std::string::npos) end = Err.size();
        lines.push_back(Err.substr(start, end - start));
        start = end + 1;
    }
    return lines;
}

std::string CliProgram()
{
    return std::string(DEXORIN_BIN_DIR) + "/dexorin-cli";
}

TCliRun RunCli(const std::vector<std::string>& args, const TCliInput& input)
{
    TCliRun run;
    ::signal(SIGPIPE, SIG_IGN);
    Pipe in, out, err, fd3;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, in.Read, 0);
    posix_spawn_file_actions_adddup2(&actions, out.Write, 1);
    posix_spawn_file_actions_adddup2(&actions, err.Write, 2);
    if (input.Fd3) posix_spawn_file_actions_adddup2(&actions, fd3.Read, 3);
    if (!input.WorkingDirectory.empty())
        posix_spawn_file_actions_addchdir_np(&actions, input.WorkingDirectory.c_str());
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    // A new session leaves the child without a controlling terminal, so it can never prompt for a
    // password.
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSID);

    std::vector<std::string> argv{CliProgram()};
    argv.insert(argv.end(), args.begin(), args.end());
    std::vector<std::string> env = ChildEnvironment(input);
    pid_t pid = -1;
    // The two Pointers vectors are temporaries that live until the end of this full expression,
    // which covers the spawn.
    const int rc = ::posix_spawn(&pid, argv[0].c_str(), &actions, &attributes, Pointers(argv).data(),
                                 Pointers(env).data());
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
    if (rc != 0) {
        run.Err = std::string("spawn failed: ") + std::strerror(rc);
        return run;
    }
    // The parent closes the child's ends, so the output pipes report end of file once the child
    // exits.
    in.CloseRead(), out.CloseWrite(), err.CloseWrite(), fd3.CloseRead();
    if (input.Fd3) {
        // Small enough to fit the pipe's buffer: written at once, then closed.
        [[maybe_unused]] ssize_t n = ::write(fd3.Write, input.Fd3->data(), input.Fd3->size());
    }
    // Closed in every case, so the child sees end of input on descriptor 3 after the one write.
    fd3.CloseWrite();
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(input.DeadlineSeconds);
    const bool ended = Pump(in, out, err, input.Stdin, run.Out, run.Err, deadline);
    // On timeout the child is killed, and ExitCode keeps its TCliRun default.
    if (!ended) ::kill(pid, SIGKILL);
    int status = 0;
    // Retried on EINTR so the child is always reaped.
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    // A child ended by a signal also leaves ExitCode at its default.
    if (ended && WIFEXITED(status)) run.ExitCode = WEXITSTATUS(status);
    return run;
}

} // namespace dexorin::test
