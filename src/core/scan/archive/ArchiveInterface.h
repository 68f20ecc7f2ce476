#pragma once
// The archive dispatcher: decides which reader lists a file and turns a listed file into an
// archive object holding the entries.
//
// Dispatch order for a file with extension X (upper-cased, with its dot):
//   1. RAR (libarchive) when Rar is set and X is ".RAR", or Rar and IncludeSfx and X is ".EXE";
//   2. TAR (our own reader) when Tar is set and X is ".TAR";
//   3. CAB (libarchive) when Cab is set and X is ".CAB", or Cab and IncludeSfx and X is ".EXE";
//   4. ZIP (libarchive) when Zip is set and X is ".ZIP", or Zip and IncludeSfx and X is ".EXE";
//   5. 7z (libarchive) when SevenZip is set and X is ".7Z"; ISO 9660 images (libarchive) when
//      Iso is set and X is ".ISO"; cpio (libarchive) when Cpio is set and X is ".CPIO"; a
//      compressed TAR (libarchive) when CompressedTar is set and the name ends in ".TAR.GZ",
//      ".TGZ", ".TAR.BZ2", ".TBZ2", ".TBZ", ".TAR.XZ", ".TXZ", ".TAR.ZST" or ".TZST" (read
//      whole, up to CompressedTarLimitMiB of unpacked stream);
//   6. packer plug-ins, when PluginsActive and PluginsArchive are set and no reader above took
//      the file: each enabled plug-in in folder order that CanHandle the file is asked to list it,
//      and the first whose archive opens ends the search.
// Anything but a regular file is given to no reader and no plug-in.
// ACE has no built-in reader: ACE archives are listed only by a packer plug-in.
// A reader takes a file when the file opened as its format; a file that did not (damaged, not
// really that format) is not counted and still goes to the plug-ins. Every reader that takes a
// file counts once in its counter; plug-in listings count nowhere.
//
// Threading: one dispatcher serves one scan and is called from that scan's worker thread. Our
// readers keep all state per call; plug-ins are entered under their library's lock.

#include "core/catalog/FileObject.h"
#include "core/scan/ScanHooks.h"
#include "core/scan/ScanTypes.h"
#include "core/scan/archive/PackerPlugins.h"

#include <memory>
#include <string>
#include <vector>

namespace dexorin {

class TArchiveInterface {
public:
    // Prepares for one scan: takes a copy of options and, when PluginsActive and PluginsArchive
    // are set, loads the packer plug-ins of packerFolders (searched in the order given; a file
    // name found again in a later folder is skipped), handing them pluginIniName.
    TArchiveInterface(const TScanOptions& options, const std::vector<std::string>& packerFolders,
                      const std::string& pluginIniName = DefaultPluginIniName("wcx.ini"));

    // Entries listed per archive at most (TEntryPlacer::kMaxEntries unless set lower).
    void SetEntryLimit(std::size_t limit) { m_entryLimit = limit; }

    // The archive step for one file: when a reader lists at least one entry, file becomes
    // okArchive and its Children become the entries (children it had are freed first);
    // otherwise file is left as it was. Gives what this call listed, per reader.
    TArchiveCounters Browse(const TFileAt& at, TFileObject& file);

    // Browse as the scanner's archive hook. The dispatcher must outlive the hook.
    [[nodiscard]] TArchiveHook Hook();

    // What every Browse so far listed, per reader (the new kinds have no place in the stored
    // statistics, so a scan reads them here).
    [[nodiscard]] const TArchiveCounters& Totals() const { return m_totals; }

    // File names of the packer plug-ins loaded, in dispatch order.
    [[nodiscard]] std::vector<std::string> PackerPlugins() const;

private:
    bool ListWithPlugins(const std::string& fullPath, TEntryPlacer& placer) const;

    TScanOptions m_options;
    std::size_t m_entryLimit = TEntryPlacer::kMaxEntries;
    std::vector<std::unique_ptr<TPackerPlugin>> m_packers;
    TArchiveCounters m_totals;
};

} // namespace dexorin
