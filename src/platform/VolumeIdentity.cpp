/*
 * Turns what is known of a volume into the identity a catalog keeps. SerialNumberFor picks a
 * serial by file system from the UUID, a raw descriptor sum or a CRC-32 of type and source, and
 * DriveTypeFor picks the drive type code from the type, the source and the device flags. The raw
 * sums come from ReadIsoSerial and ReadUdfSerial, which read a few fixed blocks with pread through
 * ReadAt and fold one descriptor block into 32 bits with LaneSum. The UDF reader first walks the
 * volume descriptor sequence with ReadUdfLayout to find where the File Set Descriptor lies.
 */
#include "platform/VolumeIdentity.h"

#include "core/util/Format.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>
#include <unistd.h>
#include <vector>
#include <zlib.h>

namespace dexorin {

namespace {

bool IsOneOf(std::string_view value, std::initializer_list<std::string_view> list)
{
    return std::find(list.begin(), list.end(), value) != list.end();
}

// Keeps only the hex digits and passes them to UpperAscii, so a vfat UUID "1a2b-3c4d" gives
// "1A2B3C4D", and an empty UUID gives "".
std::string HexDigitsOnly(std::string_view text)
{
    std::string out;
    for (char c : text)
        if (std::isxdigit(static_cast<unsigned char>(c))) out.push_back(c);
    return UpperAscii(out);
}

// Depends only on type and source, so the same mount source of the same type gets the same serial
// every time.
std::string FallbackSerial(const TSerialFacts& f)
{
    return FormatSerial(Crc32(f.FileSystem + "|" + f.Source));
}

// Loops because pread may return fewer bytes than asked. End of file (0) or an error (-1) gives
// false, so a block that runs past the end of an image is never half used.
bool ReadAt(int fd, std::uint64_t offset, unsigned char* buffer, std::size_t size)
{
    std::size_t done = 0;
    while (done < size) {
        const ssize_t n = pread(fd, buffer + done, size - done, static_cast<off_t>(offset + done));
        if (n <= 0) return false;
        done += static_cast<std::size_t>(n);
    }
    return true;
}

// Little-endian: the bytes 0x02 0x00 give 2.
std::uint16_t Le16(const unsigned char* p)
{
    return static_cast<std::uint16_t>(p[0] | (p[1] << 8));
}
std::uint32_t Le32(const unsigned char* p)
{
    return static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
           (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}

// Every ISO 9660 volume descriptor fills one such sector; it also caps how much of a UDF block
// LaneSum covers.
constexpr std::size_t kSector = 2048;

// UDF: the anchor at block 256 names the volume descriptor sequence; its partition and logical
// volume descriptors say where the File Set Descriptor lies.
struct TUdfLayout {
    std::uint32_t BlockSize = 0;
    std::uint32_t PartitionStart = 0;
    std::uint32_t FsdBlock = 0;
    bool HavePartition = false, HaveVolume = false;
};

// buf is sized to the block first, so callers can index descriptor offsets inside it; tag is its
// first two bytes, little-endian.
bool ReadUdfTag(int fd, std::uint64_t offset, std::size_t size, std::vector<unsigned char>& buf,
                std::uint16_t& tag)
{
    buf.assign(size, 0);
    if (!ReadAt(fd, offset, buf.data(), size)) return false;
    tag = Le16(buf.data());
    return true;
}

std::optional<TUdfLayout> ReadUdfLayout(int fd, std::uint32_t blockSize)
{
    std::vector<unsigned char> b;
    std::uint16_t tag = 0;
    // The anchor must carry tag 2 at block 256 of the guessed block size; anything else means this
    // block size (or the medium) does not fit.
    if (!ReadUdfTag(fd, 256ull * blockSize, blockSize, b, tag) || tag != 2) return std::nullopt;
    // The sequence's length in bytes and its first block, both read from the anchor. A length of
    // 32768 with 2048-byte blocks gives 16 blocks to walk.
    const std::uint32_t length = Le32(&b[16]);
    const std::uint32_t location = Le32(&b[20]);
    TUdfLayout layout;
    layout.BlockSize = blockSize;
    const std::uint32_t blocks = std::min<std::uint32_t>(length / blockSize, 64); // bounded walk
    for (std::uint32_t i = 0; i < blocks; ++i) {
        if (!ReadUdfTag(fd, (static_cast<std::uint64_t>(location) + i) * blockSize, blockSize, b, tag)) break;
        if (tag == 8) break; // terminating descriptor
        // Only the first tag-5 and the first tag-6 blocks count; later ones are skipped. A failed
        // read or tag 8 ends the walk early, and the layout is kept only when both were seen.
        if (tag == 5 && !layout.HavePartition) {
            layout.PartitionStart = Le32(&b[188]);
            layout.HavePartition = true;
        } else if (tag == 6 && !layout.HaveVolume) {
            layout.FsdBlock = Le32(&b[252]); // LogicalVolumeContentsUse: long_ad, block at +4
            layout.HaveVolume = true;
        }
    }
    if (!layout.HavePartition || !layout.HaveVolume) return std::nullopt;
    return layout;
}

} // namespace

std::string FormatSerial(std::uint32_t serial)
{
    char text[9];
    std::snprintf(text, sizeof text, "%08X", serial);
    return text;
}

std::uint32_t Crc32(std::string_view data)
{
    return static_cast<std::uint32_t>(
        crc32_z(0, reinterpret_cast<const Bytef*>(data.data()), static_cast<z_size_t>(data.size())));
}

std::string SerialNumberFor(const TSerialFacts& f)
{
    const std::string_view type = f.FileSystem;
    const std::string digits = HexDigitsOnly(f.Uuid);
    // For example, vfat with "1A2B3C4D" keeps all 8 digits. For ntfs, "0123456789ABCDEF" gives
    // "89ABCDEF". A vfat UUID that does not have exactly 8 digits falls back to the CRC.
    if (IsOneOf(type, {"vfat", "msdos", "fat", "exfat"}))
        return digits.size() == 8 ? digits : FallbackSerial(f);
    if (IsOneOf(type, {"ntfs", "ntfs3", "ntfs-3g"}))
        return digits.size() >= 8 ? digits.substr(digits.size() - 8) : FallbackSerial(f);
    // For these types the UUID is ignored even when present; only the raw serial or the CRC is
    // used.
    if (IsOneOf(type, {"iso9660", "udf", "cifs", "smb3"}))
        return f.RawSerial ? FormatSerial(*f.RawSerial) : FallbackSerial(f);
    // Any other type with a long enough UUID: ext4 "3f2a9c01-..." gives "3F2A9C01".
    if (digits.size() >= 8) return digits.substr(0, 8);
    return FallbackSerial(f);
}

bool IsNetworkVolume(std::string_view fileSystem, std::string_view source)
{
    if (IsOneOf(fileSystem, {"nfs", "nfs4", "cifs", "smb3", "smbfs", "9p", "afs", "ceph", "glusterfs",
                             "davfs", "fuse.sshfs", "fuse.rclone", "fuse.s3fs", "fuse.curlftpfs",
                             "fuse.smbnetfs", "fuse.gvfsd-fuse"}))
        return true;
    // A "//host/share" source counts as network whatever the type.
    if (source.starts_with("//")) return true;
    // "host:/path" (nfs style); a device path or "UUID=..." never has ":/" after a host part.
    const std::size_t colon = source.find(":/");
    // "nas:/export" has ":/" at 3 and does not start with '/', so it is network. "/mnt/x:/y"
    // starts with '/', and ":/x" has its colon at 0, so neither is.
    return colon != std::string_view::npos && colon > 0 && source.front() != '/';
}

bool MayNotAnswer(std::string_view fileSystem, std::string_view source)
{
    // Every type beginning with "fuse" counts, fuseblk included, even when its device is local.
    return IsNetworkVolume(fileSystem, source) || fileSystem.starts_with("fuse");
}

std::uint8_t DriveTypeFor(std::string_view fileSystem, std::string_view source, const TDeviceFacts& device)
{
    // The order decides overlaps: a udf or iso9660 stick gives 5, not 2, and a cifs mount on an
    // optical device gives 5, not 4.
    if (fileSystem == "iso9660" || fileSystem == "udf" || device.Optical) return 5;
    if (IsNetworkVolume(fileSystem, source)) return 4;
    if (fileSystem == "tmpfs" || fileSystem == "ramfs") return 6;
    if (device.Removable || device.Mmc) return 2;
    return 3;
}

// Bytes 1,2,3,4,5 give lanes [6,2,3,4], so the result is 0x06020304; reversed, it is 0x04030206.
// Each lane wraps modulo 256.
std::uint32_t LaneSum(const unsigned char* data, std::size_t size, bool reversed)
{
    std::array<std::uint8_t, 4> lane{};
    for (std::size_t i = 0; i < size; ++i)
        lane[i % 4] = static_cast<std::uint8_t>(lane[i % 4] + data[i]);
    if (reversed) std::reverse(lane.begin(), lane.end());
    return (static_cast<std::uint32_t>(lane[0]) << 24) | (static_cast<std::uint32_t>(lane[1]) << 16) |
           (static_cast<std::uint32_t>(lane[2]) << 8) | lane[3];
}

std::optional<std::uint32_t> ReadIsoSerial(int fd)
{
    std::array<unsigned char, kSector> block{};
    std::array<unsigned char, kSector> best{};
    int bestType = -1;
    // Descriptors start at sector 16 and end with type 255; a real disc has a handful.
    for (std::uint64_t sector = 16; sector < 16 + 32; ++sector) {
        if (!ReadAt(fd, sector * kSector, block.data(), kSector)) break;
        if (std::memcmp(&block[1], "CD001", 5) != 0 || block[0] == 255) break;
        // Strictly greater, so the first of equal types is kept. With a primary descriptor of type
        // 1 and a supplementary one of type 2, the type-2 block is summed.
        if (block[0] > bestType) {
            bestType = block[0];
            best = block;
        }
    }
    // -1 means no descriptor was found, and 0 means only type-0 blocks were; both give nullopt.
    if (bestType < 1) return std::nullopt;
    return LaneSum(best.data(), best.size(), false);
}

std::optional<std::uint32_t> ReadUdfSerial(int fd)
{
    // Block sizes are tried in this order, and the first that yields a full layout decides. A
    // wrong File Set Descriptor tag there returns nullopt without trying the rest.
    for (std::uint32_t blockSize : {2048u, 512u, 1024u, 4096u}) {
        const auto layout = ReadUdfLayout(fd, blockSize);
        if (!layout) continue;
        std::vector<unsigned char> b;
        std::uint16_t tag = 0;
        const std::uint64_t block = static_cast<std::uint64_t>(layout->PartitionStart) + layout->FsdBlock;
        if (!ReadUdfTag(fd, block * blockSize, blockSize, b, tag) || tag != 256) return std::nullopt;
        // A 4096-byte block has only its first 2048 bytes summed, with lanes in reverse order.
        return LaneSum(b.data(), std::min<std::size_t>(b.size(), kSector), true);
    }
    return std::nullopt;
}

} // namespace dexorin
