#pragma once
// Archive listing through libarchive: headers only, nothing is ever extracted or written. Each
// call opens its own libarchive handle, so listings may run on any thread.

#include "core/scan/FileAt.h"
#include "core/scan/archive/EntryPlacer.h"

#include <cstdint>
#include <string>

namespace dexorin {

// CompressedTar is a TAR stream inside gzip, bzip2, xz or zstd; Cpio may be compressed the same
// ways. Iso9660 reads the ISO 9660 tree with its Rock Ridge and Joliet names (a UDF-only image
// has none and is not listed).
enum class TLibarchiveFormat { Rar, Cab, Zip, SevenZip, Iso9660, CompressedTar, Cpio };

// Lists the archive at path, read as format only, into placer (paths split at "/"). A file
// entry: Size = its unpacked size (64-bit; for a symbolic link the length of its stored target,
// which is what the archive holds for it), Date = its modification time, Attributes = its mode
// mapped to DOS bits. True when the file opened as that format and its first header could be
// read (an empty archive counts); false leaves placer untouched, so the file can be offered to
// the packer plug-ins. Only a regular file is opened (without blocking, then checked).
//
// Streams that must be read whole to be listed (CompressedTar, Cpio) stop once more than
// streamLimit bytes of the unpacked stream have been read; what was listed by then stays.
[[nodiscard]] bool ListWithLibarchive(const TFileAt& path, TLibarchiveFormat format, TEntryPlacer& placer,
                                      std::uint64_t streamLimit = UINT64_MAX);

} // namespace dexorin
