#include "platform/Volumes.h"

#include "platform/FileAttributes.h"
#include "support/TempTree.h"

#include <cctype>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <gtest/gtest.h>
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

TEST(SystemVolumeTable, ListsOnlyRealVolumesWithWellFormedIdentity)
{
    const auto table = MakeSystemVolumeTable();
    for (const TVolume& v : table->List()) {
        EXPECT_NE(v.FileSystem, "proc");
        EXPECT_NE(v.FileSystem, "sysfs");
        EXPECT_EQ(v.SerialNumber.size(), 8u) << v.MountPoint;
        for (char c : v.SerialNumber)
            EXPECT_TRUE(std::isxdigit(static_cast<unsigned char>(c)) && !std::islower(c));
        EXPECT_TRUE(v.DriveType >= 2 && v.DriveType <= 5) << v.MountPoint;
    }
    EXPECT_FALSE(table->VolumeOf("/proc/self"));
    const auto points = table->MountPoints();
    EXPECT_NE(std::find(points.begin(), points.end(), "/proc"), points.end()); // a walk must avoid it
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
