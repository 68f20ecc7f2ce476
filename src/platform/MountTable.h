#pragma once
// The kernel's mount table as text (/proc/self/mountinfo) turned into entries, and the rules that
// decide which mounts are volumes a user would catalogue. Pure functions: tests feed them text.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace dexorin {

struct TMountEntry {
    std::uint32_t Major = 0; // device number of the mounted file system (0 for virtual ones)
    std::uint32_t Minor = 0;
    std::string Root;       // the part of the file system mounted here ("/" for a whole one)
    std::string MountPoint; // escapes decoded
    std::string FileSystem; // as the kernel names it ("ext4", "fuseblk", "cifs", ...)
    std::string Source;     // the mount source ("/dev/sdb1", "//host/share", "host:/export")
};

// The entries of mountinfo text in their order. Lines that do not have the fields of the format
// are skipped; "\040"-style octal escapes in paths are decoded. Never fails.
[[nodiscard]] std::vector<TMountEntry> ParseMountInfo(std::string_view text);

// "\040" -> ' ', "\011" -> tab, "\012" -> newline, "\134" -> '\'; other text unchanged.
[[nodiscard]] std::string DecodeMountEscapes(std::string_view field);
// udev's encoded values ("My\x20Disk") decoded; malformed escapes stay as they are.
[[nodiscard]] std::string DecodeUdevEscapes(std::string_view value);

// True for mounts that are not user volumes: kernel and virtual file systems (proc, sysfs,
// cgroup, devpts, debugfs, autofs ...), overlays other than the root, tmpfs under /run and /dev,
// snap squashfs images, and anything mounted below /proc, /sys or /dev.
[[nodiscard]] bool IsPseudoMount(const TMountEntry& entry);
// True for the kernel's own interfaces (proc, sysfs, cgroup, devpts, debugfs, ...), which hold
// no files anyone catalogues: the part of IsPseudoMount that no volume lookup needs.
[[nodiscard]] bool IsKernelInterfaceMount(const TMountEntry& entry);

// True when path equals mountPoint or lies below it ("/" holds every absolute path).
[[nodiscard]] bool IsPathUnder(std::string_view path, std::string_view mountPoint);

} // namespace dexorin
