#pragma once
// The volume layer: the mounted file systems of this machine with the identity a catalog keeps
// of them (label, serial number, file system, drive type, capacity). One small interface so
// tests can feed fake mount tables; the machine's own table is made by MakeSystemVolumeTable
// (platform/linux/SystemVolumes.h).

#include <cstdint>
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
    dtRamDisk = 6, // tmpfs, ramfs
};

// The drive information of one volume a scan records and the volume dialogs show.
struct TDRIVE_GEOMETRY {
    bool Valid = false; // the volume is mounted and answered
    std::int64_t TotalBytes = 0;
    std::int64_t FreeBytes = 0;
    std::string FileSystem;
    std::string SerialNumber; // 8 upper-case hex digits
    std::string VolumeLabel;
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
    // The sizes were read. The identity above never depends on it: a volume that does not
    // answer in time keeps its serial number, file system, drive type and label.
    bool Ready = true;
};

class IVolumeTable {
public:
    virtual ~IVolumeTable() = default;
    // The volumes offered to users, in mount-point order: no pseudo file systems.
    [[nodiscard]] virtual std::vector<TVolume> List() = 0;
    // The volume that holds path (the longest mount point that is a prefix of it), whatever file
    // system it is, pseudo ones included: a scanned folder always has a volume. nullopt only when
    // no mount holds the path (an empty table).
    [[nodiscard]] virtual std::optional<TVolume> VolumeOf(const std::string& path) = 0;
    // Every mounted file system that can hold catalogued files, in mount-point order: List() and
    // the file systems it leaves out for users (tmpfs under /dev and /run, overlay roots, ...),
    // but not the kernel's interfaces (proc, sysfs, cgroup, ...). By default List().
    [[nodiscard]] virtual std::vector<TVolume> ListAll() { return List(); }
    // path with links and "." / ".." resolved (realpath), or path as it is when that fails. The
    // machine's table gives up after a time limit on volumes that may not answer.
    [[nodiscard]] virtual std::string ResolvePath(const std::string& path);
    // Every mount point of the machine, volumes or not (a walk enters none of them). By default
    // the mount points of List().
    [[nodiscard]] virtual std::vector<std::string> MountPoints();
};

// True when path (trailing '/' ignored) is the mount point of a listed volume.
[[nodiscard]] bool IsDriveRoot(IVolumeTable& volumes, const std::string& path);
// Drive information of the volume holding path; Valid false when none or not ready.
[[nodiscard]] TDRIVE_GEOMETRY DriveGeometry(IVolumeTable& volumes, const std::string& path);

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
