#include "core/util/FileIo.h"

#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace dexorin {

ssize_t ReadSome(int fd, void* buffer, std::size_t size)
{
    return RetryOnInterrupt([&] { return ::read(fd, buffer, size); });
}

namespace {
// Repeats transfer(done) until size bytes are through, transfer gives 0 (the end, or for a write
// nothing taken) or an error.
template <typename Transfer>
TTransfer Repeat(std::size_t size, bool zeroIsError, Transfer transfer)
{
    TTransfer t;
    while (t.Bytes < size) {
        const ssize_t n = RetryOnInterrupt([&] { return transfer(t.Bytes); });
        if (n < 0 || (n == 0 && zeroIsError)) {
            t.Error = n < 0 ? errno : EIO;
            break;
        }
        if (n == 0) break;
        t.Bytes += static_cast<std::size_t>(n);
    }
    return t;
}
} // namespace

TTransfer ReadFull(int fd, void* buffer, std::size_t size)
{
    auto* bytes = static_cast<char*>(buffer);
    return Repeat(size, false, [&](std::size_t done) { return ::read(fd, bytes + done, size - done); });
}

TTransfer ReadFullAt(int fd, void* buffer, std::size_t size, std::uint64_t offset)
{
    auto* bytes = static_cast<char*>(buffer);
    return Repeat(size, false, [&](std::size_t done) {
        return ::pread(fd, bytes + done, size - done, static_cast<off_t>(offset + done));
    });
}

TTransfer WriteFull(int fd, const void* data, std::size_t size)
{
    const auto* bytes = static_cast<const char*>(data);
    return Repeat(size, true, [&](std::size_t done) { return ::write(fd, bytes + done, size - done); });
}

int OpenRegularFileForReading(const std::string& path, std::string& reason)
{
    // Non-blocking, so that opening a FIFO without a writer returns at once; the type is then
    // checked on what was opened, not on the name, which may have changed in between.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0) {
        reason = "cannot open \"" + path + "\": " + std::strerror(errno);
        return -1;
    }
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        reason =
            S_ISDIR(st.st_mode) ? "\"" + path + "\" is a folder" : "\"" + path + "\" is not a regular file";
        ::close(fd);
        return -1;
    }
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    return fd;
}

Status ReadWholeFile(const std::string& path, std::string& out, std::size_t maxSize)
{
    out.clear();
    std::string reason;
    const int fd = OpenRegularFileForReading(path, reason);
    if (fd < 0) return Status::Fail(reason);
    const auto fail = [&](std::string why) {
        ::close(fd);
        out.clear();
        return Status::Fail(std::move(why));
    };
    const auto readError = [&](int error) {
        return fail("cannot read \"" + path + "\": " + std::strerror(error));
    };
    const std::string tooLarge = "\"" + path + "\" is too large";
    struct stat st {};
    ::fstat(fd, &st);
    const auto size = static_cast<std::size_t>(st.st_size);
    if (size > maxSize) return fail(tooLarge);
    out.resize(size);
    TTransfer t = ReadFull(fd, out.data(), size);
    if (t.Error != 0) return readError(t.Error);
    // A file that shrank is taken as it was read. The size is only where reading starts: the file
    // may have grown, and /proc and /sys files give none at all, so reading goes on to the end.
    out.resize(t.Bytes);
    if (t.Bytes == size) {
        char chunk[16384];
        do {
            t = ReadFull(fd, chunk, sizeof chunk);
            if (t.Error != 0) return readError(t.Error);
            if (t.Bytes > maxSize - out.size()) return fail(tooLarge);
            out.append(chunk, t.Bytes);
        } while (t.Bytes == sizeof chunk);
    }
    ::close(fd);
    return Status::Ok();
}

} // namespace dexorin
