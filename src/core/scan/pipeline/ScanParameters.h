#pragma once
// The scan options one addition is run with: a copy of the program's record that a dialog may
// edit without touching the record, and the plug-in list filled with the plug-ins found on disk.

#include "core/scan/ScanTypes.h"
#include "core/scan/pipeline/ScanPipeline.h"

#include <string_view>

namespace dexorin {

// A copy of options with a plug-in list of its own: editing the copy's PluginStates leaves the
// list options shares with other records alone.
[[nodiscard]] TScanOptions CopyScanOptions(const TScanOptions& options);

// True for a content plug-in entry: its name ends in ".wdx", in any case. Every other entry is a
// packer plug-in.
[[nodiscard]] bool IsContentPluginName(std::string_view fileName);

// Appends every ".wcx" of folders.Packer and every ".wdx" of folders.Content that states does not
// list yet (names compared ignoring ASCII case), enabled, in ListPluginFiles order.
void AddFoundPlugins(TPluginStates& states, const TPluginFolders& folders);

} // namespace dexorin
