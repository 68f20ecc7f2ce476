#pragma once
// The volume layer: the mounted file systems of this machine with the identity a catalog keeps
// of them (label, serial number, file system, drive type, capacity). One small interface so
// tests can feed fake mount tables; LinuxVolumes reads /proc/self/mountinfo, udev and blkid.

#include "scan/ScanTypes.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace dexorin {

// Drive type codes as catalogs store them.
enum TDriveType : std::uint8_t {
    dtUnknown = 0,
    dtRemovable = 2,
    dtFixed = 3,
    dtNetwork = 4,
    dtCdRom = 5,
};

struct TVolume {
    std::string MountPoint; // absolute, without trailing '/' except for "/"
    std::string Device;     // mount source ("/dev/sdb1", "//host/share", ...)
    std::string FileSystem; // the real type ("vfat", "ext4", "iso9660", ...)
    std::string Label;
    std::string SerialNumber; // 8 upper-case hex digits
    std::uint8_t DriveType = dtFixed;
    std::int64_t TotalBytes = 0;
    std::int64_t FreeBytes = 0;
    bool Ready = true;
};

class IVolumeTable {
public:
    virtual ~IVolumeTable() = default;
    // The mounted volumes in mount-point order.
    [[nodiscard]] virtual std::vector<TVolume> List() = 0;
    // The volume that holds path (the longest mount point that is a prefix of it); nullopt when
    // the path lies on no listed volume (a pseudo file system, or an empty table).
    [[nodiscard]] virtual std::optional<TVolume> VolumeOf(const std::string& path) = 0;
    // Every mount point of the machine, volumes or not (a walk enters none of them). By default
    // the mount points of List().
    [[nodiscard]] virtual std::vector<std::string> MountPoints();
};

// True when path (trailing '/' ignored) is the mount point of a listed volume.
[[nodiscard]] bool IsDriveRoot(IVolumeTable& volumes, const std::string& path);
// Drive information of the volume holding path; Valid false when none or not ready.
[[nodiscard]] TDRIVE_GEOMETRY DriveGeometry(IVolumeTable& volumes, const std::string& path);

// The machine's real volume table: /proc/self/mountinfo without pseudo file systems, identity
// from udev, else libblkid, else FS_IOC_GETFSLABEL; sizes from statvfs, asked with a time limit
// on network volumes (a volume that does not answer in time is listed as not Ready).
[[nodiscard]] std::unique_ptr<IVolumeTable> MakeSystemVolumeTable();

// A volume table from fixed entries, for tests and tools.
class TFixedVolumeTable : public IVolumeTable {
public:
    explicit TFixedVolumeTable(std::vector<TVolume> volumes);
    std::vector<TVolume> List() override { return m_volumes; }
    std::optional<TVolume> VolumeOf(const std::string& path) override;
    std::vector<TVolume>& Volumes() { return m_volumes; }

private:
    std::vector<TVolume> m_volumes;
};

} // namespace dexorin
