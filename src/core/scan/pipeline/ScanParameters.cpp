/*
 * Copies scan options with a plug-in list of their own, and fills such a list with plug-in files
 * found on disk. "Zip.WCX" and "zip.wcx" count as one name.
 */
#include "core/scan/pipeline/ScanParameters.h"

#include "core/scan/archive/PluginLibrary.h"

#include <algorithm>
#include <memory>

namespace dexorin {

namespace {
char AsciiUpper(char c)
{
    return c >= 'a' && c <= 'z' ? char(c - 'a' + 'A') : c;
}

bool SameIgnoringCase(std::string_view a, std::string_view b)
{
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(),
                                              [](char x, char y) { return AsciiUpper(x) == AsciiUpper(y); });
}

void AddMissing(TPluginStates& states, const std::vector<std::string>& paths)
{
    for (const std::string& path : paths) {
        // With no '/' in path, rfind gives npos and npos + 1 wraps to 0, so the whole path is the
        // name; "/p/a.wcx" gives "a.wcx".
        const std::string_view name = std::string_view(path).substr(path.rfind('/') + 1);
        const bool listed = std::any_of(states.begin(), states.end(), [&](const auto& entry) {
            return SameIgnoringCase(entry.first, name);
        });
        // Each new entry is added enabled, and a name found twice is added once, since it is
        // listed after the first addition.
        if (!listed) states.emplace_back(std::string(name), true);
    }
}
} // namespace

TScanOptions CopyScanOptions(const TScanOptions& options)
{
    TScanOptions copy = options;
    // A null PluginStates becomes an empty list, so the copy always owns a list.
    copy.PluginStates =
        std::make_shared<TPluginStates>(options.PluginStates ? *options.PluginStates : TPluginStates());
    return copy;
}

bool IsContentPluginName(std::string_view fileName)
{
    return fileName.size() >= 4 && SameIgnoringCase(fileName.substr(fileName.size() - 4), ".wdx");
}

void AddFoundPlugins(TPluginStates& states, const TPluginFolders& folders)
{
    AddMissing(states, ListPluginFiles(folders.Packer, ".wcx"));
    AddMissing(states, ListPluginFiles(folders.Content, ".wdx"));
}

} // namespace dexorin
