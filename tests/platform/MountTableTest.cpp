/*
 * Tests the mountinfo parser and the mount classification helpers on fixed text only, so the
 * results do not depend on the machine. It covers splitting lines into entries, decoding octal and
 * udev escapes, deciding which mounts count as pseudo or kernel interface from type and mount
 * point together, and matching paths to mount points by whole components.
 */
#include "platform/MountTable.h"

#include <gtest/gtest.h>

namespace dexorin {
namespace {

// Lines as the kernel writes them, with optional fields, escapes and a line that is cut short.
constexpr const char* kMountInfo =
    "21 27 0:20 / /proc rw,relatime - proc proc rw\n"
    "27 1 254:0 / / rw,relatime shared:1 - ext4 /dev/vda rw\n"
    "30 27 8:17 / /media/user/My\\040Disk rw,nosuid shared:5 master:2 - vfat /dev/sdb1 rw,uid=1000\n"
    "31 27 0:45 /@home /home rw - btrfs /dev/nvme0n1p2 rw,subvol=/@home\n"
    "32 27 0:50 / /mnt/share rw - cifs //server/Share\\134x rw\n"
    "33 27 0:51 / /run/user/1000 rw - tmpfs tmpfs rw\n"
    "broken line\n"
    "34 27 7:0 / /snap/core/1 ro - squashfs /dev/loop0 ro\n"
    "35 27 0:60 / /tmp rw - tmpfs tmpfs rw";

TEST(MountInfo, ParsesFieldsAndDecodesEscapes)
{
    const auto entries = ParseMountInfo(kMountInfo);
    // The text has nine lines and "broken line" yields no entry, so there are eight; entries after
    // it shift down by one, which is why /tmp is entries[7] and not entries[8].
    ASSERT_EQ(entries.size(), 8u);
    EXPECT_EQ(entries[1].MountPoint, "/");
    EXPECT_EQ(entries[1].Major, 254u);
    EXPECT_EQ(entries[1].FileSystem, "ext4");
    // The "shared:5 master:2" fields before the "-" are skipped, and "\040" in the mount point
    // decodes to a space.
    EXPECT_EQ(entries[2].MountPoint, "/media/user/My Disk"); // optional fields skipped
    EXPECT_EQ(entries[2].Source, "/dev/sdb1");
    EXPECT_EQ(entries[2].Minor, 17u);
    EXPECT_EQ(entries[3].Root, "/@home");
    EXPECT_EQ(entries[3].Major, 0u); // btrfs: the device comes from the source
    // "\134" is the octal escape for a backslash, so "Share\134x" becomes "Share\x" in the source
    // field.
    EXPECT_EQ(entries[4].Source, "//server/Share\\x");
    EXPECT_EQ(entries[7].MountPoint, "/tmp"); // last line without a line feed
}

TEST(MountInfo, HostileTextNeverBreaksTheParser)
{
    // Only one thing is asserted: any entry the parser keeps has a file system type. These inputs
    // have an empty type, a non-numeric device, a cut-off escape and only dashes; how many entries
    // each one yields is left open.
    for (const char* text : {"", "\n\n", "1 2 3:4 / /x rw - \n", "1 2 x:y / /x rw - ext4 /dev/a rw\n",
                             "1 2 3:4 / /x\\04 rw - ext4 /dev/a\n", "- - - - - - - - -"}) {
        const auto entries = ParseMountInfo(text);
        for (const auto& e : entries)
            EXPECT_FALSE(e.FileSystem.empty()) << text;
    }
    EXPECT_EQ(DecodeMountEscapes("a\\04"), "a\\04"); // cut-off escape stays
    // Octal 011, 012, 040 and 134 give tab, newline, space and backslash.
    EXPECT_EQ(DecodeMountEscapes("\\011\\012\\040\\134"), "\t\n \\");
    // Udev escapes are hex: "\x20" gives a space, and "\x2" has only one digit after it, so it
    // stays as written.
    EXPECT_EQ(DecodeUdevEscapes("My\\x20Disk\\x2"), "My Disk\\x2");
}

TEST(MountInfo, PseudoMountsAreNotVolumes)
{
    // Pseudo: left out of the volumes offered to users. Kernel: not even looked at when a medium
    // is looked for; everything else may hold a catalogued folder.
    struct Case {
        const char* type;
        const char* mountPoint;
        // In every row where kernel is true, pseudo is true as well. Type alone does not decide:
        // tmpfs on /tmp is not pseudo but on /dev/shm it is, and ext4 on /runner is not, so /run
        // is matched as a whole component.
        bool pseudo, kernel;
    };
    const Case cases[] = {
        {"proc", "/proc", true, true},
        {"sysfs", "/sys", true, true},
        {"cgroup2", "/sys/fs/cgroup", true, true},
        {"devtmpfs", "/dev", true, true},
        {"tmpfs", "/run/user/1000", true, false},
        {"tmpfs", "/dev/shm", true, false},
        {"tmpfs", "/tmp", false, false},
        {"overlay", "/", false, false},
        {"overlay", "/var/lib/docker/overlay2/0123/merged", true, false},
        {"autofs", "/net", true, true},
        {"squashfs", "/snap/core/1", true, false},
        {"squashfs", "/media/cd", false, false},
        {"ext4", "/", false, false},
        {"vfat", "/media/usb", false, false},
        {"ext4", "/proc/fs/x", true, false},
        {"fuse.gvfsd-fuse", "/run/user/1000/gvfs", true, false},
        {"cifs", "/mnt/share", false, false},
        {"ext4", "/runner", false, false},
    };
    for (const Case& c : cases) {
        TMountEntry e;
        e.FileSystem = c.type;
        e.MountPoint = c.mountPoint;
        EXPECT_EQ(IsPseudoMount(e), c.pseudo) << c.type << " " << c.mountPoint;
        EXPECT_EQ(IsKernelInterfaceMount(e), c.kernel) << c.type << " " << c.mountPoint;
    }
}

TEST(MountInfo, PathUnderMountPoint)
{
    EXPECT_TRUE(IsPathUnder("/media/a", "/media/a"));
    EXPECT_TRUE(IsPathUnder("/media/a/x", "/media/a"));
    // Matching works on components, so a shared text prefix ("/media/ab" and "/media/a") is not
    // enough.
    EXPECT_FALSE(IsPathUnder("/media/ab", "/media/a"));
    EXPECT_TRUE(IsPathUnder("/anything", "/"));
    // A relative path is under no mount point, not even "/".
    EXPECT_FALSE(IsPathUnder("relative", "/"));
}

} // namespace
} // namespace dexorin
