#pragma once
// The list of recently used catalog files, kept in section Recent of the settings file as keys
// "0", "1", ... in list order. The list runs oldest first: opening a catalog appends its path.

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace dexorin {

class TIniFile;

class TRecentCatalogs {
public:
    // No more than this many entries are read, and the list never grows beyond it during a run
    // either: adding to a full list drops the oldest entry.
    static constexpr std::size_t kMaxEntries = 5;

    // Replaces the list by the last kMaxEntries non-empty values of section Recent, in file order.
    void Load(const TIniFile& ini);
    // Erases section Recent and writes the whole list again as "0", "1", ... A path that cannot
    // be stored as one line (it holds a line break) is left out.
    void Save(TIniFile& ini) const;

    // Appends path unless the list holds it already (paths compare exactly: Linux file names are
    // case-sensitive). Empty paths are ignored.
    void Add(std::string_view path);
    // Removes path; false when it was not listed.
    bool Remove(std::string_view path);

    [[nodiscard]] const std::vector<std::string>& Items() const { return m_items; }
    // The entries the File menu shows, in list order: every one but the current catalog's path.
    [[nodiscard]] std::vector<std::string> MenuItems(std::string_view currentPath) const;

private:
    std::vector<std::string> m_items;
};

} // namespace dexorin
