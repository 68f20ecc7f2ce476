#pragma once
// How a volume's identity is derived: its serial number (8 upper-case hex digits, the value
// Windows shows for the same medium where there is one) and its drive type code. A probe of a
// device or image file with libblkid is in platform/linux/BlkidProbe.h.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace dexorin {

// What is known about a volume when its serial number is chosen.
struct TSerialFacts {
    std::string FileSystem; // the real type (a fuseblk mount probed to "ntfs", ...)
    std::string Source;     // the mount source
    std::string Uuid;       // blkid/udev ID_FS_UUID, may be empty
    // A serial read from the medium or the file system itself: the ISO 9660 or UDF descriptor
    // sums, or statfs' f_fsid for cifs. Absent when it could not be read.
    std::optional<std::uint32_t> RawSerial;
};

// The serial number by file system:
//   vfat/msdos/exfat: "XXXX-XXXX" without the dash; ntfs: the last 8 of the 16 digits;
//   iso9660, udf, cifs, smb3: RawSerial; other types with a UUID: its first 8 hex digits;
//   anything else (or a rule whose input is missing): CRC-32 of "type|source".
[[nodiscard]] std::string SerialNumberFor(const TSerialFacts& facts);

[[nodiscard]] std::string FormatSerial(std::uint32_t serial); // "%08X"
// The standard CRC-32 (the one of zip and PNG).
[[nodiscard]] std::uint32_t Crc32(std::string_view data);

// What is known about the block device behind a volume.
struct TDeviceFacts {
    bool Optical = false;   // an sr device, or udev says ID_CDROM
    bool Removable = false; // the whole disk's sysfs "removable" flag
    bool Mmc = false;       // an mmcblk device (SD cards)
};

// Drive type code: 5 CD-ROM (iso9660, udf, optical devices), 4 network (network file systems or
// a "host:/path" or "//host/share" source), 6 RAM disk (tmpfs, ramfs), 2 removable (removable
// flag or mmc; USB hard disks that do not set the flag stay fixed), 3 fixed otherwise.
[[nodiscard]] std::uint8_t DriveTypeFor(std::string_view fileSystem, std::string_view source,
                                        const TDeviceFacts& device);
// True for the file systems (and sources) that DriveTypeFor calls network volumes.
[[nodiscard]] bool IsNetworkVolume(std::string_view fileSystem, std::string_view source);
// True for volumes that may never answer a call: network volumes and FUSE file systems, whose
// server or daemon may hang. Calls on them go through a time limit.
[[nodiscard]] bool MayNotAnswer(std::string_view fileSystem, std::string_view source);

// The descriptor sums read from an open device or image (pread only; short or hostile media give
// nullopt, never more than a few sectors are read).
//   ISO 9660: over the volume descriptor of the highest type (a Joliet supplementary descriptor
//   wins over the primary one), four byte lanes, lane 0 in the top byte.
//   UDF: over the File Set Descriptor, lanes in the opposite order.
[[nodiscard]] std::optional<std::uint32_t> ReadIsoSerial(int fd);
[[nodiscard]] std::optional<std::uint32_t> ReadUdfSerial(int fd);
// The lane sum of one descriptor block (exposed for tests): lane k adds bytes k, k+4, ... modulo 256.
[[nodiscard]] std::uint32_t LaneSum(const unsigned char* data, std::size_t size, bool reversed);

} // namespace dexorin
