#pragma once
// DOS attribute bits for files found on Linux file systems. Where the file system keeps the
// real bits (vfat, ntfs, cifs) they are read from it; everywhere else they are derived from the
// mode and the name, so "hidden" means a dot file on native file systems.

#include <cstdint>
#include <string_view>
#include <sys/stat.h>

namespace dexorin {

// The bits derived from a stat record and a name: 0x10 directory, 0x01 when the owner may not
// write, 0x02 for names starting with '.', 0x04 for FIFOs, sockets and devices, 0x20 for
// regular files.
[[nodiscard]] std::uint16_t DerivedAttributes(std::string_view name, const struct stat& st);

// Where a volume keeps real DOS attributes, decided once per scanned tree from statfs.
enum class TAttributeSource : std::uint8_t { Derived, Vfat, Ntfs, Cifs };
[[nodiscard]] TAttributeSource AttributeSourceOf(int dirFd);

// The attributes of the entry name in the directory dirFd: the file system's own bits when
// source says it keeps them and they can be read, else DerivedAttributes. Only the low 16 bits
// are kept, and the directory bit always agrees with st.
[[nodiscard]] std::uint16_t EntryAttributes(TAttributeSource source, int dirFd, const char* name,
                                            const struct stat& st);

} // namespace dexorin
