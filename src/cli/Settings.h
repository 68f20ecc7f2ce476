#pragma once
// The user's settings file, read once per run: the same defaults the desktop program uses (scan
// options, list columns, stored queries). A missing or unreadable file gives the built-in
// defaults; the tool never writes the settings file.

#include "core/scan/pipeline/ScanPipeline.h"
#include "core/settings/IniFile.h"
#include "core/settings/ProgramOptions.h"

namespace dexorin::cli {

// The settings file as read (empty when there is none).
[[nodiscard]] const TIniFile& SettingsIni();
// The program options read from it.
[[nodiscard]] const TProgramOptions& ProgramOptions();
// The plug-in folders of this installation: the data folder's "Plugins/WCX|WDX/", then the user's.
[[nodiscard]] TPluginFolders DefaultPluginFolders();

} // namespace dexorin::cli
