#include "core/settings/ColumnLayout.h"

#include "core/settings/IniFile.h"

#include <algorithm>
#include <string>
#include <vector>

namespace dexorin {

std::int32_t BoundedColumnWidth(std::int64_t width)
{
    return static_cast<std::int32_t>(std::clamp<std::int64_t>(width, kMinColumnWidth, kMaxColumnWidth));
}

void KeepNameFirst(TColumnSet& set)
{
    const auto name =
        std::find_if(set.begin(), set.end(), [](const TMySection& c) { return c.ColumnId == kColumnName; });
    if (name == set.end()) return;
    name->Visible = true;
    std::rotate(set.begin(), name, name + 1);
}

void ApplyColumnLayout(TColumnSet& set, const TIniFile& ini, std::string_view section, TMySortType& sortKey)
{
    // The number keys are turned into the set's own keys, so that one pass of ApplyStoredLayout
    // reads both kinds; a number key overrides the heading key of the same column.
    TIniFile keyed;
    const auto numbered = [&](const std::string& key) {
        return std::find_if(set.begin(), set.end(), [&](const TMySection& c) {
            return IsBuiltInColumn(c) && key == std::to_string(c.ColumnId);
        });
    };
    const std::vector<TIniFile::TKeyValue> values = ini.Values(section);
    for (const auto& [key, value] : values)
        if (numbered(key) == set.end()) (void)keyed.WriteString(section, key, value);
    for (const auto& [key, value] : values)
        if (const auto c = numbered(key); c != set.end()) (void)keyed.WriteString(section, c->Key, value);
    ApplyStoredLayout(set, keyed, section, sortKey);
    for (TMySection& c : set)
        c.Width = BoundedColumnWidth(c.Width);
    KeepNameFirst(set);
}

void WriteColumnLayout(const TColumnSet& set, TIniFile& ini, std::string_view section, bool descending)
{
    WriteStoredLayout(set, ini, section, descending);
    for (const TMySection& c : set) {
        if (!IsBuiltInColumn(c) || !c.Visible) continue;
        const char* digit = !c.Sorted ? "0|" : (descending ? "2|" : "1|");
        (void)ini.WriteString(section, std::to_string(c.ColumnId), digit + std::to_string(c.Width));
    }
}

} // namespace dexorin
