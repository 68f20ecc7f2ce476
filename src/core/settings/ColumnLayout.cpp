#include "core/settings/ColumnLayout.h"

#include "core/settings/IniFile.h"
#include "core/settings/StoredColumns.h"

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

std::string OrderedLayoutSection(std::string_view section)
{
    return std::string(section) + "InOrder";
}

namespace {
// The key of c in the ordered section: its number, or a plug-in field's own key (field numbers
// depend on the catalog's plug-in list).
std::string OrderedKey(const TMySection& c)
{
    return IsPluginColumn(c) ? c.Key : std::to_string(c.ColumnId);
}

const char* SortDigit(const TMySection& c, bool descending)
{
    return !c.Sorted ? "0|" : (descending ? "2|" : "1|");
}

// Shows exactly the columns the ordered section lists, in its order, the others after them.
void ApplyOrderedLayout(TColumnSet& set, const std::vector<TIniFile::TKeyValue>& values, TMySortType& sortKey)
{
    TColumnSet ordered;
    ordered.reserve(set.size());
    std::vector<bool> taken(set.size(), false);
    for (const auto& [key, value] : values) {
        std::size_t i = 0;
        while (i < set.size() && (taken[i] || OrderedKey(set[i]) != key))
            ++i;
        if (i == set.size()) continue; // a plug-in this catalog lacks, or a repeated key
        taken[i] = true;
        TMySection c = set[i];
        c.Visible = true;
        const TStoredColumn stored = ParseStoredColumn(key, value);
        c.Sorted = stored.SortedAscending() || stored.SortedDescending();
        if (c.Sorted) {
            if (IsBuiltInColumn(c))
                sortKey.Column = c.ColumnId;
            else
                sortKey.Column = c.Key;
            sortKey.Descending = stored.SortedDescending();
        }
        if (stored.Width) c.Width = *stored.Width;
        ordered.push_back(std::move(c));
    }
    for (std::size_t i = 0; i < set.size(); ++i) {
        if (taken[i]) continue;
        set[i].Visible = false;
        set[i].Sorted = false;
        ordered.push_back(std::move(set[i]));
    }
    set = std::move(ordered);
}
} // namespace

void ApplyColumnLayout(TColumnSet& set, const TIniFile& ini, std::string_view section, TMySortType& sortKey)
{
    if (const auto values = ini.Values(OrderedLayoutSection(section)); !values.empty()) {
        ApplyOrderedLayout(set, values, sortKey);
        for (TMySection& c : set)
            c.Width = BoundedColumnWidth(c.Width);
        KeepNameFirst(set);
        return;
    }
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
        (void)ini.WriteString(section, std::to_string(c.ColumnId),
                              SortDigit(c, descending) + std::to_string(c.Width));
    }

    const std::string ordered = OrderedLayoutSection(section);
    std::vector<TIniFile::TKeyValue> absent; // plug-in fields of plug-ins the set does not have
    for (auto& [key, value] : ini.Values(ordered)) {
        const bool plugin = key.find('\x11') != std::string::npos;
        const bool inSet =
            std::any_of(set.begin(), set.end(), [&](const TMySection& c) { return c.Key == key; });
        if (plugin && !inSet) absent.emplace_back(key, value);
    }
    ini.EraseSection(ordered);
    for (const TMySection& c : set)
        if (c.Visible)
            (void)ini.WriteString(ordered, OrderedKey(c), SortDigit(c, descending) + std::to_string(c.Width));
    for (const auto& [key, value] : absent)
        (void)ini.WriteString(ordered, key, value);
}

} // namespace dexorin
