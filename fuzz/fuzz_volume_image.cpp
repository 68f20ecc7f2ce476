// The ISO 9660 and UDF descriptor readers on hostile media. The input is placed where each
// reader starts looking (sector 16 for ISO 9660, block 256 for the UDF anchor) in a memory file.
#include "platform/VolumeIdentity.h"

#include <cstddef>
#include <cstdint>
#include <sys/mman.h>
#include <unistd.h>

namespace {
void ReadAt(const std::uint8_t* data, std::size_t size, off_t offset, bool udf)
{
    const int fd = memfd_create("volume", 0);
    if (fd < 0) return;
    if (pwrite(fd, data, size, offset) == static_cast<ssize_t>(size)) {
        if (udf)
            (void)dexorin::ReadUdfSerial(fd);
        else
            (void)dexorin::ReadIsoSerial(fd);
    }
    close(fd);
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    ReadAt(data, size, 16 * 2048, false);
    ReadAt(data, size, 256 * 2048, true);
    return 0;
}
