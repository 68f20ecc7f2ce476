/*
 * Opens a file without blocking and keeps the descriptor only when fstat shows a regular file,
 * then switches it back to blocking reads; the destructor closes it.
 */
#include "core/scan/archive/RegularFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace dexorin {

TRegularFile::TRegularFile(const TFileAt& file)
{
    const int fd = file.Open(O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0) return;
    struct stat st {};
    const int flags = ::fcntl(fd, F_GETFL);
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || flags < 0 ||
        ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0) {
        ::close(fd);
        return;
    }
    m_fd = fd;
}

TRegularFile::~TRegularFile()
{
    if (m_fd >= 0) ::close(m_fd);
}

bool IsRegularFile(const std::string& path)
{
    // The temporary object closes its descriptor before this returns.
    return TRegularFile(path).IsOpen();
}

} // namespace dexorin
