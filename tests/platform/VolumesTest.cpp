#include "platform/Volumes.h"

#include "platform/FileAttributes.h"
#include "platform/MountTable.h"
#include "platform/TimedCalls.h"
#include "platform/VolumeIdentity.h"
#include "platform/linux/SystemVolumes.h"
#include "tests/support/TempTree.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <mutex>
#include <sys/mount.h>
#include <sys/xattr.h>
#include <unistd.h>

namespace dexorin {
namespace {

TVolume MakeVolume(const char* mountPoint, bool ready = true)
{
    TVolume v;
    v.MountPoint = mountPoint;
    v.Label = std::string("L") + mountPoint;
    v.SerialNumber = "0000ABCD";
    v.TotalBytes = 100;
    v.FreeBytes = 40;
    v.Ready = ready;
    return v;
}

TEST(FixedVolumeTable, LongestMountPointHoldsThePath)
{
    TFixedVolumeTable table(
        {MakeVolume("/"), MakeVolume("/media/a"), MakeVolume("/media/ab"), MakeVolume("/mnt/gone", false)});
    struct Case {
        const char* path;
        const char* mountPoint;
    };
    for (const Case c : {Case{"/media/a/x/y", "/media/a"}, Case{"/media/ab", "/media/ab"},
                         Case{"/media/abc", "/"}, Case{"/media/a/", "/media/a"}, Case{"/etc", "/"}}) {
        const auto v = table.VolumeOf(c.path);
        ASSERT_TRUE(v) << c.path;
        EXPECT_EQ(v->MountPoint, c.mountPoint) << c.path;
    }
    EXPECT_TRUE(IsDriveRoot(table, "/media/a/"));
    EXPECT_FALSE(IsDriveRoot(table, "/media/a/x"));
    const TDRIVE_GEOMETRY g = DriveGeometry(table, "/media/ab/file");
    EXPECT_TRUE(g.Valid);
    EXPECT_EQ(g.VolumeLabel, "L/media/ab");
    EXPECT_EQ(g.FreeBytes, 40);
    EXPECT_FALSE(DriveGeometry(table, "/mnt/gone/x").Valid); // not ready
    EXPECT_EQ(table.MountPoints().size(), 4u);
}

bool WellFormedSerial(const std::string& serial)
{
    return serial.size() == 8 && std::all_of(serial.begin(), serial.end(), [](char c) {
               return std::isxdigit(static_cast<unsigned char>(c)) &&
                      !std::islower(static_cast<unsigned char>(c));
           });
}

bool Lists(const std::vector<TVolume>& volumes, const std::string& mountPoint)
{
    return std::any_of(volumes.begin(), volumes.end(),
                       [&](const TVolume& v) { return v.MountPoint == mountPoint; });
}

// Whatever this machine mounts: the folder a test writes to, and even /proc, lie on a volume
// with an identity; the users' list holds no kernel interface.
TEST(SystemVolumeTable, EveryFolderLiesOnAVolumeWithAnIdentity)
{
    const auto table = MakeSystemVolumeTable();
    test::TempTree tree;
    for (const std::string& path : {tree.Root(), std::string("/proc/self")}) {
        const auto v = table->VolumeOf(path);
        ASSERT_TRUE(v) << path;
        EXPECT_TRUE(WellFormedSerial(v->SerialNumber)) << path << ": " << v->SerialNumber;
        EXPECT_FALSE(v->FileSystem.empty()) << path;
        EXPECT_TRUE(v->DriveType >= dtRemovable && v->DriveType <= dtRamDisk) << path;
    }
    EXPECT_TRUE(Lists(table->ListAll(), table->VolumeOf(tree.Root())->MountPoint));
    for (const TVolume& v : table->List()) {
        EXPECT_NE(v.FileSystem, "proc");
        EXPECT_NE(v.FileSystem, "sysfs");
        EXPECT_TRUE(WellFormedSerial(v.SerialNumber)) << v.MountPoint;
    }
    const auto points = table->MountPoints();
    EXPECT_NE(std::find(points.begin(), points.end(), "/proc"), points.end()); // a walk must avoid it
}

// A tmpfs and an overlay made for the test (root only): each gets the stable identity of its
// type and source, a drive type and, for the tmpfs, its capacity.
TEST(SystemVolumeTable, TmpfsAndOverlayMountsGetAnIdentity)
{
    test::TempTree tree;
    tree.Dir("ram").Dir("lower").File("lower/x", "x").Dir("upper").Dir("work").Dir("merged");
    if (mount("dexorin-ram", tree.Path("ram").c_str(), "tmpfs", 0, "size=1m") != 0)
        GTEST_SKIP() << "cannot mount a tmpfs here: " << std::strerror(errno);
    test::TMountGuard ram(tree.Path("ram"));
    const std::string options = "lowerdir=" + tree.Path("lower") + ",upperdir=" + tree.Path("upper") +
                                ",workdir=" + tree.Path("work");
    const bool overlay =
        mount("dexorin-ovl", tree.Path("merged").c_str(), "overlay", 0, options.c_str()) == 0;
    test::TMountGuard merged(overlay ? tree.Path("merged") : std::string());

    const auto table = MakeSystemVolumeTable();
    struct Case {
        std::string mountPoint;
        const char* type;
        const char* source;
        std::uint8_t driveType;
        bool offered;
    };
    // A tmpfs is offered unless it lies under /dev or /run (where the test's folder may be).
    const bool ramOffered = !IsPathUnder(tree.Root(), "/dev") && !IsPathUnder(tree.Root(), "/run");
    std::vector<Case> cases = {{tree.Path("ram"), "tmpfs", "dexorin-ram", dtRamDisk, ramOffered}};
    if (overlay) cases.push_back({tree.Path("merged"), "overlay", "dexorin-ovl", dtFixed, false});
    const std::vector<TVolume> all = table->ListAll();
    const std::vector<TVolume> offered = table->List();
    for (const Case& c : cases) {
        const auto v = table->VolumeOf(c.mountPoint + "/x");
        ASSERT_TRUE(v) << c.type;
        EXPECT_EQ(v->MountPoint, c.mountPoint);
        EXPECT_EQ(v->FileSystem, c.type);
        EXPECT_EQ(v->SerialNumber, SerialNumberFor({c.type, c.source, "", std::nullopt})) << c.type;
        EXPECT_EQ(v->DriveType, c.driveType) << c.type;
        EXPECT_TRUE(v->Ready) << c.type;
        EXPECT_TRUE(Lists(all, c.mountPoint)) << c.type;
        EXPECT_EQ(Lists(offered, c.mountPoint), c.offered) << c.type;
    }
    EXPECT_EQ(table->VolumeOf(tree.Path("ram"))->TotalBytes, 1 << 20);
    if (!overlay) GTEST_SKIP() << "overlay mounts are not available here; the tmpfs was checked";
}

// A query that never returns (a hung network mount) holds one thread, however often it is asked.
TEST(TimedCalls, AHungQueryHoldsOneThreadAndCallsGiveUpInTime)
{
    TTimedCalls<int> calls;
    std::mutex gate;
    std::unique_lock hang(gate);
    const auto hung = [&]() -> std::optional<int> {
        const std::lock_guard wait(gate);
        return 1;
    };
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(calls.Call("/mnt/nfs", hung, std::chrono::milliseconds(20)), std::nullopt);
    EXPECT_EQ(calls.Started(), 1);
    // Another mount is not held up by the hung one.
    EXPECT_EQ(calls.Call(
                  "/mnt/other", [] { return std::optional<int>(7); }, std::chrono::seconds(30)),
              7);
    // Once it answers, the mount is asked again, on a thread of its own.
    hang.unlock();
    EXPECT_EQ(calls.Call(
                  "/mnt/nfs", [] { return std::optional<int>(2); }, std::chrono::seconds(30)),
              2);
    EXPECT_EQ(calls.Started(), 3);
}

TEST(Attributes, DerivedFromModeAndName)
{
    struct Case {
        mode_t mode;
        const char* name;
        std::uint16_t expected;
    };
    const Case cases[] = {
        {S_IFREG | 0644, "a", 0x20},  {S_IFREG | 0444, "a", 0x21},  {S_IFREG | 0644, ".a", 0x22},
        {S_IFDIR | 0755, "d", 0x10},  {S_IFDIR | 0555, ".d", 0x13}, {S_IFIFO | 0644, "p", 0x04},
        {S_IFSOCK | 0755, "s", 0x04}, {S_IFCHR | 0600, "c", 0x04},  {S_IFREG | 0244, "w", 0x20},
        {S_IFREG | 0044, "x", 0x21},  {S_IFREG | 0644, "", 0x20},
    };
    for (const Case& c : cases) {
        struct stat st {};
        st.st_mode = c.mode;
        EXPECT_EQ(DerivedAttributes(c.name, st), c.expected) << std::oct << c.mode << " " << c.name;
        EXPECT_EQ(EntryAttributes(TAttributeSource::Derived, -1, c.name, st), c.expected);
    }
}

// The real-bits paths read through the folder's descriptor. A user xattr of the cifs name can be
// set on any file system that has user xattrs, which shows the plumbing and the byte order; where
// the file system has no such bits (the vfat ioctl on ext4) the derived bits apply.
TEST(Attributes, RealBitsReadThroughTheFolderDescriptor)
{
    test::TempTree tree;
    tree.File("file", "x").Dir("dir").File("plain", "x");
    const std::uint32_t fileBits = 0x27; // archive, system, hidden, read-only
    const std::uint32_t dirBits = 0x02;  // hidden (the directory bit comes from the mode)
    if (setxattr(tree.Path("file").c_str(), "user.cifs.dosattrib", &fileBits, 4, 0) != 0)
        GTEST_SKIP() << "no user xattrs here: " << std::strerror(errno);
    ASSERT_EQ(setxattr(tree.Path("dir").c_str(), "user.cifs.dosattrib", &dirBits, 4, 0), 0);
    const int dirFd = open(tree.Root().c_str(), O_RDONLY | O_DIRECTORY);
    ASSERT_GE(dirFd, 0);
    struct Case {
        TAttributeSource source;
        const char* name;
        std::uint16_t expected;
    };
    for (const Case c :
         {Case{TAttributeSource::Cifs, "file", 0x27}, Case{TAttributeSource::Cifs, "dir", 0x12},
          Case{TAttributeSource::Cifs, "plain", 0x20}, Case{TAttributeSource::Vfat, "file", 0x20},
          Case{TAttributeSource::Ntfs, "dir", 0x10}}) {
        struct stat st {};
        ASSERT_EQ(fstatat(dirFd, c.name, &st, AT_SYMLINK_NOFOLLOW), 0);
        EXPECT_EQ(EntryAttributes(c.source, dirFd, c.name, st), c.expected) << c.name;
    }
    EXPECT_EQ(AttributeSourceOf(dirFd), TAttributeSource::Derived);
    close(dirFd);
}

} // namespace
} // namespace dexorin
