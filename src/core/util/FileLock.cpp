#include "core/util/FileLock.h"

#include "core/util/FileIo.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace dexorin {

TFileStamp TFileStamp::Of(const std::string& path)
{
    TFileStamp stamp;
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) return stamp;
    stamp.Exists = true;
    stamp.Device = st.st_dev;
    stamp.Inode = st.st_ino;
    stamp.Size = st.st_size;
    stamp.ModifiedNs = static_cast<std::int64_t>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
    return stamp;
}

Status TFileLock::Lock(const std::string& path, TKind kind)
{
    Release();
    const int operation = (kind == Exclusive ? LOCK_EX : LOCK_SH) | LOCK_NB;
    // A save by another process may replace the file between opening and locking it; then the
    // lock is on a file nobody will read again, and it is taken again on the new one.
    for (int attempt = 0; attempt < 100; ++attempt) {
        std::string reason;
        const int fd = OpenRegularFileForReading(path, reason);
        if (fd < 0) return Status::Fail(reason);
        if (::flock(fd, operation) != 0) {
            const int error = errno;
            ::close(fd);
            if (error == EWOULDBLOCK)
                return Status::Fail("\"" + path +
                                    "\" is in use by another Dexorin program; try again when it is done");
            if (error == ENOLCK || error == EOPNOTSUPP || error == ENOSYS || error == EBADF)
                return Status::Ok(); // no locks on this file system
            errno = error;
            return Status::Fail("cannot lock \"" + path + "\": " + std::strerror(error));
        }
        struct stat locked {};
        struct stat now {};
        if (::fstat(fd, &locked) == 0 && ::stat(path.c_str(), &now) == 0 && locked.st_dev == now.st_dev &&
            locked.st_ino == now.st_ino) {
            m_fd = fd;
            return Status::Ok();
        }
        ::close(fd);
    }
    return Status::Fail("\"" + path + "\" keeps being replaced by another program");
}

void TFileLock::Release()
{
    if (m_fd >= 0) ::close(m_fd);
    m_fd = -1;
}

} // namespace dexorin
