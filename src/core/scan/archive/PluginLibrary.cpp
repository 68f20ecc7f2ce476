#include "scan/archive/PluginLibrary.h"

#include "catalog/FileObject.h"
#include "scan/archive/PluginAbi.h"

#include <algorithm>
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
    static auto* registry = new std::map<std::string, std::unique_ptr<TPluginModule>>();
    return *registry;
}

TPluginModule& RegistryEntry(const std::string& path)
{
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
    return name.size() > extension.size() &&
           SameTextIgnoringCase(name.substr(name.size() - extension.size()), extension);
}

std::vector<std::string> SortedFolderEntries(const std::string& folder, std::string_view extension)
{
    std::vector<std::string> names;
    DIR* dir = opendir(folder.c_str());
    if (!dir) return names;
    while (const dirent* entry = readdir(dir)) {
        const std::string_view name = entry->d_name;
        if (HasExtension(name, extension)) names.emplace_back(name);
    }
    closedir(dir);
    std::sort(names.begin(), names.end());
    return names;
}

void AppendUtf8(std::string& out, char32_t cp)
{
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (cp >> 18));
        out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

// Decodes one code point at text[i], advancing i; U+FFFD for malformed, overlong or surrogate
// sequences.
char32_t DecodeUtf8(std::string_view text, std::size_t& i)
{
    const auto lead = static_cast<unsigned char>(text[i++]);
    if (lead < 0x80) return lead;
    int extra = lead >= 0xF0 && lead < 0xF5 ? 3 : lead >= 0xE0 ? 2 : lead >= 0xC2 && lead < 0xE0 ? 1 : -1;
    if (extra < 0) return 0xFFFD;
    char32_t cp = lead & (0x3F >> extra);
    for (int k = 0; k < extra; ++k) {
        if (i >= text.size() || (static_cast<unsigned char>(text[i]) & 0xC0) != 0x80) return 0xFFFD;
        cp = (cp << 6) | (static_cast<unsigned char>(text[i++]) & 0x3F);
    }
    const bool overlong = (extra == 2 && cp < 0x800) || (extra == 3 && cp < 0x10000);
    if (overlong || cp > 0x10FFFF || (cp >= 0xD800 && cp < 0xE000)) return 0xFFFD;
    return cp;
}

} // namespace

void* TPluginModule::Symbol(const char* name) const
{
    return Handle ? dlsym(Handle, name) : nullptr;
}

TPluginModule* LoadPersistentModule(const std::string& path, const std::string& iniName)
{
    TPluginModule* module = nullptr;
    {
        std::lock_guard guard(RegistryMutex());
        module = &RegistryEntry(path);
    }
    std::lock_guard guard(module->Lock);
    if (!module->Handle) {
        module->Handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
        if (!module->Handle) return nullptr;
        CallSetDefaultParams(module->Handle, HasExtension(path, ".wcx"), iniName);
    }
    return module;
}

std::recursive_mutex& ModuleLock(const std::string& path)
{
    std::lock_guard guard(RegistryMutex());
    return RegistryEntry(path).Lock;
}

void CallSetDefaultParams(void* handle, bool packer, const std::string& iniName)
{
    const char* exportName = packer ? "PackSetDefaultParams" : "ContentSetDefaultParams";
    auto setDefaults = reinterpret_cast<plugin::SetDefaultParamsFn>(dlsym(handle, exportName));
    if (!setDefaults) return;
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
        const std::string prefix = folder.empty() || folder.back() == '/' ? folder : folder + '/';
        for (const std::string& name : SortedFolderEntries(folder, extension)) {
            const std::string path = prefix + name;
            struct stat st {};
            if (stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) continue;
            if (seen.insert(name).second) paths.push_back(path);
        }
    }
    return paths;
}

std::string_view FileNameOf(std::string_view path)
{
    const std::size_t slash = path.rfind('/');
    return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

bool PluginEnabled(const TPluginStates* states, std::string_view fileName)
{
    if (!states) return true;
    for (const auto& [name, enabled] : *states)
        if (SameTextIgnoringCase(name, fileName)) return enabled;
    return true;
}

std::vector<std::uint16_t> Utf8ToUtf16(std::string_view text)
{
    std::vector<std::uint16_t> out;
    out.reserve(text.size() + 1);
    for (std::size_t i = 0; i < text.size();) {
        const char32_t cp = DecodeUtf8(text, i);
        if (cp < 0x10000) {
            out.push_back(static_cast<std::uint16_t>(cp));
        } else {
            out.push_back(static_cast<std::uint16_t>(0xD800 + ((cp - 0x10000) >> 10)));
            out.push_back(static_cast<std::uint16_t>(0xDC00 + ((cp - 0x10000) & 0x3FF)));
        }
    }
    out.push_back(0);
    return out;
}

std::string Utf16ToUtf8(const std::uint16_t* text, std::size_t length)
{
    std::string out;
    out.reserve(length);
    for (std::size_t i = 0; i < length; ++i) {
        char32_t cp = text[i];
        const bool high = cp >= 0xD800 && cp < 0xDC00;
        if (high && i + 1 < length && text[i + 1] >= 0xDC00 && text[i + 1] < 0xE000) {
            cp = 0x10000 + ((cp - 0xD800) << 10) + (static_cast<char32_t>(text[i + 1]) - 0xDC00);
            ++i;
        } else if (cp >= 0xD800 && cp < 0xE000) {
            cp = 0xFFFD;
        }
        AppendUtf8(out, cp);
    }
    return out;
}

std::string Utf16ZToUtf8(const std::uint16_t* text, std::size_t maxUnits)
{
    std::size_t length = 0;
    while (length < maxUnits && text[length] != 0)
        ++length;
    return Utf16ToUtf8(text, length);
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
    if (xdg && xdg[0] == '/') {
        folder = xdg;
    } else if (const char* home = std::getenv("HOME"); home && home[0] == '/') {
        folder = std::string(home) + "/.config";
    }
    if (folder.empty()) return std::string(fileName);
    return folder + "/HOLLOWMERE/Dexorin/" + std::string(fileName);
}

} // namespace dexorin
