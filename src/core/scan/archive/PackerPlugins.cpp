/*
 * Lists archives through packer plug-ins. Load maps the library and ResolveExports looks up every
 * export once. List opens the archive in list mode and installs callbacks that decline volume
 * changes and keep processing going. ReadEntries then pulls headers until the plug-in stops or the
 * placer is full, skipping each member's data, and List finally closes the handle. Classic,
 * extended narrow and extended wide headers are copied out of a zeroed buffer into one common
 * form, which PlaceHeader turns into a file or directory entry. CanHandle and List hold the
 * module's lock for all their calls into the plug-in.
 */
#include "core/scan/archive/PackerPlugins.h"

#include "core/catalog/FileObject.h"
#include "core/scan/archive/PluginAbi.h"
#include "core/util/Dates.h"

#include <cstring>
#include <sys/stat.h>

namespace dexorin {

// Each pointer is left as Symbol gave it for that name; HasNarrow and HasWide decide which listing
// set List can use.
struct TPackerPlugin::TExports {
    plugin::OpenArchiveFn OpenArchive = nullptr;
    plugin::ReadHeaderFn ReadHeader = nullptr;
    plugin::ReadHeaderFn ReadHeaderEx = nullptr;
    plugin::ProcessFileFn ProcessFile = nullptr;
    plugin::OpenArchiveWFn OpenArchiveW = nullptr;
    plugin::ReadHeaderFn ReadHeaderExW = nullptr;
    plugin::ProcessFileWFn ProcessFileW = nullptr;
    plugin::CloseArchiveFn CloseArchive = nullptr;
    plugin::CanYouHandleThisFileFn CanYouHandleThisFile = nullptr;
    plugin::CanYouHandleThisFileWFn CanYouHandleThisFileW = nullptr;
    plugin::SetChangeVolProcFn SetChangeVolProc = nullptr;
    plugin::SetChangeVolProcWFn SetChangeVolProcW = nullptr;
    plugin::SetProcessDataProcFn SetProcessDataProc = nullptr;
    plugin::SetProcessDataProcWFn SetProcessDataProcW = nullptr;

