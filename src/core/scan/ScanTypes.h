#pragma once
// The records a scan is driven by and reports: scan options and scan statistics. Shared by the
// scanner, the extraction steps, the archive readers, the settings and the synchronisation.

#include "core/scan/ContentHash.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace dexorin {

// Lines "plug-in file name=1|0": packer entries first, then content entries.
using TPluginStates = std::vector<std::pair<std::string, bool>>;

// The scan preferences the settings file stores (sections Scan, Archives, Descriptions, Thumbs
// and the Plugins switches). Declared here once: TProgramOptions derives from it, and the scan
// options are built from the program options by copying this part whole, so a new preference is
// one member here plus its key in the settings table.
struct TScanFlags {
    bool Recurse = true;
    bool OnlyFolders = false;
    bool ShowProperties = false;
    bool KeepCommentsOnSync = true;
    bool BatchAddition = false;
    bool EjectMedia = true;
    bool IgnoreHiddenFiles = false;
    bool IgnoreHiddenFolders = false;
    bool IgnoreEmptyFolders = false;
    bool IgnoreZeroFiles = false;
    bool BrowseInside = true;
    bool IncludeSfx = false;
    bool Zip = true;
    bool Rar = true;
    bool Cab = true;
    bool Ace = true;
    bool Tar = true;
    // Archive kinds listed through libarchive besides the classic ones.
    bool SevenZip = true;
    bool Iso = true;
    bool CompressedTar = true; // .tar.gz/.tgz, .tar.bz2, .tar.xz, .tar.zst
    bool Cpio = true;
    // A compressed TAR is read whole to be listed: listing stops after this many MiB of the
    // unpacked stream, keeping what was listed.
    std::uint32_t CompressedTarLimitMiB = 1024;
    bool DescActive = true;
    bool ReadMe = true;
    bool Links = true;
    bool Audio = true;
    bool Video = true;
    bool Images = true;
    bool Executables = true;
    bool IdDiz = true;
    bool ThumbsActive = false;
    std::uint8_t ThumbsMaxSize = 0;
    bool Bmp = false, Jpeg = false, Ico = false, Gif = false, Png = false, Tga = false;
    bool PluginsActive = true;
    bool PluginsArchive = true;
    bool PluginsDescription = true;
    // The content of every regular file outside archives is hashed as it is scanned.
    THashKind ContentHashes = THashKind::None;
};

struct TScanOptions : TScanFlags {
    // Shared between copies of the record. BuildScanOptions makes a new list for every record it
    // builds, so a list is never changed while a scan reads it.
    std::shared_ptr<TPluginStates> PluginStates = std::make_shared<TPluginStates>();
};

struct TSearchStat {
    std::int64_t TotalSize = 0;
    std::int32_t FileCount = 0;
    std::int32_t FolderCount = 0;
    std::int32_t DiskCount = 0;
    std::int32_t AudioCount = 0;
    std::int32_t VideoCount = 0;
    std::int32_t LinkCount = 0;
    std::int32_t ExecutableCount = 0;
    std::int32_t ZipCount = 0;
    std::int32_t RarCount = 0;
    std::int32_t TarCount = 0;
    std::int32_t CabCount = 0;
    std::int32_t AceCount = 0;
    // Folders and files the scan recorded but could not read (see TUnreadablePath).
    std::int32_t UnreadableCount = 0;
    bool Running = false;

    [[nodiscard]] std::int32_t DescriptionCount() const
    {
        return AudioCount + VideoCount + LinkCount + ExecutableCount;
    }
    [[nodiscard]] std::int32_t ArchiveCount() const
    {
        return ZipCount + RarCount + TarCount + CabCount + AceCount;
    }
};

// One folder or file a scan recorded without being able to read it: its object carries the
// matching TReadProblem.
struct TUnreadablePath {
    std::string Path;   // the full path as the scan walked it
    std::string Reason; // the system's error text ("Permission denied", ...)
    bool Folder = false;
};

} // namespace dexorin
