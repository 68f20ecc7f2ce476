#include "core/scan/info/ByteSource.h"

#include "core/util/FileIo.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace dexorin {

bool TByteSource::ReadExact(std::uint64_t offset, std::size_t count, std::vector<std::uint8_t>& out,
                            std::size_t maxCount)
{
    if (count > maxCount || offset > Size() || count > Size() - offset) return false;
    out.resize(count);
    return ReadAt(offset, out) == count;
}

std::size_t TMemorySource::ReadAt(std::uint64_t offset, std::span<std::uint8_t> out)
{
    if (offset >= m_bytes.size() || out.empty()) return 0;
    const std::size_t count =
        std::min<std::size_t>(out.size(), m_bytes.size() - static_cast<std::size_t>(offset));
    std::memcpy(out.data(), m_bytes.data() + offset, count);
    return count;
}

TFileSource::TFileSource(const TFileAt& file)
{
    // O_NOATIME keeps a catalogue scan from touching access times; it is refused for files the
    // caller does not own, so fall back to a plain open.
    // O_NONBLOCK keeps a FIFO from stopping the scan at open; only regular files are kept.
    constexpr int kFlags = O_RDONLY | O_CLOEXEC | O_NONBLOCK;
    m_fd = file.Open(kFlags | O_NOATIME);
    if (m_fd < 0 && errno == EPERM) m_fd = file.Open(kFlags);
    if (m_fd < 0) return;
    struct stat st {};
    if (::fstat(m_fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(m_fd);
        m_fd = -1;
        return;
    }
    m_size = static_cast<std::uint64_t>(st.st_size);
    const auto want = static_cast<std::size_t>(std::min<std::uint64_t>(m_size, kHeadSize));
    m_headSize = ReadFullAt(m_fd, m_head.data(), want, 0).Bytes;
}

TFileSource::~TFileSource()
{
    if (m_fd >= 0) ::close(m_fd);
}

std::size_t TFileSource::ReadAt(std::uint64_t offset, std::span<std::uint8_t> out)
{
    if (m_fd < 0 || offset >= m_size || out.empty()) return 0;
    if (offset + out.size() <= m_headSize) {
        std::memcpy(out.data(), m_head.data() + offset, out.size());
        return out.size();
    }
    return ReadFullAt(m_fd, out.data(), out.size(), offset).Bytes;
}

} // namespace dexorin
