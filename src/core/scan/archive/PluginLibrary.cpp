/*
 * Loads plug-in shared libraries once per path and keeps them for the program's run. It also
 * supplies the helpers that plug-in callers share: finding plug-in files in folders, checking
 * enabled states, converting Unix modes to DOS attributes and building the default ini path. A
 * registry map that is never freed owns one TPluginModule per path and is guarded by one global
 * mutex. Each module carries its own recursive mutex for calls into the library.
 * LoadPersistentModule and ModuleLock both go through the registry, so a library opened briefly
 * elsewhere and one loaded persistently share the same lock.
 */
#include "core/scan/archive/PluginLibrary.h"

#include "core/catalog/FileObject.h"
#include "core/scan/archive/PluginAbi.h"
#include "core/util/Log.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <dlfcn.h>
#include <map>
#include <memory>
#include <set>
#include <sys/stat.h>

namespace dexorin {

namespace {

std::mutex& RegistryMutex()
{
    static std::mutex mutex;
    return mutex;
}

// Modules by path. Entries are never removed, so pointers to them stay valid.
std::map<std::string, std::unique_ptr<TPluginModule>>& Registry()
{
    // Allocated and never deleted, so references handed out by ModuleLock and LoadPersistentModule
    // stay valid even while static objects are destroyed at exit.
    static auto* registry = new std::map<std::string, std::unique_ptr<TPluginModule>>();
    return *registry;
}

TPluginModule& RegistryEntry(const std::string& path)
{
    // operator[] inserts an empty slot on first use, which modifies the map, so callers must hold
    // RegistryMutex.
    auto& slot = Registry()[path];
    if (!slot) {
        slot = std::make_unique<TPluginModule>();
        slot->Path = path;
        slot->FileName = std::string(FileNameOf(path));
    }
    return *slot;
}

bool HasExtension(std::string_view name, std::string_view extension)
{
    // The name must be strictly longer than the extension, so a file called just ".wcx" does not
    // match, while "Deb.WCX" does.
    return name.size() > extension.size() &&
           SameTextIgnoringCase(name.substr(name.size() - extension.size()), extension);
}

std::vector<std::string> SortedFolderEntries(const std::string& folder, std::string_view extension)
{
    std::vector<std::string> names;
    DIR* dir = opendir(folder.c_str());
    if (!dir) {
        // A plug-in folder that does not exist is the normal case; one that cannot be read is not.
        if (errno != ENOENT)
            Log(TLogLevel::Warning, logcat::Plugins,
                "cannot read plug-in folder '" + folder + "': " + std::strerror(errno));
        return names;
    }
    // readdir returns entries in no fixed order; the sort below makes the plug-in order
    // repeatable.
    while (const dirent* entry = readdir(dir)) {
        const std::string_view name = entry->d_name;
        if (HasExtension(name, extension)) names.emplace_back(name);
    }
    closedir(dir);
    std::sort(names.begin(), names.end());
    return names;
}

} // namespace

void LogNotLoaded(const std::string& path)
{
    // dlerror returns and clears the last dl error, so this must run before any other dl call.
    const char* reason = dlerror();
    Log(TLogLevel::Warning, logcat::Plugins,
        "cannot load plug-in '" + path + "': " + (reason ? reason : "unknown error"));
}

void LogNotUsed(const std::string& path, std::string_view reason)
{
    Log(TLogLevel::Warning, logcat::Plugins, "plug-in '" + path + "' not used: " + std::string(reason));
}

void* TPluginModule::Symbol(const char* name) const
{
    return Handle ? dlsym(Handle, name) : nullptr;
}

TPluginModule* LoadPersistentModule(const std::string& path, const std::string& iniName)
{
    TPluginModule* module = nullptr;
    {
        // Only the map lookup runs under the registry mutex. The slow dlopen below runs under the
        // module's own lock, so loading one library does not block lookups of others.
        std::lock_guard guard(RegistryMutex());
        module = &RegistryEntry(path);
    }
    std::lock_guard guard(module->Lock);
    // A set Handle means an earlier call loaded the library. A failed load leaves Handle null, so
    // the next call tries again.
    if (!module->Handle) {
        module->Handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
        if (!module->Handle) {
            LogNotLoaded(path);
            return nullptr;
        }
        // Runs while the module lock is still held, so no other caller can enter the library
        // before its defaults are set.
        CallSetDefaultParams(module->Handle, HasExtension(path, ".wcx"), iniName);
    }
    return module;
}

std::recursive_mutex& ModuleLock(const std::string& path)
{
    std::lock_guard guard(RegistryMutex());
    // Creates the registry entry if the path was never seen, without loading the library.
    return RegistryEntry(path).Lock;
}

void CallSetDefaultParams(void* handle, bool packer, const std::string& iniName)
{
    const char* exportName = packer ? "PackSetDefaultParams" : "ContentSetDefaultParams";
    auto setDefaults = reinterpret_cast<plugin::SetDefaultParamsFn>(dlsym(handle, exportName));
    if (!setDefaults) return;
    // Zero-initialised so the copied name stays zero-terminated: at most the field's size minus
    // one bytes are copied.
    plugin::TDefaultParams params{};
    params.Size = static_cast<std::int32_t>(sizeof(params));
    params.PluginInterfaceVersionHi = packer ? 2 : 1;
    params.PluginInterfaceVersionLow = packer ? 22 : 50;
    const std::size_t length = std::min(iniName.size(), sizeof(params.DefaultIniName) - 1);
    std::memcpy(params.DefaultIniName, iniName.data(), length);
    setDefaults(&params);
}

std::vector<std::string> ListPluginFiles(const std::vector<std::string>& folders, std::string_view extension)
{
    std::vector<std::string> paths;
    std::set<std::string> seen;
    for (const std::string& folder : folders) {
        // "plugins" becomes "plugins/"; a folder that already ends in '/' is used as is.
        const std::string prefix = folder.empty() || folder.back() == '/' ? folder : folder + '/';
        for (const std::string& name : SortedFolderEntries(folder, extension)) {
            const std::string path = prefix + name;
            struct stat st {};
            // stat follows links, so a link to a regular file is kept, while a link to a folder
            // and a dangling link are dropped.
            if (stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) continue;
            // Duplicates are detected by file name rather than full path, so the copy in the
            // earliest folder wins.
            if (seen.insert(name).second) paths.push_back(path);
        }
    }
    return paths;
}

bool PluginEnabled(const TPluginStates* states, std::string_view fileName)
{
    if (!states) return true;
    // The first entry whose name matches ignoring case decides; later entries with the same name
    // are ignored.
    for (const auto& [name, enabled] : *states)
        if (SameTextIgnoringCase(name, fileName)) return enabled;
    return true;
}

std::uint16_t AttributesFromMode(std::uint32_t mode, std::string_view name)
{
    std::uint16_t attributes = 0;
    switch (mode & S_IFMT) {
    case S_IFDIR:
        attributes = faDirectory;
        break;
    case S_IFREG:
    case S_IFLNK:
    // A mode with no type bits is treated like a regular file.
    case 0:
        attributes = faArchive;
        break;
    default:
        attributes = faSysFile;
        break;
    }
    if ((mode & S_IWUSR) == 0) attributes |= faReadOnly;
    if (!name.empty() && name.front() == '.') attributes |= faHidden;
    return attributes;
}

std::string DefaultPluginIniName(std::string_view fileName)
{
    std::string folder;
    const char* xdg = std::getenv("XDG_CONFIG_HOME");
    // Only absolute values are used; a relative or empty XDG_CONFIG_HOME falls back to HOME plus
    // "/.config".
    if (xdg && xdg[0] == '/') {
        folder = xdg;
    } else if (const char* home = std::getenv("HOME"); home && home[0] == '/') {
        folder = std::string(home) + "/.config";
    }
    // When neither variable holds an absolute path, the bare file name is returned.
    if (folder.empty()) return std::string(fileName);
    return folder + "/HOLLOWMERE/Dexorin/" + std::string(fileName);
}

} // namespace dexorin
