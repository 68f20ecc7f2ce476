// The Linux volume table: mountinfo for the list, udev and libblkid for identity, sysfs for the
// drive type, statvfs for the sizes.
#include "platform/linux/SystemVolumes.h"

#include "core/util/FileIo.h"
#include "core/util/Log.h"
#include "platform/MountTable.h"
#include "platform/TimedCalls.h"
#include "platform/VolumeIdentity.h"
#include "platform/linux/BlkidProbe.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <climits>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <libudev.h>
#include <linux/fs.h>
#include <mutex>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/statfs.h>
#include <sys/statvfs.h>
#include <sys/sysmacros.h>
#include <thread>
#include <unistd.h>

namespace dexorin {

namespace {

// Limit for size queries and path resolution on mounts that MayNotAnswer flags; past it the volume
// is reported as not Ready, or the path is kept as written.
constexpr auto kNetworkTimeout = std::chrono::seconds(2);

// Total and Free are byte counts from statvfs; FsId is the first word of the statfs file-system
// id, which Describe uses as the raw serial of cifs and smb3 mounts.
struct TSpace {
    std::int64_t Total = 0, Free = 0;
    std::uint32_t FsId = 0;
};

// Shared by every table of the process: a hung mount keeps its one thread whoever asked.
TTimedCalls<TSpace>& SpaceCalls()
{
    static TTimedCalls<TSpace> calls;
    return calls;
}

// Like SpaceCalls, keyed by mount point, but for realpath calls on paths that lie on a mount that
// may not answer.
TTimedCalls<std::string>& ResolveCalls()
{
    static TTimedCalls<std::string> calls;
    return calls;
}

struct TUdevProperties {
    std::string Label, Uuid, Type;
    bool Cdrom = false;
};

// Returns nullopt both when udev is unavailable and when the device has no file-system type, no
// UUID and no CD-ROM flag, so FillIdentity falls back to libblkid in either case. The device and
// context references taken here are released before returning.
std::optional<TUdevProperties> UdevProperties(dev_t device)
{
    udev* u = udev_new();
    if (!u) {
        Log(TLogLevel::Warning, logcat::Platform, "udev is not available: volumes are identified without it");
        return std::nullopt;
    }
    std::optional<TUdevProperties> result;
    if (udev_device* d = udev_device_new_from_devnum(u, 'b', device)) {
        auto get = [d](const char* key) {
            const char* v = udev_device_get_property_value(d, key);
            return v ? std::string(v) : std::string();
        };
        TUdevProperties p{DecodeUdevEscapes(get("ID_FS_LABEL_ENC")), get("ID_FS_UUID"), get("ID_FS_TYPE"),
                          get("ID_CDROM") == "1"};
        // A device udev knows but reports nothing useful for counts as unknown, the same as no
        // udev at all.
        if (!p.Type.empty() || !p.Uuid.empty() || p.Cdrom) result = std::move(p);
        udev_device_unref(d);
    } else {
        Log(TLogLevel::Debug, logcat::Platform,
            "udev knows no block device " + std::to_string(major(device)) + ":" +
                std::to_string(minor(device)));
    }
    udev_unref(u);
    return result;
}

// btrfs and some others report a made-up device number: the mount source names the device.
std::optional<dev_t> BlockDeviceOf(const TMountEntry& e)
{
    // A zero major falls back to the source: only a /dev/ path that stat reports as a block device
    // gives a number, so a source such as "tmpfs" yields nullopt.
    if (e.Major != 0) return makedev(e.Major, e.Minor);
    struct stat st {};
    if (e.Source.starts_with("/dev/") && stat(e.Source.c_str(), &st) == 0 && S_ISBLK(st.st_mode))
        return st.st_rdev;
    return std::nullopt;
}

// Optical starts from udev's CD-ROM flag. Every other fact stays false when the sysfs link cannot
// be resolved.
TDeviceFacts DeviceFacts(dev_t device, bool udevCdrom)
{
    TDeviceFacts facts;
    facts.Optical = udevCdrom;
    const std::string sysLink =
        "/sys/dev/block/" + std::to_string(major(device)) + ":" + std::to_string(minor(device));
    char resolved[PATH_MAX];
    if (!realpath(sysLink.c_str(), resolved)) return facts;
    std::string disk = resolved;
    // A partition's sysfs folder holds a "partition" file and sits inside its disk's folder, so
    // for partitions the facts come from the whole disk, e.g. .../block/sda/sda1 becomes
    // .../block/sda.
    if (access((disk + "/partition").c_str(), F_OK) == 0) disk = disk.substr(0, disk.rfind('/'));
    const std::string name = disk.substr(disk.rfind('/') + 1);
    facts.Optical = facts.Optical || name.starts_with("sr");
    facts.Mmc = name.starts_with("mmcblk");
    std::string removable;
    // Removable only when the file reads and starts with '1'; an unreadable file counts as not
    // removable.
    facts.Removable = ReadWholeFile(disk + "/removable", removable) && removable.starts_with('1');
    return facts;
}

// Asks the mounted file system for its label; gives "" when the mount point cannot be opened or
// the ioctl fails.
std::string LabelFromIoctl(const std::string& mountPoint)
{
    const int fd = open(mountPoint.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return {};
    char label[FSLABEL_MAX] = {};
    const bool ok = ioctl(fd, FS_IOC_GETFSLABEL, label) == 0;
    close(fd);
    return ok ? std::string(label) : std::string();
}

// Any type other than "iso9660" is read as UDF, so callers pass only those two types.
std::optional<std::uint32_t> DescriptorSerial(const std::string& device, const std::string& type)
{
    const int fd = open(device.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) return std::nullopt;
    auto serial = type == "iso9660" ? ReadIsoSerial(fd) : ReadUdfSerial(fd);
    close(fd);
    return serial;
}

// Total counts every block, while Free counts only the blocks available to unprivileged users
// (f_bavail). Both are scaled by the fragment size, e.g. 1000 blocks of 4096 bytes give 4096000. A
// failing statfs leaves FsId at 0 but keeps the sizes.
std::optional<TSpace> QuerySpace(const std::string& mountPoint)
{
    struct statvfs sv {};
    if (statvfs(mountPoint.c_str(), &sv) != 0) {
        Log(TLogLevel::Info, logcat::Platform, "no sizes of '" + mountPoint + "': " + std::strerror(errno));
        return std::nullopt;
    }
    TSpace s;
    s.Total = static_cast<std::int64_t>(sv.f_blocks * sv.f_frsize);
    s.Free = static_cast<std::int64_t>(sv.f_bavail * sv.f_frsize);
    struct statfs fs {};
    if (statfs(mountPoint.c_str(), &fs) == 0) {
        int ids[2];
        static_assert(sizeof ids == sizeof fs.f_fsid);
        // The static_assert makes sure the two ints cover f_fsid exactly; only the first word is
        // kept.
        std::memcpy(ids, &fs.f_fsid, sizeof ids);
        s.FsId = static_cast<std::uint32_t>(ids[0]);
    }
    return s;
}

// Sources are tried in order of preference: udev; then libblkid when udev gave nothing or left the
// type as fuseblk; then the label ioctl when there is still no label. For fuseblk mounts the type
// found on the device replaces the generic one.
void FillIdentity(const TMountEntry& e, TVolume& v, TSerialFacts& serial)
{
    const auto device = BlockDeviceOf(e);
    std::optional<TUdevProperties> udevProps;
    if (device) udevProps = UdevProperties(*device);
    if (udevProps) {
        v.Label = udevProps->Label;
        serial.Uuid = udevProps->Uuid;
        if (!udevProps->Type.empty() && e.FileSystem == "fuseblk") v.FileSystem = udevProps->Type;
    }
    const bool isDevice = e.Source.starts_with("/dev/");
    // v.FileSystem still being "fuseblk" here means udev supplied no type, so the device is probed
    // even though udev answered.
    if ((!udevProps || (v.FileSystem == "fuseblk")) && isDevice) {
        if (const auto probed = ProbeVolume(e.Source)) {
            v.Label = probed->Label;
            serial.Uuid = probed->Uuid;
            if (e.FileSystem == "fuseblk") v.FileSystem = probed->FileSystem;
        }
    }
    // The ioctl opens the mount point, so it is skipped on mounts that may not answer in time.
    if (v.Label.empty() && !MayNotAnswer(e.FileSystem, e.Source)) v.Label = LabelFromIoctl(e.MountPoint);
    if ((v.FileSystem == "iso9660" || v.FileSystem == "udf") && isDevice)
        serial.RawSerial = DescriptorSerial(e.Source, v.FileSystem);
    // Without a block device, DriveTypeFor gets default facts and has only the type and source to
    // go on.
    if (device)
        v.DriveType =
            DriveTypeFor(v.FileSystem, e.Source, DeviceFacts(*device, udevProps && udevProps->Cdrom));
    else
        v.DriveType = DriveTypeFor(v.FileSystem, e.Source, {});
}

TVolume Describe(const TMountEntry& e)
{
    TVolume v;
    v.MountPoint = e.MountPoint;
    v.Device = e.Source;
    v.FileSystem = e.FileSystem;
    TSerialFacts serial;
    FillIdentity(e, v, serial);
    const std::string mountPoint = e.MountPoint;
    // The mount point is captured by value because a timed-out call keeps running on its own
    // thread after this function returns.
    const auto space = MayNotAnswer(e.FileSystem, e.Source)
                           ? SpaceCalls().Call(
                                 mountPoint, [mountPoint] { return QuerySpace(mountPoint); }, kNetworkTimeout)
                           : QuerySpace(mountPoint);
    v.Ready = space.has_value();
    if (space) {
        v.TotalBytes = space->Total;
        v.FreeBytes = space->Free;
        // cifs and smb3 mounts get no UUID or descriptor serial here, so the statfs file-system id
        // serves as their raw serial.
        if (v.FileSystem == "cifs" || v.FileSystem == "smb3") serial.RawSerial = space->FsId;
    }
    serial.FileSystem = v.FileSystem;
    serial.Source = e.Source;
    v.SerialNumber = SerialNumberFor(serial);
    if (serial.Uuid.empty() && !serial.RawSerial)
        Log(TLogLevel::Debug, logcat::Platform,
            "'" + e.MountPoint + "' (" + v.FileSystem + " on " + e.Source +
                ") has no UUID or serial of its own: its serial number is derived from type and source");
    return v;
}

// Of entries sharing a mount point the last one is visible: later mounts hide earlier ones.
std::vector<TMountEntry> VisibleMounts()
{
    std::string mountInfo;
    (void)ReadWholeFile("/proc/self/mountinfo", mountInfo); // unreadable: no volumes
    std::vector<TMountEntry> entries = ParseMountInfo(mountInfo);
    std::vector<TMountEntry> visible;
    // Walking backwards meets the newest mount of each point first, so each point is kept once,
    // with its latest entry.
    for (auto it = entries.rbegin(); it != entries.rend(); ++it) {
        const bool hidden = std::any_of(visible.begin(), visible.end(),
                                        [&](const TMountEntry& v) { return v.MountPoint == it->MountPoint; });
        if (!hidden) visible.push_back(*it);
    }
    // Path order for every caller, e.g. "/" before "/home" before "/media/usb".
    std::sort(visible.begin(), visible.end(),
              [](const TMountEntry& a, const TMountEntry& b) { return a.MountPoint < b.MountPoint; });
    return visible;
}

// The entry of mounts that holds path: the longest mount point that is a prefix of it.
const TMountEntry* MountOf(const std::vector<TMountEntry>& mounts, const std::string& path)
{
    const TMountEntry* best = nullptr;
    for (const TMountEntry& e : mounts)
        if (IsPathUnder(path, e.MountPoint) && (!best || e.MountPoint.size() > best->MountPoint.size()))
            best = &e;
    return best;
}

std::optional<std::string> RealPathOf(const std::string& path)
{
    char resolved[PATH_MAX];
    if (!realpath(path.c_str(), resolved)) return std::nullopt;
    return std::string(resolved);
}

// realpath, with a time limit when the path as written lies on a volume that may not answer.
std::string Resolve(const std::vector<TMountEntry>& mounts, const std::string& path)
{
    // Relative or empty paths get no mount lookup and are resolved without a time limit.
    const TMountEntry* written = path.empty() || path.front() != '/' ? nullptr : MountOf(mounts, path);
    const std::optional<std::string> resolved =
        written && MayNotAnswer(written->FileSystem, written->Source)
            ? ResolveCalls().Call(
                  written->MountPoint, [path] { return RealPathOf(path); }, kNetworkTimeout)
            : RealPathOf(path);
    // A path that fails to resolve, or times out, comes back unchanged.
    return resolved.value_or(path);
}

class TLinuxVolumeTable : public IVolumeTable {
public:
    // Each call reads mountinfo afresh, so the table holds no state between calls. List drops
    // pseudo mounts; ListAll drops only kernel-interface mounts.
    std::vector<TVolume> List() override
    {
        std::vector<TVolume> volumes;
        for (const TMountEntry& e : VisibleMounts())
            if (!IsPseudoMount(e)) volumes.push_back(Describe(e));
        return volumes;
    }

    std::vector<TVolume> ListAll() override
    {
        std::vector<TVolume> volumes;
        for (const TMountEntry& e : VisibleMounts())
            if (!IsKernelInterfaceMount(e)) volumes.push_back(Describe(e));
        return volumes;
    }

    std::optional<TVolume> VolumeOf(const std::string& path) override
    {
        const std::vector<TMountEntry> mounts = VisibleMounts();
        // The path is resolved first, so a symlink that leads onto another mount finds that mount.
        const TMountEntry* best = MountOf(mounts, Resolve(mounts, path));
        if (!best) return std::nullopt;
        return Describe(*best);
    }

    std::string ResolvePath(const std::string& path) override { return Resolve(VisibleMounts(), path); }

    // Lists every visible mount, pseudo ones included, without describing them, so no size queries
    // run.
    std::vector<std::string> MountPoints() override
    {
        std::vector<std::string> points;
        for (const TMountEntry& e : VisibleMounts())
            points.push_back(e.MountPoint);
        return points;
    }
};

} // namespace

// Each call builds a new table, but the timed-call pools behind it are shared by the whole
// process.
std::unique_ptr<IVolumeTable> MakeSystemVolumeTable()
{
    return std::make_unique<TLinuxVolumeTable>();
}

} // namespace dexorin
