#pragma once
// Loading plug-in libraries and the small conversions every plug-in caller needs.
//
// Plug-ins run in our process and many are not thread-safe, so each loaded library carries one
// mutex that every caller holds while it is inside the library: whichever thread a scan or the
// plug-in list builder runs on, one library is entered by one thread at a time.

#include "core/scan/ScanTypes.h"
#include "core/util/Format.h"
#include "core/util/Unicode.h"

#include <cstdint>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace dexorin {

// A plug-in library loaded for the rest of the program's run. Never freed: plug-ins keep state
// and threads of their own that do not survive unloading.
struct TPluginModule {
    std::string Path;     // as found in the plug-in folder
    std::string FileName; // the file name alone ("deb.wcx")
    void* Handle = nullptr;
    std::recursive_mutex Lock;

    // The export called name, or nullptr.
    [[nodiscard]] void* Symbol(const char* name) const;
};

// The module loaded from path, loading it on the first request. The set-default-params export
// (PackSetDefaultParams for ".wcx", ContentSetDefaultParams for other files) is called once, right
// after loading, with iniName. nullptr when the library does not load. Thread-safe.
[[nodiscard]] TPluginModule* LoadPersistentModule(const std::string& path, const std::string& iniName);

// The lock that guards calls into the library at path, whether it is loaded persistently or only
// for a moment (the plug-in list builder). Lives as long as the program.
[[nodiscard]] std::recursive_mutex& ModuleLock(const std::string& path);

// Calls the set-default-params export of an open library, when it has one: interface 2.22 for
// packer plug-ins (packer = true), 1.50 for content plug-ins. iniName is cut to fit its field.
void CallSetDefaultParams(void* handle, bool packer, const std::string& iniName);

// Logs that the library at path did not load, with dlerror()'s reason; call right after dlopen.
void LogNotLoaded(const std::string& path);
// Logs that the plug-in at path was loaded but is not used, and why.
void LogNotUsed(const std::string& path, std::string_view reason);

// The regular files (or links to them) in the given folders whose extension equals extension
// (".wcx"), ignoring case; directories are excluded. Within a folder by file name (byte order);
// folders in the order given, a file name met again in a later folder skipped. A missing folder
// adds nothing.
[[nodiscard]] std::vector<std::string> ListPluginFiles(const std::vector<std::string>& folders,
                                                       std::string_view extension);

// True when PluginStates says fileName is enabled: its entry is "1", or it has no entry. Names
// compare ignoring ASCII case, as settings keys do.
[[nodiscard]] bool PluginEnabled(const TPluginStates* states, std::string_view fileName);

// UTF-8 to zero-terminated UTF-16 and back. Malformed UTF-8 and unpaired surrogates become
// U+FFFD.
// The UTF-16 text at text up to its first zero unit, reading at most maxUnits units.

// The DOS attribute bits of an entry whose attributes are a Unix mode: 0x10 for directories,
// 0x20 for regular files and links, 0x04 for FIFOs, sockets and devices, plus 0x01 when the
// owner may not write and 0x02 for names starting with '.', as for scanned files.
[[nodiscard]] std::uint16_t AttributesFromMode(std::uint32_t mode, std::string_view name);

// "<XDG config folder>/HOLLOWMERE/Dexorin/<fileName>": the ini file name handed to plug-ins.
[[nodiscard]] std::string DefaultPluginIniName(std::string_view fileName);

} // namespace dexorin
