/*
 * Keeps the recent-catalog list as an oldest-first vector capped at kMaxEntries. Load and Save
 * move it to and from section Recent, Add and Remove edit it during a run, and MenuItems copies it
 * without the open catalog.
 */
#include "core/settings/RecentCatalogs.h"

#include "core/settings/IniFile.h"

#include <algorithm>

namespace dexorin {

void TRecentCatalogs::Load(const TIniFile& ini)
{
    m_items.clear();
    for (const auto& [key, path] : ini.Values("Recent"))
        if (!path.empty()) m_items.push_back(path);
    // Trims from the front so the newest entries remain: seven stored values keep the last five,
    // file values 2 to 6.
    if (m_items.size() > kMaxEntries)
        m_items.erase(m_items.begin(), m_items.end() - static_cast<std::ptrdiff_t>(kMaxEntries));
}

void TRecentCatalogs::Save(TIniFile& ini) const
{
    ini.EraseSection("Recent");
    int index = 0;
    for (const std::string& path : m_items)
        if (ini.WriteString("Recent", std::to_string(index), path)) ++index;
}

void TRecentCatalogs::Add(std::string_view path)
{
    if (path.empty() || std::find(m_items.begin(), m_items.end(), path) != m_items.end()) return;
    // A full list loses its first (oldest) entry before the new path is appended.
    if (m_items.size() >= kMaxEntries) m_items.erase(m_items.begin());
    m_items.emplace_back(path);
}

bool TRecentCatalogs::Remove(std::string_view path)
{
    const auto it = std::find(m_items.begin(), m_items.end(), path);
    if (it == m_items.end()) return false;
    m_items.erase(it);
    return true;
}

std::vector<std::string> TRecentCatalogs::MenuItems(std::string_view currentPath) const
{
    std::vector<std::string> items;
    for (const std::string& path : m_items)
        if (path != currentPath) items.push_back(path);
    return items;
}

} // namespace dexorin
