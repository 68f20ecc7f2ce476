#include "util/AtomicFile.h"

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <fcntl.h>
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
} // namespace

TAtomicFile::~TAtomicFile()
{
    Discard();
}

Status TAtomicFile::Open(const std::string& target)
{
    Discard();
    m_target = target;
    m_error.clear();
    m_written = 0;
    // A unique name (never "<name>.tmp"), so no other file of the user's is ever replaced.
    std::string pattern = target + ".XXXXXX";
    m_fd = mkostemp(pattern.data(), O_CLOEXEC);
    if (m_fd < 0) return Status::Fail(Reason("cannot create a file beside", target));
    m_tempPath = pattern;
    struct stat st {};
    mode_t mode = 0;
    if (stat(target.c_str(), &st) == 0) {
        mode = st.st_mode & 07777;
    } else {
        const mode_t mask = umask(0);
        umask(mask);
        mode = 0666 & ~mask;
    }
    fchmod(m_fd, mode);
    m_buffer.reserve(kBufferSize);
    return Status::Ok();
}

void TAtomicFile::Write(const void* data, std::size_t size)
{
    if (m_fd < 0 || !m_error.empty()) return;
    m_written += size;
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
    while (left > 0) {
        const ssize_t n = ::write(m_fd, p, left);
        if (n < 0) {
            if (errno == EINTR) continue;
            m_error = Reason("cannot write", m_tempPath);
            return false;
        }
        p += n;
        left -= static_cast<std::size_t>(n);
    }
    return true;
}

bool TAtomicFile::Flush()
{
    const bool ok = WriteAll(m_buffer.data(), m_buffer.size());
    m_buffer.clear();
    return ok;
}

Status TAtomicFile::Commit()
{
    if (m_fd < 0) return Status::Fail("no file is open for writing");
    if (m_error.empty()) Flush();
    if (m_error.empty() && ::fsync(m_fd) != 0) m_error = Reason("cannot flush", m_tempPath);
    if (::close(m_fd) != 0 && m_error.empty()) m_error = Reason("cannot close", m_tempPath);
    m_fd = -1;
    if (m_error.empty() && ::rename(m_tempPath.c_str(), m_target.c_str()) != 0)
        m_error = Reason("cannot replace", m_target);
    if (!m_error.empty()) {
        ::unlink(m_tempPath.c_str());
        m_tempPath.clear();
        return Status::Fail(m_error);
    }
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
        ::close(m_fd);
        m_fd = -1;
    }
    if (!m_tempPath.empty()) {
        ::unlink(m_tempPath.c_str());
        m_tempPath.clear();
    }
    m_buffer.clear();
}

Status WriteFileAtomically(const std::string& path, std::string_view bytes)
{
    TAtomicFile file;
    if (Status s = file.Open(path); !s) return s;
    file.Write(bytes);
    return file.Commit();
}

Status ReadWholeFile(const std::string& path, std::string& out, std::size_t maxSize)
{
    out.clear();
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return Status::Fail(Reason("cannot open", path));
    struct stat st {};
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return Status::Fail("\"" + path + "\" is not a regular file");
    }
    const auto size = static_cast<std::size_t>(st.st_size);
    if (size > maxSize) {
        ::close(fd);
        return Status::Fail("\"" + path + "\" is too large");
    }
    out.resize(size);
    std::size_t done = 0;
    while (done < size) {
        const ssize_t n = ::read(fd, out.data() + done, size - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        done += static_cast<std::size_t>(n);
    }
    ::close(fd);
    // A file that shrank while being read is taken as it was read.
    out.resize(done);
    return Status::Ok();
}

} // namespace dexorin
