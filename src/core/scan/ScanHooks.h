#pragma once
// The per-file steps a scan runs besides walking: the extraction step (descriptions of links,
// file information, content plug-ins) and the archive step. The scanner only calls them; the
// code that sets up a scan plugs in what this build and these options provide.

#include "core/catalog/FileObject.h"
#include "core/scan/FileAt.h"
#include "core/scan/ScanTypes.h"

#include <cstdint>
#include <functional>
#include <string>

namespace dexorin {

// What one archive-step call listed, by reader.
struct TArchiveCounters {
    std::int32_t Zip = 0;
    std::int32_t Rar = 0;
    std::int32_t Tar = 0;
    std::int32_t Cab = 0;
    std::int32_t Ace = 0;
    // Kinds the stored statistics have no place for.
    std::int32_t SevenZip = 0;
    std::int32_t Iso = 0;
    std::int32_t CompressedTar = 0;
    std::int32_t Cpio = 0;
    // Entries of the archive that a limit left out (too deep, too long a path, too many): the
    // scanner reports the archive as not read whole.
    std::int32_t Dropped = 0;
};

// Runs for each accepted file (found in a folder or given directly) while DescActive is set,
// after the scanner's own link step: may set the file's Comment and Info values and count into
// stats (audio, video, links, executables).
// Never throws: trouble with one file leaves that file without the value. The file is named by
// its folder's descriptor where the scanner has one open; it converts to the full path.
using TExtractionHook = std::function<void(const TFileAt& at, TFileObject& file, TSearchStat& stats)>;

// Runs for each accepted file while BrowseInside is set (and for files given directly): when the
// file is an archive that can be listed, turns it into an okArchive with the entries as Children.
using TArchiveHook = std::function<TArchiveCounters(const TFileAt& at, TFileObject& file)>;

// The content plug-in step: stores plug-in field values into the file's Info.
using TContentPluginHook = std::function<void(const std::string& fullPath, TFileObject& file)>;

} // namespace dexorin
