/*
 * Tests how volume serial numbers and drive types are derived from file system facts, and the
 * CRC-32 and lane-sum helpers those rules use. It also runs the blkid-based probe on real images
 * made by mkfs tools in a temporary tree; each image test skips when its tool is missing. The
 * probe's serial is compared with sums the test computes itself from the raw image bytes. A last
 * test gives the probe and the descriptor readers zero-filled, missing, truncated and forged
 * images.
 */
#include "platform/VolumeIdentity.h"

#include "platform/linux/BlkidProbe.h"
#include "tests/support/TempTree.h"

#include <cstdlib>
#include <fcntl.h>
#include <fstream>
#include <gtest/gtest.h>
#include <unistd.h>
#include <vector>

namespace dexorin {
namespace {

using test::TempTree;

TEST(SerialNumber, RulesByFileSystem)
{
    struct Case {
        TSerialFacts facts;
        const char* expected;
    };
    // For types with no serial of their own, the expected value is the CRC of "type|source"
    // formatted as eight hex digits.
    const std::string crc = FormatSerial(Crc32("nfs4|host:/export"));
    const std::string vfatCrc = FormatSerial(Crc32("vfat|/dev/sdb1"));
    // Worked rules: vfat "1a2b-3c4d" loses the dash and is upper-cased; ntfs keeps the last eight
    // of its sixteen hex digits; ext4 and xfs keep the first eight of the UUID; iso9660, udf and
    // cifs use the numeric fourth field, so 0x12 gives "00000012".
    const Case cases[] = {
        {{"vfat", "/dev/sdb1", "1a2b-3c4d", {}}, "1A2B3C4D"},
        {{"exfat", "/dev/sdc1", "64A1-0F3E", {}}, "64A10F3E"},
        {{"ntfs", "/dev/sda2", "01D7A2B3C4D5E6F7", {}}, "C4D5E6F7"},
        {{"ntfs3", "/dev/sda2", "01d7a2b3c4d5e6f7", {}}, "C4D5E6F7"},
        {{"iso9660", "/dev/sr0", "2026-12-14-06-20-08-00", 0x0A0B0C0Du}, "0A0B0C0D"},
        {{"udf", "/dev/sr0", "", 0xDEADBEEFu}, "DEADBEEF"},
        {{"cifs", "//srv/share", "", 0x12u}, "00000012"},
        {{"ext4", "/dev/vda", "1b2c3d4e-0000-4000-8000-123456789abc", {}}, "1B2C3D4E"},
        {{"xfs", "/dev/vdb", "aabbccdd-eeff-0011-2233-445566778899", {}}, "AABBCCDD"},
        {{"nfs4", "host:/export", "", {}}, crc.c_str()},
        // A rule whose input is missing falls back to the checksum of type and source.
        {{"vfat", "/dev/sdb1", "", {}}, vfatCrc.c_str()},
    };
    for (const Case& c : cases)
        EXPECT_EQ(SerialNumberFor(c.facts), c.expected) << c.facts.FileSystem;
}

TEST(SerialNumber, ChecksumAndLanes)
{
    EXPECT_EQ(Crc32("123456789"), 0xCBF43926u); // the standard check value
    // The value is padded with zeros to eight upper-case hex digits.
    EXPECT_EQ(FormatSerial(0xAB), "000000AB");
    unsigned char block[8] = {1, 2, 3, 4, 0xFF, 0xFF, 0xFF, 0xFF};
    // Byte i goes to lane i % 4, and each lane wraps at 256. Lane 0 is 1+0xFF=0x00, lane 1 is
    // 0x01, lane 2 is 0x02 and lane 3 is 0x03. With false, lane 0 is the high byte (0x00010203);
    // with true, it is the low byte (0x03020100).
    EXPECT_EQ(LaneSum(block, 8, false), 0x00010203u); // byte sums wrap at 256
    EXPECT_EQ(LaneSum(block, 8, true), 0x03020100u);
}

TEST(DriveType, FromFileSystemSourceAndDevice)
{
    struct Case {
        const char* type;
        const char* source;
        TDeviceFacts device;
        std::uint8_t expected;
    };
    // iso9660 and udf give 5 whatever the source, and so does a /dev/sr0 with the first device
    // flag set. Sources with a host part, and gvfsd, give 4. The second or third flag gives 2.
    // tmpfs and ramfs give 6. Everything else, including overlay, gives 3.
    const Case cases[] = {
        {"iso9660", "/dev/loop3", {}, 5},
        {"udf", "/dev/sr0", {}, 5},
        {"vfat", "/dev/sr0", {true, false, false}, 5},
        {"nfs4", "host:/export", {}, 4},
        {"fuse.sshfs", "user@host:", {}, 4},
        {"cifs", "//host/share", {}, 4},
        {"ext4", "server:/data", {}, 4},
        {"vfat", "/dev/sdb1", {false, true, false}, 2},
        {"exfat", "/dev/mmcblk0p1", {false, false, true}, 2},
        {"ext4", "/dev/sdc1", {}, 3}, // a USB hard disk without the removable flag stays fixed
        {"btrfs", "/dev/nvme0n1p2", {}, 3},
        {"tmpfs", "tmpfs", {}, 6},
        {"ramfs", "none", {}, 6},
        {"overlay", "overlay", {}, 3},
        {"fuse.gvfsd-fuse", "gvfsd-fuse", {}, 4},
    };
    for (const Case& c : cases)
        EXPECT_EQ(DriveTypeFor(c.type, c.source, c.device), c.expected) << c.type << " " << c.source;
}

// File-system images made by the mkfs tools and probed without mounting them.
class ImageProbe : public ::testing::Test {
protected:
    // Runs a shell command line built only from fixed text and the temporary folder's path.
    bool Make(const std::string& tool, const std::string& command)
    {
        // "command -v" looks the tool up on PATH; the tool's name is kept in missing so the skip
        // message can show it.
        if (std::system(("command -v " + tool + " >/dev/null 2>&1").c_str()) != 0) {
            missing = tool;
            return false;
        }
        // Output is discarded, so only the exit status of the whole command line decides success.
        return std::system((command + " >/dev/null 2>&1").c_str()) == 0;
    }
    std::vector<unsigned char> ReadAll(const std::string& path)
    {
        std::ifstream in(path, std::ios::binary);
        // A file that cannot be opened gives an empty vector.
        return {std::istreambuf_iterator<char>(in), {}};
    }
    TempTree tree;
    std::string missing;
};

TEST_F(ImageProbe, VfatSerialAndLabel)
{
    const std::string image = tree.Path("fat.img");
    // -i sets the volume id and -n the label; the expected serial is that id in upper case.
    if (!Make("mkfs.vfat", "mkfs.vfat -C -i 1234ABCD -n DATA '" + image + "' 1440"))
        GTEST_SKIP() << "needs mkfs.vfat (dosfstools) " << missing;
    const auto v = ProbeVolume(image);
    ASSERT_TRUE(v);
    EXPECT_EQ(v->FileSystem, "vfat");
    EXPECT_EQ(v->Label, "DATA");
    EXPECT_EQ(v->SerialNumber, "1234ABCD");
}

TEST_F(ImageProbe, Ext4SerialFromUuid)
{
    const std::string image = tree.Path("ext.img");
    // The image is sized first with truncate; the serial must be the first eight hex digits of the
    // given UUID, upper-cased.
    if (!Make("mkfs.ext4", "truncate -s 4M '" + image +
                               "' && mkfs.ext4 -q -F -L Backup -U "
                               "c0ffee12-3456-4789-abcd-0123456789ab '" +
                               image + "'"))
        GTEST_SKIP() << "needs mkfs.ext4 (e2fsprogs) " << missing;
    const auto v = ProbeVolume(image);
    ASSERT_TRUE(v);
    EXPECT_EQ(v->FileSystem, "ext4");
    EXPECT_EQ(v->Label, "Backup");
    EXPECT_EQ(v->SerialNumber, "C0FFEE12");
}

TEST_F(ImageProbe, IsoSerialSumsTheJolietDescriptor)
{
    tree.File("content/readme.txt", "hello");
    const std::string image = tree.Path("cd.iso");
    if (!Make("genisoimage",
              "genisoimage -quiet -J -V MYDISC -o '" + image + "' '" + tree.Path("content") + "'"))
        GTEST_SKIP() << "needs genisoimage " << missing;
    const auto v = ProbeVolume(image);
    ASSERT_TRUE(v);
    EXPECT_EQ(v->FileSystem, "iso9660");
    EXPECT_EQ(v->Label, "MYDISC");
    // Sector 16 is the primary descriptor, 17 the Joliet one: the higher type wins.
    const auto bytes = ReadAll(image);
    // The image must be larger than 18 sectors, so sectors 16 and 17 exist in full before they are
    // indexed.
    ASSERT_GT(bytes.size(), 18u * 2048);
    ASSERT_EQ(bytes[16 * 2048], 1);
    ASSERT_EQ(bytes[17 * 2048], 2);
    const std::uint32_t joliet = LaneSum(&bytes[17 * 2048], 2048, false);
    // The two sums differ, so a matching serial shows that the probe took sector 17 and not sector
    // 16.
    EXPECT_NE(joliet, LaneSum(&bytes[16 * 2048], 2048, false));
    EXPECT_EQ(v->SerialNumber, FormatSerial(joliet));
}

TEST_F(ImageProbe, UdfSerialSumsTheFileSetDescriptor)
{
    const std::string image = tree.Path("disc.udf");
    if (!Make("mkudffs",
              "truncate -s 8M '" + image + "' && mkudffs --blocksize=2048 --label=UDFDISC '" + image + "'"))
        GTEST_SKIP() << "needs mkudffs (udftools) " << missing;
    const auto v = ProbeVolume(image);
    ASSERT_TRUE(v);
    EXPECT_EQ(v->FileSystem, "udf");
    EXPECT_EQ(v->Label, "UDFDISC");
    // Found here the plain way: the one block whose descriptor tag says File Set Descriptor
    // (identifier 256) and whose tag checksum holds.
    const auto bytes = ReadAll(image);
    std::vector<std::uint32_t> sums;
    for (std::size_t at = 0; at + 2048 <= bytes.size(); at += 2048) {
        const unsigned char* b = &bytes[at];
        unsigned sum = 0;
        // The tag checksum is the low byte of the sum of tag bytes 0 to 15, leaving out byte 4,
        // where the checksum itself is stored.
        for (int i = 0; i < 16; ++i)
            if (i != 4) sum += b[i];
        // Identifier 256 in little-endian form is byte 0 = 0 and byte 1 = 1; this block is summed
        // with the other lane order than the ISO test uses.
        if (b[0] == 0 && b[1] == 1 && (sum & 0xFF) == b[4]) sums.push_back(LaneSum(b, 2048, true));
    }
    // There must be exactly one candidate; otherwise the expected serial would be ambiguous.
    ASSERT_EQ(sums.size(), 1u);
    EXPECT_EQ(v->SerialNumber, FormatSerial(sums[0]));
}

TEST_F(ImageProbe, UnknownAndHostileImages)
{
    tree.File("zeros.img", std::string(64 * 1024, '\0'));
    // Neither a 64 KiB file of zeros nor a path that does not exist gives a volume.
    EXPECT_FALSE(ProbeVolume(tree.Path("zeros.img")));
    EXPECT_FALSE(ProbeVolume(tree.Path("missing.img")));
    // Descriptor readers on short and garbage input give nothing and read nothing out of bounds.
    std::string fake(40 * 2048, '\0');
    // The forged image has a type-1 descriptor with "CD001" at sector 16 and zeros everywhere
    // else; short.iso stops 100 bytes into that sector.
    fake[16 * 2048] = 1;
    fake.replace(16 * 2048 + 1, 5, "CD001");
    tree.File("short.iso", fake.substr(0, 16 * 2048 + 100)).File("fake.iso", fake);
    for (const char* name : {"short.iso", "fake.iso", "zeros.img"}) {
        const int fd = open(tree.Path(name).c_str(), O_RDONLY);
        ASSERT_GE(fd, 0);
        // The UDF reader finds nothing in any of the three files. The ISO reader accepts only
        // fake.iso, whose sector 16 is whole.
        EXPECT_FALSE(ReadUdfSerial(fd)) << name;
        if (std::string(name) == "fake.iso")
            EXPECT_TRUE(ReadIsoSerial(fd));
        else
            EXPECT_FALSE(ReadIsoSerial(fd)) << name;
        close(fd);
    }
}

} // namespace
} // namespace dexorin