    [[nodiscard]] bool HasNarrow() const
    {
        // Either header reader completes the narrow set; ReadEntries prefers ReadHeaderEx when
        // both exist.
        return OpenArchive && (ReadHeader || ReadHeaderEx) && ProcessFile;
    }
    [[nodiscard]] bool HasWide() const { return OpenArchiveW && ReadHeaderExW && ProcessFileW; }
};

namespace {

// Listing never changes volumes: a request for the next one is declined.
int DeclineVolumeChange(char*, int)
{
    // Zero declines the volume change.
    return 0;
}
int DeclineVolumeChangeW(plugin::WChar*, int)
{
    return 0;
}
// Progress reports are acknowledged with "go on".
int ContinueProcessing(char*, int)
{
    // Non-zero means go on.
    return 1;
}
int ContinueProcessingW(plugin::WChar*, int)
{
    return 1;
}

// The symbol's address is cast to the call type given here, which must match the plug-in's export.
template <typename Fn>
Fn Export(const TPluginModule& module, const char* name)
{
    return reinterpret_cast<Fn>(module.Symbol(name));
}

// The text after the last dot of the name FileNameOf gives, empty when there is none:
// "pkg.tar.deb" gives "deb".
std::string_view ExtensionOf(std::string_view path)
{
    const std::string_view name = FileNameOf(path);
    const std::size_t dot = name.rfind('.');
    return dot == std::string_view::npos ? std::string_view() : name.substr(dot + 1);
}

// One header as read from whichever layout the plug-in filled.
struct THeaderFields {
    std::string FileName;
    std::int64_t UnpSize = 0;
    std::int32_t FileCRC = 0;
    std::int32_t FileTime = 0;
    std::uint32_t FileAttr = 0;
};

std::string NarrowText(const char* field, std::size_t width)
{
    // Stops at the first NUL or at width bytes, so a name that fills its field without a
    // terminator is not read past.
    return {field, strnlen(field, width)};
}

THeaderFields FromClassic(const unsigned char* buffer)
{
    plugin::THeaderPrefix h;
    // The fields are copied out of the byte buffer, so the buffer's alignment does not matter.
    // Below, an UnpSize of -2 becomes 4294967294.
    std::memcpy(&h, buffer, sizeof h);
    // A size above 2 GiB arrives negative in the signed field: sizes are never negative.
    return {NarrowText(h.FileName, sizeof h.FileName), static_cast<std::uint32_t>(h.UnpSize), h.FileCRC,
            h.FileTime, static_cast<std::uint32_t>(h.FileAttr)};
}

template <typename Char>
THeaderFields FromExtended(const unsigned char* buffer)
{
    plugin::THeaderExPrefix<Char> h;
    std::memcpy(&h, buffer, sizeof h);
    THeaderFields fields;
    if constexpr (sizeof(Char) == 1) {
        fields.FileName = NarrowText(h.FileName, sizeof h.FileName);
    } else {
        // Converts at most the 1024 UTF-16 units of the field.
        fields.FileName = Utf16ZToUtf8(h.FileName, std::size(h.FileName));
    }
    // Joins the two 32-bit halves: high 1 and low 16 give 4294967312.
    fields.UnpSize = static_cast<std::int64_t>((std::uint64_t{h.UnpSizeHigh} << 32) | h.UnpSize);
    fields.FileCRC = h.FileCRC;
    fields.FileTime = h.FileTime;
    fields.FileAttr = static_cast<std::uint32_t>(h.FileAttr);
    return fields;
}

bool PlaceHeader(const THeaderFields& h, TEntryPlacer& placer)
{
    const std::string_view path = h.FileName;
    // Both separators count here because the placer for plug-ins splits at "/" and "\".
    const bool endsInSeparator = !path.empty() && (path.back() == '/' || path.back() == '\\');
    std::uint16_t attributes = 0;
    bool directory = endsInSeparator;
    // Any S_IFMT bit marks FileAttr as a Unix mode; 040755, for example, is a directory by
    // S_ISDIR.
    if ((h.FileAttr & S_IFMT) != 0) {
        std::size_t nameStart = path.find_last_of("/\\");
        nameStart = nameStart == std::string_view::npos ? 0 : nameStart + 1;
        attributes = AttributesFromMode(h.FileAttr, path.substr(nameStart));
        directory = directory || S_ISDIR(h.FileAttr);
    } else {
        // No file-type bits: a plug-in that reports DOS attributes.
        attributes = static_cast<std::uint16_t>(h.FileAttr & 0xFFFF);
        // The DOS directory bit makes a directory only together with a zero CRC; with a non-zero
        // CRC, the entry is placed as a file that keeps its attribute bits.
        directory = directory || ((attributes & faDirectory) && h.FileCRC == 0);
    }
    if (directory) return placer.AddDirectory(path);
    return placer.AddFile(path, h.UnpSize, attributes, UnixTimeToDate(h.FileTime));
}

} // namespace

std::unique_ptr<TPackerPlugin> TPackerPlugin::Load(const std::string& path, const std::string& iniName)
{
    // The module pointer is not owned here; when the exports fall short, the packer object is
    // discarded and the module stays as loaded.
    TPluginModule* module = LoadPersistentModule(path, iniName);
    if (!module) return nullptr;
    std::unique_ptr<TPackerPlugin> packer(new TPackerPlugin(module));
    if (!packer->ResolveExports()) {
        LogNotUsed(path, "it lacks CloseArchive or a set of OpenArchive, ReadHeader and ProcessFile");
        return nullptr;
    }
    return packer;
}

bool TPackerPlugin::ResolveExports()
{
    // All lookups are done once; the exports object is shared among copies of the pointer and read
    // by every later call.
    auto e = std::make_shared<TExports>();
    const TPluginModule& m = *m_module;
    e->OpenArchive = Export<plugin::OpenArchiveFn>(m, "OpenArchive");
    e->ReadHeader = Export<plugin::ReadHeaderFn>(m, "ReadHeader");
    e->ReadHeaderEx = Export<plugin::ReadHeaderFn>(m, "ReadHeaderEx");
    e->ProcessFile = Export<plugin::ProcessFileFn>(m, "ProcessFile");
    e->OpenArchiveW = Export<plugin::OpenArchiveWFn>(m, "OpenArchiveW");
    e->ReadHeaderExW = Export<plugin::ReadHeaderFn>(m, "ReadHeaderExW");
    e->ProcessFileW = Export<plugin::ProcessFileWFn>(m, "ProcessFileW");
    e->CloseArchive = Export<plugin::CloseArchiveFn>(m, "CloseArchive");
    e->CanYouHandleThisFile = Export<plugin::CanYouHandleThisFileFn>(m, "CanYouHandleThisFile");
    e->CanYouHandleThisFileW = Export<plugin::CanYouHandleThisFileWFn>(m, "CanYouHandleThisFileW");
    e->SetChangeVolProc = Export<plugin::SetChangeVolProcFn>(m, "SetChangeVolProc");
    e->SetChangeVolProcW = Export<plugin::SetChangeVolProcWFn>(m, "SetChangeVolProcW");
    e->SetProcessDataProc = Export<plugin::SetProcessDataProcFn>(m, "SetProcessDataProc");
    e->SetProcessDataProcW = Export<plugin::SetProcessDataProcWFn>(m, "SetProcessDataProcW");
    m_exports = std::move(e);
    return m_exports->CloseArchive && (m_exports->HasNarrow() || m_exports->HasWide());
}

bool TPackerPlugin::CanHandle(const std::string& path) const
{
    const TExports& e = *m_exports;
    std::lock_guard guard(m_module->Lock);
    if (e.CanYouHandleThisFile) {
        std::string name = path;
        // A copy is passed because the export takes a mutable char*.
        if (e.CanYouHandleThisFile(name.data()) != 0) return true;
    }
    if (e.CanYouHandleThisFileW) {
        std::vector<std::uint16_t> wide = Utf8ToUtf16(path);
        return e.CanYouHandleThisFileW(wide.data()) != 0;
    }
    // Narrow said no and there is no wide variant, so that answer stands; the extension rule
    // applies only to a plug-in with neither export.
    if (e.CanYouHandleThisFile) return false;
    std::string_view stem = FileName();
    // "deb.wcx" gives the stem "deb"; a path "x.DEB" then matches, but "x.tar.gz" does not.
    if (const std::size_t dot = stem.rfind('.'); dot != std::string_view::npos) stem = stem.substr(0, dot);
    const std::string_view extension = ExtensionOf(path);
    return !extension.empty() && SameTextIgnoringCase(extension, stem);
}

bool TPackerPlugin::List(const std::string& path, TEntryPlacer& placer) const
{
    std::lock_guard guard(m_module->Lock);
    // Narrow first; the wide open is tried only when the narrow set is missing or OpenArchive gave
    // no handle.
    void* handle = m_exports->HasNarrow() ? OpenNarrow(path) : nullptr;
    bool wide = false;
    if (!handle && m_exports->HasWide()) {
        handle = OpenWide(path);
        wide = true;
    }
    if (!handle) return false;
    // Callbacks go in before the first header, so a multi-volume archive cannot wait on a volume
    // change or a progress answer.
    SetCallbacks(handle);
    ReadEntries(handle, wide, placer);
    // Once opened, the handle is always closed, and the result is true even when reading stopped
    // early.
    m_exports->CloseArchive(handle);
    return true;
}

void* TPackerPlugin::OpenNarrow(const std::string& path) const
{
    // A mutable copy for ArcName; it lives until OpenArchive returns. OpenResult is not read: only
    // the handle decides.
    std::string name = path;
    plugin::TOpenArchiveData data{};
    data.ArcName = name.data();
    data.OpenMode = plugin::PK_OM_LIST;
    return m_exports->OpenArchive(&data);
}

void* TPackerPlugin::OpenWide(const std::string& path) const
{
    std::vector<std::uint16_t> name = Utf8ToUtf16(path);
    plugin::TOpenArchiveDataW data{};
    data.ArcName = name.data();
    data.OpenMode = plugin::PK_OM_LIST;
    return m_exports->OpenArchiveW(&data);
}

void TPackerPlugin::SetCallbacks(void* handle) const
{
    const TExports& e = *m_exports;
    // Both variants are installed when present, since which one the plug-in calls is up to the
    // plug-in.
    if (e.SetChangeVolProcW) e.SetChangeVolProcW(handle, DeclineVolumeChangeW);
    if (e.SetChangeVolProc) e.SetChangeVolProc(handle, DeclineVolumeChange);
    if (e.SetProcessDataProcW) e.SetProcessDataProcW(handle, ContinueProcessingW);
    if (e.SetProcessDataProc) e.SetProcessDataProc(handle, ContinueProcessing);
}

bool TPackerPlugin::ReadEntries(void* handle, bool wide, TEntryPlacer& placer) const
{
    const TExports& e = *m_exports;
    // One 16 KiB buffer per thread, reused for every header. It is zeroed before each read, so
    // fields the plug-in leaves unwritten read as zero.
    alignas(16) static thread_local unsigned char buffer[plugin::kHeaderBufferSize];
    // The placer counts every entry offered, so a plug-in that never reports the end stops at
    // its limit.
    while (!placer.Full()) {
        std::memset(buffer, 0, sizeof buffer);
        THeaderFields fields;
        // A wide open must be read with ReadHeaderExW; otherwise ReadHeaderEx is preferred,
        // because it carries the 64-bit size.
        if (wide && e.ReadHeaderExW) {
            if (e.ReadHeaderExW(handle, buffer) != plugin::E_SUCCESS) break;
            fields = FromExtended<plugin::WChar>(buffer);
        } else if (e.ReadHeaderEx) {
            if (e.ReadHeaderEx(handle, buffer) != plugin::E_SUCCESS) break;
            fields = FromExtended<char>(buffer);
        } else {
            // Any result other than E_SUCCESS, E_END_ARCHIVE included, ends the listing with what
            // was read.
            if (!e.ReadHeader || e.ReadHeader(handle, buffer) != plugin::E_SUCCESS) break;
            fields = FromClassic(buffer);
        }
        // False only once the placer is full.
        if (!PlaceHeader(fields, placer)) break;
        if (wide && e.ProcessFileW) {
            // PK_SKIP with no destination moves to the next member; its result is ignored, and the
            // next ReadHeader call decides whether listing goes on.
            e.ProcessFileW(handle, plugin::PK_SKIP, nullptr, nullptr);
        } else if (e.ProcessFile) {
            e.ProcessFile(handle, plugin::PK_SKIP, nullptr, nullptr);
        }
    }
    return true;
}

std::vector<std::unique_ptr<TPackerPlugin>> LoadPackerPlugins(const std::vector<std::string>& folders,
                                                              const std::string& iniName)
{
    std::vector<std::unique_ptr<TPackerPlugin>> plugins;
    // Files that fail to load or lack the listing calls are left out, and the others keep their
    // order.
    for (const std::string& path : ListPluginFiles(folders, ".wcx"))
        if (auto packer = TPackerPlugin::Load(path, iniName)) plugins.push_back(std::move(packer));
    return plugins;
}

} // namespace dexorin
