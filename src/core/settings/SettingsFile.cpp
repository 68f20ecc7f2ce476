/*
 * Wraps TIniFile loading and saving: a failed read yields an empty file, while a failed load in an
 * update returns before anything is saved.
 */
#include "core/settings/SettingsFile.h"

namespace dexorin {

TIniFile ReadSettingsFile(const std::string& path)
{
    TIniFile ini;
    if (!ini.LoadFromFile(path)) return TIniFile();
    return ini;
}

Status UpdateSettingsFile(const std::string& path, const std::function<void(TIniFile&)>& edit)
{
    TIniFile ini;
    if (Status loaded = ini.LoadFromFile(path); !loaded) return loaded;
    edit(ini);
    return ini.SaveToFile(path);
}

} // namespace dexorin
