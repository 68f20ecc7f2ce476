#pragma once
// RAR, CAB and ZIP listing through libarchive: headers only, nothing is ever extracted or
// written. Each call opens its own libarchive handle, so listings may run on any thread.

#include "scan/archive/EntryPlacer.h"

#include <string>

namespace dexorin {

enum class TLibarchiveFormat { Rar, Cab, Zip };

// Lists the archive at path, read as format only, into placer (paths split at "/"). A file
// entry: Size = its unpacked size (64-bit), Date = its modification time, Attributes = its
// mode mapped to DOS bits. True when the file opened as that format and its first header
// could be read (an empty archive counts); false leaves placer untouched, so the file can be
// offered to the packer plug-ins.
[[nodiscard]] bool ListWithLibarchive(const std::string& path, TLibarchiveFormat format,
                                      TEntryPlacer& placer);

} // namespace dexorin
