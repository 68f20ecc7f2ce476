// ProbeVolume on libblkid: superblock probing of a device or image file, never mounting it.
#include "platform/linux/BlkidProbe.h"

#include "core/util/Log.h"
#include "platform/VolumeIdentity.h"

#include <blkid/blkid.h>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <unistd.h>

namespace dexorin {

namespace {

// Lets unique_ptr free the probe on every return path of ProbeVolume.
struct TProbeCloser {
    void operator()(blkid_probe probe) const { blkid_free_probe(probe); }
};
using TProbePtr = std::unique_ptr<std::remove_pointer_t<blkid_probe>, TProbeCloser>;

std::string Lookup(blkid_probe probe, const char* name)
{
    const char* value = nullptr;
    std::size_t length = 0;
    // A lookup that fails or yields no value gives "".
    if (blkid_probe_lookup_value(probe, name, &value, &length) != 0 || !value) return {};
    // Lengths include the terminating zero.
    return std::string(value, length > 0 ? length - 1 : 0);
}

// Only iso9660 and udf have raw sums read from the medium; every other type gets nullopt and falls
// to the UUID or CRC rules.
std::optional<std::uint32_t> RawSerialOf(int fd, const std::string& type)
{
    if (type == "iso9660") return ReadIsoSerial(fd);
    if (type == "udf") return ReadUdfSerial(fd);
    return std::nullopt;
}

} // namespace

std::optional<TProbedVolume> ProbeVolume(const std::string& deviceOrImage)
{
    // The same descriptor serves libblkid and the raw descriptor reads, which use pread at fixed
    // offsets, so the probe's file position does not matter.
    const int fd = open(deviceOrImage.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) {
        Log(TLogLevel::Info, logcat::Platform,
            "cannot probe '" + deviceOrImage + "': " + std::strerror(errno));
        return std::nullopt;
    }
    std::optional<TProbedVolume> result;
    TProbePtr probe(blkid_new_probe());
    // Offset 0 and size 0 make libblkid probe the whole device or file.
    if (probe && blkid_probe_set_device(probe.get(), fd, 0, 0) == 0) {
        blkid_probe_enable_superblocks(probe.get(), 1);
        blkid_probe_set_superblocks_flags(probe.get(),
                                          BLKID_SUBLKS_LABEL | BLKID_SUBLKS_UUID | BLKID_SUBLKS_TYPE);
        // Any nonzero result leaves result empty, which is logged after the descriptor is closed.
        if (blkid_do_safeprobe(probe.get()) == 0) {
            TProbedVolume v;
            v.FileSystem = Lookup(probe.get(), "TYPE");
            v.Label = Lookup(probe.get(), "LABEL");
            v.Uuid = Lookup(probe.get(), "UUID");
            v.SerialNumber =
                SerialNumberFor({v.FileSystem, deviceOrImage, v.Uuid, RawSerialOf(fd, v.FileSystem)});
            result = std::move(v);
        }
    }
    close(fd);
    if (!result)
        Log(TLogLevel::Info, logcat::Platform, "libblkid found no file system on '" + deviceOrImage + "'");
    return result;
}

} // namespace dexorin
