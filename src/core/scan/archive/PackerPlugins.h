#pragma once
// Packer plug-ins (".wcx"): ELF shared objects listing archive types we have no reader for.
//
// A plug-in is usable when it exports CloseArchive and a complete set of either the narrow
// (OpenArchive, ReadHeader or ReadHeaderEx, ProcessFile) or the wide (OpenArchiveW, ReadHeaderExW,
// ProcessFileW) listing calls. The narrow calls come first; the wide ones are used when the narrow
// ones are missing or refuse (an OpenArchive that gives no handle, a CanYouHandleThisFile that
// says no).
//
// Every call into a plug-in holds the library's lock (PluginLibrary.h).

#include "core/scan/archive/EntryPlacer.h"
#include "core/scan/archive/PluginLibrary.h"

#include <memory>
#include <string>
#include <vector>

namespace dexorin {

class TPackerPlugin {
public:
    // The plug-in at path, loaded for the rest of the program's run (set-default-params called
    // with iniName); nullptr when it does not load or lacks the listing calls.
    static std::unique_ptr<TPackerPlugin> Load(const std::string& path, const std::string& iniName);

    // The plug-in's file name ("deb.wcx").
    [[nodiscard]] const std::string& FileName() const { return m_module->FileName; }

    // Whether the plug-in takes the file: its CanYouHandleThisFile (or the wide variant) when it
    // has one; otherwise whether the file's extension, ignoring case, is the plug-in's file name
    // without ".wcx" (deb.wcx takes ".deb" files).
    [[nodiscard]] bool CanHandle(const std::string& path) const;

    // Lists the archive into placer (paths split at "/" and "\"). A file entry: Size = its
    // unpacked size, Date = 25569 + FileTime / 86400 (Unix seconds), Attributes = FileAttr as a
    // Unix mode mapped to DOS bits (FileAttr without file-type bits is taken as DOS bits). An
    // entry is a directory when its mode says so, or its name ends in a separator. A ReadHeader
    // error ends the listing with the entries read so far. False when the archive did not open.
    bool List(const std::string& path, TEntryPlacer& placer) const;

private:
    explicit TPackerPlugin(TPluginModule* module) : m_module(module) {}
    bool ResolveExports();
    void* OpenNarrow(const std::string& path) const;
    void* OpenWide(const std::string& path) const;
    void SetCallbacks(void* handle) const;
    bool ReadEntries(void* handle, bool wide, TEntryPlacer& placer) const;

    TPluginModule* m_module;
    struct TExports;
    std::shared_ptr<TExports> m_exports;
};

// The packer plug-ins found in folders (ListPluginFiles order), loaded; unusable files skipped.
[[nodiscard]] std::vector<std::unique_ptr<TPackerPlugin>>
LoadPackerPlugins(const std::vector<std::string>& folders, const std::string& iniName);

} // namespace dexorin
