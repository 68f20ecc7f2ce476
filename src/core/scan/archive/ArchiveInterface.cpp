/*
 * Lists archive files for the scanner's archive step. Browse picks readers by the file's
 * upper-cased extension, and every reader it tries appends into one TEntryPlacer that fills a
 * local entry list. When that list is not empty, BecomeArchive hands the entries to the file
 * object. Each call's counters are added into m_totals, which lasts as long as the dispatcher.
 * Packer plug-ins are loaded once by the constructor and are tried only when no built-in reader
 * took the file.
 */
#include "core/scan/archive/ArchiveInterface.h"

#include "core/scan/archive/LibarchiveReader.h"
#include "core/scan/archive/RegularFile.h"
#include "core/scan/archive/TarReader.h"
#include "core/util/Dates.h"
#include "core/util/Format.h"

#include <algorithm>
#include <cstdint>

namespace dexorin {

namespace {

// The dot is kept, so "Data.tar.gz" gives ".GZ" and ".zip" gives ".ZIP". A name without a dot
// gives an empty string, which matches no reader.
std::string UpperExtension(std::string_view path)
{
    const std::string_view name = FileNameOf(path);
    const std::size_t dot = name.rfind('.');
    return dot == std::string_view::npos ? std::string() : UpperAscii(name.substr(dot));
}

// A TAR stream inside gzip, bzip2, xz or zstd, by the names such archives carry.
bool IsCompressedTarName(std::string_view upperName)
{
    // The whole upper-cased name is tested rather than the extension, because ".TAR.GZ" spans two
    // dots.
    for (std::string_view tail :
         {".TAR.GZ", ".TGZ", ".TAR.BZ2", ".TBZ2", ".TBZ", ".TAR.XZ", ".TXZ", ".TAR.ZST", ".TZST"})
        if (upperName.ends_with(tail)) return true;
    return false;
}

// Makes file an archive holding entries (which it takes over).
void BecomeArchive(TFileObject& file, TObjectList& entries)
{
    // Children the file already had are detached and freed, so the listed entries replace them
    // rather than join them. An existing list is reused.
    if (file.Children) {
        for (PFileObject child : *file.Children) {
            child->Parent = nullptr;
            FreeObjectTree(child);
        }
        file.Children->clear();
    } else {
        file.Children = std::make_unique<TObjectList>();
    }
    file.Kind = okArchive;
    file.Children->reserve(entries.size());
    for (PFileObject entry : entries)
        AppendChild(&file, entry);
    // The objects now belong to file, so the caller's list is emptied.
    entries.clear();
}

} // namespace

TArchiveInterface::TArchiveInterface(const TScanOptions& options,
                                     const std::vector<std::string>& packerFolders,
                                     const std::string& pluginIniName)
    : m_options(options)
{
    if (m_options.PluginsActive && m_options.PluginsArchive)
        m_packers = LoadPackerPlugins(packerFolders, pluginIniName);
}

TArchiveCounters TArchiveInterface::Browse(const TFileAt& at, TFileObject& file)
{
    const std::string& fullPath = at.Path();
    const TScanOptions& o = m_options;
    const std::string x = UpperExtension(fullPath);
    // With IncludeSfx, an ".EXE" is offered to the RAR, CAB and ZIP readers in turn. None of them
    // stops the others, so one file can count in several counters.
    const bool sfx = o.IncludeSfx && x == ".EXE";
    TArchiveCounters counters;
    TObjectList entries;
    // One placer serves every reader tried in this call, so entries from several readers end up in
    // the same list and Dropped covers all of them.
    TEntryPlacer placer(entries, "/", NowAsDate(), m_entryLimit);
    bool handled = false;

    // A counter rises only when its reader reports that the file opened as its format.
    auto viaLibarchive = [&](bool wanted, TLibarchiveFormat format, std::int32_t& counter) {
        if (wanted && ListWithLibarchive(at, format, placer)) {
            handled = true;
            ++counter;
        }
    };
    viaLibarchive(o.Rar && (x == ".RAR" || sfx), TLibarchiveFormat::Rar, counters.Rar);
    if (o.Tar && x == ".TAR" && ListTarFile(at, placer)) {
        handled = true;
        ++counters.Tar;
    }
    viaLibarchive(o.Cab && (x == ".CAB" || sfx), TLibarchiveFormat::Cab, counters.Cab);
    viaLibarchive(o.Zip && (x == ".ZIP" || sfx), TLibarchiveFormat::Zip, counters.Zip);
    viaLibarchive(o.SevenZip && x == ".7Z", TLibarchiveFormat::SevenZip, counters.SevenZip);
    viaLibarchive(o.Iso && x == ".ISO", TLibarchiveFormat::Iso9660, counters.Iso);
    viaLibarchive(o.Cpio && x == ".CPIO", TLibarchiveFormat::Cpio, counters.Cpio);
    // The cast to 64 bits comes before the shift from MiB to bytes. Without it, 4096 << 20 would
    // overflow 32 bits. The default 1024 gives 1073741824 bytes.
    if (o.CompressedTar && IsCompressedTarName(UpperAscii(FileNameOf(fullPath))) &&
        ListWithLibarchive(at, TLibarchiveFormat::CompressedTar, placer,
                           static_cast<std::uint64_t>(o.CompressedTarLimitMiB) << 20)) {
        handled = true;
        ++counters.CompressedTar;
    }
    // Our readers open only regular files themselves; plug-ins open the file by name, so they are
    // offered only a file checked to be one (a FIFO named "x.zip" would block them for good).
    if (!handled && o.PluginsActive && o.PluginsArchive && !m_packers.empty() && IsRegularFile(fullPath)) {
        // Plug-in listings may use either slash as a path separator.
        placer.SetSeparators("/\\");
        // The result is not used: a plug-in listing raises no counter and shows only through the
        // entries it placed.
        ListWithPlugins(fullPath, placer);
    }
    // Only a nonempty list changes file; the counters are returned and totalled either way.
    if (!entries.empty()) BecomeArchive(file, entries);
    // Clamped so that a huge drop count fits the 32-bit field.
    counters.Dropped = static_cast<std::int32_t>(std::min<std::size_t>(placer.Dropped(), INT32_MAX));
    // Only the per-reader counts accumulate into the totals; Dropped is reported per call only.
    m_totals.Zip += counters.Zip;
    m_totals.Rar += counters.Rar;
    m_totals.Tar += counters.Tar;
    m_totals.Cab += counters.Cab;
    m_totals.Ace += counters.Ace;
    m_totals.SevenZip += counters.SevenZip;
    m_totals.Iso += counters.Iso;
    m_totals.CompressedTar += counters.CompressedTar;
    m_totals.Cpio += counters.Cpio;
    return counters;
}

bool TArchiveInterface::ListWithPlugins(const std::string& fullPath, TEntryPlacer& placer) const
{
    // Plug-ins are tried in load order, skipping any switched off in PluginStates. A plug-in that
    // can handle the file but fails to list it lets the next one try.
    for (const auto& packer : m_packers) {
        if (!PluginEnabled(m_options.PluginStates.get(), packer->FileName())) continue;
        if (packer->CanHandle(fullPath) && packer->List(fullPath, placer)) return true;
    }
    return false;
}

TArchiveHook TArchiveInterface::Hook()
{
    // The lambda captures this, which is why the dispatcher must outlive the hook.
    return [this](const TFileAt& at, TFileObject& file) { return Browse(at, file); };
}

std::vector<std::string> TArchiveInterface::PackerPlugins() const
{
    std::vector<std::string> names;
    for (const auto& packer : m_packers)
        names.push_back(packer->FileName());
    return names;
}

} // namespace dexorin
