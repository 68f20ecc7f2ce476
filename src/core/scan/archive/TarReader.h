#pragma once
// Our own reader of uncompressed TAR archives: the 512-byte header blocks of the ustar/POSIX
// layout and the extensions real archives use.
//
// Entries come out under their real names: the ustar name prefix, GNU long names ("././@LongLink",
// type 'L') and pax extended records ("path", "size", "mtime", the GNU sparse keys) are applied to
// the header they precede, and extension headers (types 'x', 'g', 'X', 'L', 'K', 'V', 'A', 'E')
// never appear as entries. GNU sparse files ('S') list with their real size; numbers may be
// octal text or GNU base-256.
//
// A file entry: Size = its size (for a symbolic link the length of its target, from the header,
// a pax "linkpath" or a GNU long link 'K'), Date = its modification time (Unix seconds, UTC),
// Attributes = 0x20. Only a regular file is opened (without blocking, then checked). Directory entries (type
// '5', GNU 'D', or a name ending in "/") make their folders.
//
// Hostile input: every header's checksum is verified and the first bad one ends the listing;
// every step advances by at least one block, and records that name sizes are bounded (long names
// at kMaxLongName bytes, pax headers at kMaxPaxHeader bytes; bigger ones are skipped unread).

#include "core/scan/FileAt.h"
#include "core/scan/archive/EntryPlacer.h"

#include <cstddef>
#include <string>
#include <string_view>

namespace dexorin {

inline constexpr std::size_t kMaxLongName = 65536;
inline constexpr std::size_t kMaxPaxHeader = 1 << 20;

// Lists the TAR file at path into placer. True when the file is a TAR archive: it opened and its
// first block is a valid header or the end-of-archive block; entries read before a damaged or
// truncated part stay placed.
[[nodiscard]] bool ListTarFile(const TFileAt& path, TEntryPlacer& placer);

// The same on an archive held in memory.
[[nodiscard]] bool ListTarBytes(std::string_view bytes, TEntryPlacer& placer);

} // namespace dexorin
