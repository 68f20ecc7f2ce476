#pragma once
// The Templates section of the settings file, where search set-ups are stored under a name.
//
// A stored query is the set of keys that begin with its name and "|": "Name|Filename",
// "Name|Path", "Name|Recurse", "Name|Combinewith", and per condition "Name|i|kind|code|field".
// These functions know only that key shape; what the fields mean belongs to the search set-up.
// Names compare without regard to ASCII case, as the keys themselves do.

#include <string>
#include <string_view>
#include <vector>

namespace dexorin {

class TIniFile;

inline constexpr std::string_view kTemplatesSection = "Templates";

// One key of a stored query, split at every "|": Parts[0] is the name, then the position, kind,
// code and field of a condition key, or the single field of a set-up key ("Filename"...).
struct TStoredQueryKey {
    std::vector<std::string> Parts;
    std::string Value;
};

// The part of key before its first "|" (the whole key when it has none).
[[nodiscard]] std::string StoredQueryName(std::string_view key);

// One name per run of consecutive keys with the same name, in file order: what the "Search
// Options" menu and the Manage dialog list. A name saved, then another, then the first again with
// new keys appears twice.
[[nodiscard]] std::vector<std::string> StoredQueryMenuNames(const TIniFile& ini);

// Every key of the query called name, in file order, split into parts.
[[nodiscard]] std::vector<TStoredQueryKey> ReadStoredQuery(const TIniFile& ini, std::string_view name);

// Writes name + "|" + field = value: an existing key is rewritten in place, a new one appended at
// the end of the section. field may itself hold "|" ("0|0|Size|Relation"). Returns false when the
// key cannot be stored (a name with "=" or a line break, or starting with "[" or ";").
bool WriteStoredQueryValue(TIniFile& ini, std::string_view name, std::string_view field,
                           std::string_view value);

// Removes every key of the query called name; returns how many were removed.
std::size_t DeleteStoredQuery(TIniFile& ini, std::string_view name);
// Removes the whole section.
void DeleteAllStoredQueries(TIniFile& ini);

} // namespace dexorin
