#include "cli/Settings.h"

#include "platform/linux/ProgramPaths.h"

namespace dexorin::cli {

const TIniFile& SettingsIni()
{
    static const TIniFile ini = [] {
        TIniFile file;
        // A missing file is the normal case on a fresh machine: every key takes its default.
        if (!file.LoadFromFile(SettingsFilePath())) file = TIniFile();
        return file;
    }();
    return ini;
}

const TProgramOptions& ProgramOptions()
{
    static const TProgramOptions options =
        LoadProgramOptions(SettingsIni(), ProgramDataFolder() + "Languages/");
    return options;
}

TPluginFolders DefaultPluginFolders()
{
    return {PackerPluginFolders(), ContentPluginFolders()};
}

} // namespace dexorin::cli
