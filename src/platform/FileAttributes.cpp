/*
 * Computes DOS-style attribute words for directory entries on Linux. AttributeSourceOf picks, from
 * a directory's statfs type, whether to ask vfat through an ioctl, NTFS or cifs through extended
 * attributes, or no file system at all. EntryAttributes then tries that source for each entry and
 * falls back to DerivedAttributes when it yields nothing. Entries are addressed by directory
 * descriptor and name, so callers need no full paths.
 */
#include "platform/FileAttributes.h"

#include <array>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <linux/msdos_fs.h>
#include <optional>
#include <sys/ioctl.h>
#include <sys/statfs.h>
#include <sys/xattr.h>
#include <unistd.h>

namespace dexorin {

namespace {

constexpr long kMsdosMagic = 0x4d44;
constexpr long kNtfs3Magic = 0x7366746e;
constexpr long kFuseMagic = 0x65735546; // ntfs-3g mounts as fuseblk
constexpr long kCifsMagic = static_cast<long>(0xFF534D42);
constexpr long kSmb2Magic = static_cast<long>(0xFE534D42);

std::optional<std::uint32_t> VfatBits(int dirFd, const char* name)
{
    // With O_NOFOLLOW, opening a symlink fails instead of reaching its target, and O_NONBLOCK
    // keeps a FIFO from blocking the open. Any failure here leads to derived bits.
    const int fd = openat(dirFd, name, O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) return std::nullopt;
    std::uint32_t bits = 0;
    const bool ok = ioctl(fd, FAT_IOCTL_GET_ATTRIBUTES, &bits) == 0;
    close(fd);
    if (!ok) return std::nullopt;
    return bits;
}

// There is no getxattrat before kernel 6.13: the descriptor's /proc link names the directory
// without our walk having to keep a path (which may exceed PATH_MAX).
// The values are 32-bit words, in the machine's byte order unless bigEndian.
std::optional<std::uint32_t> XattrBits(int dirFd, const char* name, const char* key, bool bigEndian)
{
    // 64 bytes cover the /proc prefix and the descriptor number, and 256 cover a 255-byte name
    // plus the terminator. A truncated path returns nullopt rather than naming another file.
    char path[64 + 256];
    if (std::snprintf(path, sizeof path, "/proc/self/fd/%d/%s", dirFd, name) >= static_cast<int>(sizeof path))
        return std::nullopt;
    std::array<unsigned char, 4> v{};
    // lgetxattr does not follow a symlink entry. A value of any length other than 4 bytes counts
    // as missing.
    if (lgetxattr(path, key, v.data(), v.size()) != static_cast<ssize_t>(v.size())) return std::nullopt;
    if (bigEndian)
        return (std::uint32_t{v[0]} << 24) | (std::uint32_t{v[1]} << 16) | (std::uint32_t{v[2]} << 8) | v[3];
    std::uint32_t bits = 0;
    std::memcpy(&bits, v.data(), sizeof bits);
    return bits;
}

std::optional<std::uint32_t> NtfsBits(int dirFd, const char* name)
{
    // The big-endian key is tried first; the other key is read only when the first gives no 4-byte
    // value.
    if (auto bits = XattrBits(dirFd, name, "system.ntfs_attrib_be", true)) return bits;
    return XattrBits(dirFd, name, "system.ntfs_attrib", false);
}

// The cifs client answers with the attribute word itself.
std::optional<std::uint32_t> CifsBits(int dirFd, const char* name)
{
    return XattrBits(dirFd, name, "user.cifs.dosattrib", false);
}

} // namespace

std::uint16_t DerivedAttributes(std::string_view name, const struct stat& st)
{
    std::uint16_t bits = 0;
    if (S_ISDIR(st.st_mode))
        bits |= 0x10;
    else if (S_ISREG(st.st_mode))
        bits |= 0x20;
    else
        bits |= 0x04;
    if ((st.st_mode & S_IWUSR) == 0) bits |= 0x01;
    if (!name.empty() && name.front() == '.') bits |= 0x02;
    return bits;
}

TAttributeSource AttributeSourceOf(int dirFd)
{
    struct statfs fs {};
    // When fstatfs fails, the bits are derived.
    if (fstatfs(dirFd, &fs) != 0) return TAttributeSource::Derived;
    const long type = static_cast<long>(fs.f_type);
    if (type == kMsdosMagic) return TAttributeSource::Vfat;
    // Every FUSE mount is treated as NTFS. On any FUSE entry where neither NTFS key yields 4
    // bytes, EntryAttributes falls back to derived bits.
    if (type == kNtfs3Magic || type == kFuseMagic) return TAttributeSource::Ntfs;
    if (type == kCifsMagic || type == kSmb2Magic) return TAttributeSource::Cifs;
    return TAttributeSource::Derived;
}

std::uint16_t EntryAttributes(TAttributeSource source, int dirFd, const char* name, const struct stat& st)
{
    std::optional<std::uint32_t> bits;
    switch (source) {
    case TAttributeSource::Derived:
        break;
    case TAttributeSource::Vfat:
        bits = VfatBits(dirFd, name);
        break;
    case TAttributeSource::Ntfs:
        bits = NtfsBits(dirFd, name);
        break;
    case TAttributeSource::Cifs:
        bits = CifsBits(dirFd, name);
        break;
    }
    if (!bits) return DerivedAttributes(name, st);
    // The file system's word is cut to 16 bits, and 0x10 is then set or cleared from st. For
    // example, 0x30 read for a regular file gives 0x20.
    auto result = static_cast<std::uint16_t>(*bits & 0xFFFF);
    if (S_ISDIR(st.st_mode))
        result = static_cast<std::uint16_t>(result | 0x10);
    else
        result = static_cast<std::uint16_t>(result & ~0x10);
    return result;
}

} // namespace dexorin
