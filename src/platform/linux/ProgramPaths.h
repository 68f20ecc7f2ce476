#pragma once
// Where the program finds its data and keeps its settings.
//
// The program data folder holds "Languages/", "HTML Templates/", "Plugins/WCX/" and "Plugins/WDX/":
// in a build tree it is the folder of the executable (the build stages the data there), once
// installed it is <prefix>/share/dexorin. The settings file is per user, under the XDG
// configuration folder. Every folder returned here ends with "/".

#include <string>
#include <string_view>
#include <vector>

namespace dexorin {

// The folder of the running executable, from /proc/self/exe; "" when it cannot be found.
[[nodiscard]] std::string ExecutableFolder();

// The program data folder for an executable in executableFolder: that folder itself when it holds
// "Languages/", otherwise the installed data folder as seen from the installed program: <datadir>/dexorin
// relative to <bindir> as the build was configured ("<executableFolder>/../share/dexorin/" by
// default), wherever the prefix is. Pure: only the existence of "Languages/" is checked.
[[nodiscard]] std::string ProgramDataFolderFor(std::string_view executableFolder);
// ProgramDataFolderFor(ExecutableFolder()), unless SetProgramDataFolder chose another.
[[nodiscard]] std::string ProgramDataFolder();
// Makes ProgramDataFolder() return folder ("/" appended when missing); "" restores the default.
// For tests and for a program started with an explicit data folder.
void SetProgramDataFolder(std::string_view folder);

// The per-user configuration folder: $XDG_CONFIG_HOME when it is an absolute path, otherwise
// $HOME/.config (the home folder from the password database when HOME is unset or relative).
// Given explicitly for tests; null or "" counts as unset.
[[nodiscard]] std::string ConfigFolderFor(const char* xdgConfigHome, const char* home);
// The per-user data folder: $XDG_DATA_HOME, otherwise $HOME/.local/share, by the same rules.
[[nodiscard]] std::string DataFolderFor(const char* xdgDataHome, const char* home);

// "<config folder>HOLLOWMERE/Dexorin/": where the settings file lives. Not created here; whoever
// writes settings creates it.
[[nodiscard]] std::string SettingsFolder();
// "<config folder>HOLLOWMERE/Dexorin/Dexorin.ini".
[[nodiscard]] std::string SettingsFilePath();

// Folders searched for packer (".wcx") and content (".wdx") plug-ins, in this order: the program data
// folder's "Plugins/WCX/" (or "WDX/"), then the user's "<data folder>dexorin/Plugins/WCX/".
[[nodiscard]] std::vector<std::string> PackerPluginFolders();
[[nodiscard]] std::vector<std::string> ContentPluginFolders();

} // namespace dexorin
