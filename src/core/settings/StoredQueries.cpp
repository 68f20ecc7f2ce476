/*
 * Reads, writes and deletes stored queries in the Templates section. Each key's text before its
 * first "|" is the query's name, and names compare without ASCII case. Menu names come from
 * collapsing runs of adjacent keys that share a name. Reading splits every matching key at each
 * bar, and deletion walks the section's keys and removes each one whose name matches.
 */
#include "settings/StoredQueries.h"

#include "settings/IniFile.h"
#include "util/Format.h"

namespace dexorin {

namespace {

bool SameName(std::string_view a, std::string_view b)
{
    return UpperAscii(a) == UpperAscii(b);
}

std::vector<std::string> SplitAtBars(std::string_view key)
{
    std::vector<std::string> parts;
    std::size_t start = 0;
    // Each bar ends one part, and the text after the last bar is added after the loop, so "A|0|x"
    // gives three parts and a key without a bar gives one part.
    for (std::size_t bar = key.find('|'); bar != std::string_view::npos; bar = key.find('|', start)) {
        parts.emplace_back(key.substr(start, bar - start));
        start = bar + 1;
    }
    parts.emplace_back(key.substr(start));
    return parts;
}

} // namespace

std::string StoredQueryName(std::string_view key)
{
    return std::string(key.substr(0, key.find('|')));
}

std::vector<std::string> StoredQueryMenuNames(const TIniFile& ini)
{
    std::vector<std::string> names;
    std::string previous;
    bool first = true;
    for (const std::string& key : ini.Keys(kTemplatesSection)) {
        std::string name = StoredQueryName(key);
        // Only adjacent keys are compared, so keys "A|x", "B|x", "a|y" give the names A, B and a,
        // each with its own case.
        if (first || !SameName(name, previous)) names.push_back(name);
        previous = std::move(name);
        first = false;
    }
    return names;
}

std::vector<TStoredQueryKey> ReadStoredQuery(const TIniFile& ini, std::string_view name)
{
    std::vector<TStoredQueryKey> keys;
    for (auto& [key, value] : ini.Values(kTemplatesSection))
        if (SameName(StoredQueryName(key), name)) keys.push_back({SplitAtBars(key), value});
    return keys;
}

bool WriteStoredQueryValue(TIniFile& ini, std::string_view name, std::string_view field,
                           std::string_view value)
{
    return ini.WriteString(kTemplatesSection, std::string(name) + "|" + std::string(field), value);
}

std::size_t DeleteStoredQuery(TIniFile& ini, std::string_view name)
{
    std::size_t removed = 0;
    for (const std::string& key : ini.Keys(kTemplatesSection))
        if (SameName(StoredQueryName(key), name) && ini.DeleteKey(kTemplatesSection, key)) ++removed;
    return removed;
}

void DeleteAllStoredQueries(TIniFile& ini)
{
    ini.EraseSection(kTemplatesSection);
}

} // namespace dexorin
