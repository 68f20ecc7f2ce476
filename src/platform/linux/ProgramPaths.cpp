/*
 * Works out the program's folders: the data folder from the executable's location (or an
 * override), and the per-user configuration and data folders from the XDG variables, HOME and the
 * password database. Every result passes through WithSlash, so callers append names directly. The
 * plug-in folders combine the program data folder with the user's data folder.
 */
#include "platform/linux/ProgramPaths.h"

#include <cstdlib>
#include <filesystem>
#include <pwd.h>
#include <string>
#include <unistd.h>

namespace dexorin {

namespace {

std::string WithSlash(std::string folder)
{
    // "" stays "", so a failed lookup is not turned into "/".
    if (!folder.empty() && folder.back() != '/') folder += '/';
    return folder;
}

bool IsAbsolute(const char* path)
{
    return path != nullptr && path[0] == '/';
}

std::string HomeFolder(const char* home)
{
    // Only an absolute HOME is used; an unset or relative one falls through.
    if (IsAbsolute(home)) return WithSlash(home);
    // HOME is missing in services and some sandboxes; the password database still knows.
    if (const passwd* entry = ::getpwuid(::getuid()); entry && IsAbsolute(entry->pw_dir))
        return WithSlash(entry->pw_dir);
    // The last resort when no home can be found.
    return "/";
}

// XDG base folders must be absolute; a relative value is to be ignored, not resolved.
std::string XdgFolder(const char* value, const char* home, const char* fallbackBelowHome)
{
    if (IsAbsolute(value)) return WithSlash(value);
    // (nullptr, "/home/a", ".config/") gives "/home/a/.config/"; a relative value such as "cfg" is
    // handled the same way.
    return HomeFolder(home) + fallbackBelowHome;
}

std::string& DataFolderOverride()
{
    // Empty means no override.
    static std::string folder;
    return folder;
}

std::vector<std::string> PluginFolders(const char* kind)
{
    const std::string user = DataFolderFor(std::getenv("XDG_DATA_HOME"), std::getenv("HOME"));
    // The program folder comes first, then the user's.
    return {ProgramDataFolder() + "Plugins/" + kind + "/", user + "dexorin/Plugins/" + kind + "/"};
}

} // namespace

std::string ExecutableFolder()
{
    std::error_code error;
    const auto executable = std::filesystem::read_symlink("/proc/self/exe", error);
    // When the link cannot be read, the result is "".
    if (error) return {};
    return WithSlash(executable.parent_path().string());
}

#ifndef DEXORIN_DATA_FROM_BINDIR
#define DEXORIN_DATA_FROM_BINDIR "../share/dexorin"
#endif

std::string ProgramDataFolderFor(std::string_view executableFolder)
{
    const std::string folder = WithSlash(std::string(executableFolder));
    std::error_code error;
    if (!folder.empty() && std::filesystem::is_directory(folder + "Languages", error)) return folder;
    // Where the data folder lies from the installed program, as the build was configured
    // (bindir and datadir may be anything a distribution chooses).
    return WithSlash((std::filesystem::path(folder) / DEXORIN_DATA_FROM_BINDIR).lexically_normal().string());
}

std::string ProgramDataFolder()
{
    // The override is checked on every call, while the default is computed once and cached, so
    // setting "" brings back that cached default.
    if (!DataFolderOverride().empty()) return DataFolderOverride();
    static const std::string folder = ProgramDataFolderFor(ExecutableFolder());
    return folder;
}

void SetProgramDataFolder(std::string_view folder)
{
    DataFolderOverride() = WithSlash(std::string(folder));
}

std::string ConfigFolderFor(const char* xdgConfigHome, const char* home)
{
    return XdgFolder(xdgConfigHome, home, ".config/");
}

std::string DataFolderFor(const char* xdgDataHome, const char* home)
{
    return XdgFolder(xdgDataHome, home, ".local/share/");
}

std::string SettingsFolder()
{
    return ConfigFolderFor(std::getenv("XDG_CONFIG_HOME"), std::getenv("HOME")) + "HOLLOWMERE/Dexorin/";
}

std::string SettingsFilePath()
{
    return SettingsFolder() + "Dexorin.ini";
}

std::vector<std::string> PackerPluginFolders()
{
    return PluginFolders("WCX");
}

std::vector<std::string> ContentPluginFolders()
{
    return PluginFolders("WDX");
}

} // namespace dexorin
