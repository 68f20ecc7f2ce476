#include "core/util/AtomicFile.h"

#include "core/util/FileIo.h"
#include "core/util/ProgramOutput.h"

#include <array>
#include <atomic>
#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <mutex>
#include <random>
#include <sys/stat.h>
#include <unistd.h>

namespace dexorin {

namespace {
constexpr std::size_t kBufferSize = 1 << 20;

std::string Reason(const std::string& what, const std::string& path)
{
    return what + " \"" + path + "\": " + std::strerror(errno);
}

std::string FolderOf(const std::string& path)
{
    const std::size_t slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

// The mode a new file gets from the process's file-creation mask. umask() can only be read by
// setting it, and a file another thread creates meanwhile would get no mask at all, so the mask
// is read from /proc instead (022 where that cannot be read).
mode_t NewFileMode()
{
    mode_t mask = 022;
    if (FILE* status = std::fopen("/proc/self/status", "re")) {
        char line[256];
        while (std::fgets(line, sizeof line, status))
            if (std::strncmp(line, "Umask:", 6) == 0) {
                char* end = nullptr;
                const unsigned long value = std::strtoul(line + 6, &end, 8);
                if (end != line + 6 && value <= 0777) mask = static_cast<mode_t>(value);
                break;
            }
        std::fclose(status);
    }
    return 0666 & ~mask;
}

// --- removal of named temporary files when the program is ended by a signal ---
//
// The handler may only use async-signal-safe calls, so the paths live in fixed slots that are
// claimed and released with atomics; a file that finds no free slot is simply not cleaned up.

struct TSignalSlot {
    std::atomic<int> State{0}; // 0 free, 1 being filled or emptied, 2 holds a path
    std::array<char, PATH_MAX> Path{};
};
std::array<TSignalSlot, 32> g_slots;
const int kCleanupSignals[] = {SIGINT, SIGTERM, SIGHUP};

extern "C" void RemoveTemporariesAndDie(int signal)
{
    for (TSignalSlot& slot : g_slots)
        if (slot.State.load() == 2) ::unlink(slot.Path.data());
    // Die of the signal as the program would have without this handler.
    std::signal(signal, SIG_DFL);
    std::raise(signal);
}

// Installs the handler for the signals whose disposition is still the default: a program that
// handles or ignores one of them itself (nohup, a desktop session) keeps its choice.
void InstallSignalCleanup()
{
    static std::once_flag once;
    std::call_once(once, [] {
        for (const int signal : kCleanupSignals) {
            struct sigaction current {};
            if (::sigaction(signal, nullptr, &current) != 0 || current.sa_handler != SIG_DFL) continue;
            struct sigaction action {};
            action.sa_handler = RemoveTemporariesAndDie;
            sigemptyset(&action.sa_mask);
            action.sa_flags = static_cast<int>(SA_RESETHAND);
            ::sigaction(signal, &action, nullptr);
        }
    });
}

int RegisterTemporary(const std::string& path)
{
    if (path.size() >= PATH_MAX) return -1;
    InstallSignalCleanup();
    for (std::size_t i = 0; i < g_slots.size(); ++i) {
        int expected = 0;
        if (!g_slots[i].State.compare_exchange_strong(expected, 1)) continue;
        std::memcpy(g_slots[i].Path.data(), path.c_str(), path.size() + 1);
        g_slots[i].State.store(2);
        return static_cast<int>(i);
    }
    return -1;
}

void UnregisterTemporary(int& slot)
{
    if (slot < 0) return;
    g_slots[static_cast<std::size_t>(slot)].State.store(1);
    g_slots[static_cast<std::size_t>(slot)].Path[0] = '\0';
    g_slots[static_cast<std::size_t>(slot)].State.store(0);
    slot = -1;
}

// A name beside target that no file has yet: target plus "." and six random letters.
std::string RandomSibling(const std::string& target)
{
    static constexpr char kLetters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    thread_local std::mt19937 random(std::random_device{}());
    std::uniform_int_distribution<std::size_t> pick(0, sizeof kLetters - 2);
    std::string name = target + ".";
    for (int i = 0; i < 6; ++i)
        name += kLetters[pick(random)];
    return name;
}

// O_TMPFILE files are linked into place through /proc/self/fd, which must be there.
bool CanLinkUnnamedFiles()
{
    static const bool can = ::access("/proc/self/fd", X_OK) == 0;
    return can;
}
} // namespace

Status ResolveSymlinks(const std::string& path, std::string& resolved)
{
    resolved = path;
    for (int hops = 0; hops < 40; ++hops) {
        struct stat st {};
        if (::lstat(resolved.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return Status::Ok();
        std::string link(PATH_MAX, '\0');
        const ssize_t n = ::readlink(resolved.c_str(), link.data(), link.size());
        if (n < 0) return Status::Fail(Reason("cannot read the link", resolved));
        link.resize(static_cast<std::size_t>(n));
        if (link.empty()) return Status::Fail("the link \"" + resolved + "\" is empty");
        resolved = link.front() == '/' ? link : FolderOf(resolved) + "/" + link;
    }
    errno = ELOOP;
    return Status::Fail(Reason("cannot follow", path));
}

TAtomicFile::~TAtomicFile()
{
    Discard();
}

Status TAtomicFile::Open(const std::string& target)
{
    Discard();
    m_error.clear();
    m_writeError = 0;
    m_direct = false;
    m_ownsFd = true;
    if (Status s = ResolveSymlinks(target, m_target); !s) return s;

    struct stat st {};
    const bool exists = ::stat(m_target.c_str(), &st) == 0;
    if (exists && S_ISDIR(st.st_mode)) return Status::Fail("\"" + target + "\" is a folder");
    if (exists && S_ISBLK(st.st_mode)) return Status::Fail("\"" + target + "\" is a block device");
    if (exists && !S_ISREG(st.st_mode)) {
        // A FIFO, a terminal, /dev/null: what is written goes to the reader as it comes.
        m_fd = ::open(m_target.c_str(), O_WRONLY | O_CLOEXEC | O_NOCTTY);
        if (m_fd < 0) return Status::Fail(Reason("cannot write", target));
        m_direct = true;
        m_buffer.reserve(kBufferSize);
        return Status::Ok();
    }
    return OpenTemporary(exists, st.st_mode & 07777, st.st_uid, st.st_gid);
}

Status TAtomicFile::OpenTemporary(bool exists, std::uint32_t mode, std::uint32_t uid, std::uint32_t gid)
{
    const std::string folder = FolderOf(m_target);
    m_unnamed = false;
    if (CanLinkUnnamedFiles()) {
        m_fd = ::open(folder.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600);
        m_unnamed = m_fd >= 0;
    }
    if (m_fd < 0) {
        // No O_TMPFILE here (older kernels, some network and FUSE file systems): a unique name,
        // never "<name>.tmp", so no other file of the user's is ever replaced.
        std::string pattern = m_target + ".XXXXXX";
        m_fd = ::mkostemp(pattern.data(), O_CLOEXEC);
        if (m_fd < 0) return Status::Fail(Reason("cannot create a file beside", m_target));
        m_tempPath = pattern;
        m_signalSlot = RegisterTemporary(m_tempPath);
    }
    if (exists) {
        // Keep who owns the file. Only root may give a file away, so for everyone else this
        // does nothing (or changes only the group, where the user belongs to it).
        if (uid != ::geteuid() || gid != ::getegid())
            if (::fchown(m_fd, uid, gid) != 0) (void)::fchown(m_fd, static_cast<uid_t>(-1), gid);
    } else {
        mode = NewFileMode();
    }
    // After fchown, which clears the set-user-ID and set-group-ID bits.
    ::fchmod(m_fd, static_cast<mode_t>(mode));
    m_buffer.reserve(kBufferSize);
    return Status::Ok();
}

Status TAtomicFile::OpenStandardOutput()
{
    Discard();
    m_error.clear();
    m_writeError = 0;
    m_target = "standard output";
    m_fd = ProgramOutputDescriptor();
    m_direct = true;
    m_ownsFd = false;
    m_buffer.reserve(kBufferSize);
    return Status::Ok();
}

void TAtomicFile::Write(const void* data, std::size_t size)
{
    if (m_fd < 0 || !m_error.empty()) return;
    if (m_buffer.size() + size <= kBufferSize) {
        m_buffer.append(static_cast<const char*>(data), size);
        return;
    }
    // Large writes go straight to the file instead of through the buffer.
    if (!Flush()) return;
    if (size >= kBufferSize) {
        WriteAll(static_cast<const char*>(data), size);
        return;
    }
    m_buffer.append(static_cast<const char*>(data), size);
}

bool TAtomicFile::WriteAll(const char* p, std::size_t left)
{
    const TTransfer written = WriteFull(m_fd, p, left);
    if (written.Error == 0) return true;
    errno = written.Error;
    m_writeError = written.Error;
    m_error = Reason("cannot write", m_direct || m_unnamed ? m_target : m_tempPath);
    return false;
}

bool TAtomicFile::Flush()
{
    const bool ok = WriteAll(m_buffer.data(), m_buffer.size());
    m_buffer.clear();
    return ok;
}

Status TAtomicFile::LinkIntoPlace()
{
    if (!m_unnamed) {
        if (::rename(m_tempPath.c_str(), m_target.c_str()) != 0)
            return Status::Fail(Reason("cannot replace", m_target));
        return Status::Ok();
    }
    const std::string self = "/proc/self/fd/" + std::to_string(m_fd);
    // A new target gets the file's name at once; an existing one is replaced through a name
    // beside it, since a link never replaces a file.
    if (::linkat(AT_FDCWD, self.c_str(), AT_FDCWD, m_target.c_str(), AT_SYMLINK_FOLLOW) == 0)
        return Status::Ok();
    if (errno != EEXIST) return Status::Fail(Reason("cannot write", m_target));
    for (int attempt = 0; attempt < 100; ++attempt) {
        m_tempPath = RandomSibling(m_target);
        m_signalSlot = RegisterTemporary(m_tempPath);
        if (::linkat(AT_FDCWD, self.c_str(), AT_FDCWD, m_tempPath.c_str(), AT_SYMLINK_FOLLOW) == 0) {
            if (::rename(m_tempPath.c_str(), m_target.c_str()) == 0) return Status::Ok();
            return Status::Fail(Reason("cannot replace", m_target));
        }
        const int error = errno;
        UnregisterTemporary(m_signalSlot);
        m_tempPath.clear();
        if (error != EEXIST) {
            errno = error;
            return Status::Fail(Reason("cannot write", m_target));
        }
    }
    return Status::Fail("cannot find a free name beside \"" + m_target + "\"");
}

Status TAtomicFile::Commit()
{
    if (m_fd < 0) return Status::Fail("no file is open for writing");
    if (m_error.empty()) Flush();
    if (m_direct) {
        if (m_ownsFd && ::close(m_fd) != 0 && m_error.empty()) m_error = Reason("cannot write", m_target);
        m_fd = -1;
        if (!m_error.empty()) return Status::Fail(m_error);
        return Status::Ok();
    }
    if (m_error.empty() && ::fsync(m_fd) != 0) m_error = Reason("cannot flush", m_target);
    if (m_error.empty())
        if (Status s = LinkIntoPlace(); !s) m_error = s.message();
    if (::close(m_fd) != 0 && m_error.empty()) m_error = Reason("cannot close", m_target);
    m_fd = -1;
    if (!m_error.empty()) {
        Discard();
        return Status::Fail(m_error);
    }
    UnregisterTemporary(m_signalSlot);
    m_tempPath.clear();
    // Make the rename itself durable.
    const int dir = ::open(FolderOf(m_target).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir >= 0) {
        ::fsync(dir);
        ::close(dir);
    }
    return Status::Ok();
}

void TAtomicFile::Discard()
{
    if (m_fd >= 0) {
        if (m_ownsFd) ::close(m_fd);
        m_fd = -1;
    }
    if (!m_tempPath.empty()) {
        ::unlink(m_tempPath.c_str());
        m_tempPath.clear();
    }
    UnregisterTemporary(m_signalSlot);
    m_buffer.clear();
}

Status WriteFileAtomically(const std::string& path, std::string_view bytes)
{
    TAtomicFile file;
    if (Status s = file.Open(path); !s) return s;
    file.Write(bytes);
    return file.Commit();
}

Status CheckCanReplace(const std::string& target)
{
    std::string resolved;
    if (Status s = ResolveSymlinks(target, resolved); !s) return s;
    struct stat st {};
    if (::stat(resolved.c_str(), &st) == 0 && S_ISDIR(st.st_mode))
        return Status::Fail("\"" + target + "\" is a folder");
    const std::string folder = FolderOf(resolved);
    // Make (and drop) the temporary file a save would make: this also answers for root, for
    // read-only mounts and for access lists, which permission bits alone do not tell.
    int fd = CanLinkUnnamedFiles() ? ::open(folder.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600) : -1;
    if (fd >= 0) {
        ::close(fd);
        return Status::Ok();
    }
    std::string pattern = resolved + ".XXXXXX";
    fd = ::mkostemp(pattern.data(), O_CLOEXEC);
    if (fd < 0) return Status::Fail(Reason("cannot write in the folder of", target));
    ::close(fd);
    ::unlink(pattern.c_str());
    return Status::Ok();
}

} // namespace dexorin
