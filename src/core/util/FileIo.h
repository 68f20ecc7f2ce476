#pragma once
// Reading and writing file descriptors without losing data to signals: every call here is repeated
// when a signal interrupts it (EINTR), and the whole-buffer forms go on after short transfers.

#include "core/util/Status.h"

#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <string>
#include <sys/types.h>

namespace dexorin {

// Calls call() again for as long as it fails with EINTR; gives its last result (a system call's
// return value, -1 with errno set on failure).
template <typename Call>
auto RetryOnInterrupt(Call&& call)
{
    for (;;) {
        const auto result = call();
        if (!(result < 0 && errno == EINTR)) return result;
    }
}

// One read(2): the bytes read (0 at the end), or -1 with errno set.
[[nodiscard]] ssize_t ReadSome(int fd, void* buffer, std::size_t size);

// How far a whole-buffer transfer got: Bytes transferred, and the errno value that stopped it
// (0 when it stopped only at the end of the file, or did not stop).
struct TTransfer {
    std::size_t Bytes = 0;
    int Error = 0;
};
// Reads until size bytes are read, the end of the file or an error.
[[nodiscard]] TTransfer ReadFull(int fd, void* buffer, std::size_t size);
// The same with pread(2) from offset, leaving the file position alone.
[[nodiscard]] TTransfer ReadFullAt(int fd, void* buffer, std::size_t size, std::uint64_t offset);
// Writes all size bytes unless an error stops it (a write that takes nothing is an error, EIO).
[[nodiscard]] TTransfer WriteFull(int fd, const void* data, std::size_t size);

// Opens path for reading without ever blocking on a FIFO or a device: fails (with the reason)
// unless it is a regular file. Returns the descriptor (close-on-exec, blocking) or -1.
int OpenRegularFileForReading(const std::string& path, std::string& reason);

// Reads a whole regular file, to its end even when it gives no size (files of /proc and /sys).
// Fails with a reason, and leaves out empty, when it cannot be opened or read, is not a regular
// file (a FIFO is refused at once, never waited on) or is larger than maxSize bytes.
Status ReadWholeFile(const std::string& path, std::string& out, std::size_t maxSize = SIZE_MAX);

} // namespace dexorin
