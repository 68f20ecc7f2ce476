#pragma once
// A scan set up with every step this build has. The scanner only walks; this puts the steps
// behind its hooks, from the scan options and the plug-in folders:
//   - the link step (run by the scanner itself, before the extraction hook),
//   - file information: audio, video, executables, images (ExtractFileInformation),
//   - content plug-ins, when PluginsActive and PluginsDescription are set,
//   - the archive step (built-in readers, then packer plug-ins when PluginsActive and
//     PluginsArchive are set), when BrowseInside is set.
// Every front end (the desktop program, the command-line tool, synchronisation) sets up its scans
// here, so they all record the same things for the same options.

#include "core/scan/FSScanner.h"
#include "core/scan/ScanTypes.h"
#include "core/scan/archive/ArchiveInterface.h"
#include "core/scan/archive/ContentPlugins.h"

#include <memory>
#include <string>
#include <vector>

namespace dexorin {

// Where plug-ins are looked for, each list searched in order.
struct TPluginFolders {
    std::vector<std::string> Packer;  // ".wcx" libraries
    std::vector<std::string> Content; // ".wdx" libraries
};

class TScanPipeline {
public:
    // Prepares the steps for options: loads the content plug-ins (when enabled) and the packer
    // plug-ins (when archives are browsed and packer plug-ins enabled). Plug-in libraries stay
    // loaded for the rest of the program's run.
    TScanPipeline(const TScanOptions& options, TPluginFolders folders);
    TScanPipeline(const TScanPipeline&) = delete;
    TScanPipeline& operator=(const TScanPipeline&) = delete;

    // Gives scanner the options, the content plug-in folder (WDXPath) and the hooks. The pipeline
    // must outlive every walk of scanner that uses them.
    void Attach(TFSScanner& scanner);

    // The extraction step alone, as the hook runs it (file information, then content plug-ins).
    void Extract(const TFileAt& at, TFileObject& file, TSearchStat& stats) const;

    [[nodiscard]] const TScanOptions& Options() const { return m_options; }
    // nullptr when archives are not browsed.
    [[nodiscard]] TArchiveInterface* Archives() const { return m_archives.get(); }
    [[nodiscard]] const TContentPlugins& ContentPlugins() const { return m_contentPlugins; }

private:
    TScanOptions m_options;
    TPluginFolders m_folders;
    TContentPlugins m_contentPlugins;
    std::unique_ptr<TArchiveInterface> m_archives;
};

} // namespace dexorin
