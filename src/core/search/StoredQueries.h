#pragma once
// Stored queries: a search set-up kept under a name in the "Templates" section of the settings
// file.
//
// With N the name, i a condition's position (0-based) and C its Code, the keys are
//   N|Filename  N|Path  N|Recurse  N|Combinewith
//   N|i|0|C|Relation  N|i|0|C|Units  N|i|0|C|Value     (size; Value as a 64-bit number)
//   N|i|1|C|DateFrom  N|i|1|C|DateTo                   (date)
//   N|i|2|C|Text                                       (comments)
//   N|i|3|C|Relation  N|i|3|C|Value                    (information; Value is the text)
// Saving again under a name replaces the query: its old keys go, and the new ones are appended
// at the end of the section.

#include "core/search/SearchCondition.h"
#include "core/settings/IniFile.h"
#include "core/settings/MessageTable.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace dexorin {

inline constexpr char kTemplatesSection[] = "Templates";
inline constexpr char kDefaultLookInPath[] = "My Catalog";

struct TStoredQuery {
    std::string Filename;
    std::string Path = kDefaultLookInPath; // the "Look in" entry's tree path
    bool Recurse = true;
    bool CombineWithOr = false;
    TConditionList Conditions;
    friend bool operator==(const TStoredQuery&, const TStoredQuery&) = default;
};

// Writes query under name, first removing every key stored under that name (ignoring ASCII case),
// so the query saved is the query loaded. Fails, having changed nothing, when name is empty,
// holds "|" (the key separator) or cannot be part of an INI key ("=", a line break, a leading
// "[" or ";").
[[nodiscard]] Status SaveQuery(TIniFile& ini, std::string_view name, const TStoredQuery& query);

// The query stored under name (the name part of a key compared ignoring ASCII case, as the INI
// matches keys). nullopt when there is no "Templates" section. Keys are walked in file order; a
// condition starts at each change of the position part, so two conditions written with the same
// position read back as one. Missing values take their defaults; date texts default to
// todayText. Keys of a kind other than 0..3 are skipped.
[[nodiscard]] std::optional<TStoredQuery> LoadQuery(const TIniFile& ini, std::string_view name,
                                                    std::string_view todayText);

// One name per run of consecutive keys with the same name part, in file order: saving A, B and
// A again with a new condition lists A, B, A.
[[nodiscard]] std::vector<std::string> StoredQueryNames(const TIniFile& ini);

// The "|Filename" value of a query (shown under the list of the Templates dialog).
[[nodiscard]] std::string StoredQueryFilename(const TIniFile& ini, std::string_view name);

// Removes every key whose name part is name; gives the number removed.
std::size_t DeleteQuery(TIniFile& ini, std::string_view name);
// Removes every key of the section (the section itself stays).
void DeleteAllQueries(TIniFile& ini);

// The caption of an information condition's category as the "Add Condition" menu gives it: the
// submenu's caption, " - " and the entry's caption ("Audio File Information - Bitrate"), taken
// from the information columns. infoCaptions, when given, holds the 31 such captions as the menus
// are translated, in code order. Empty for a code that is no information column.
[[nodiscard]] std::string InfoConditionCaption(std::string_view code,
                                               const std::vector<std::string>* infoCaptions = nullptr);

// The caption of a condition's category: size, date and comments conditions show their kind's
// message (STR_FILESIZE, STR_FILEDATE, STR_WORDORPHRASE); an information condition on one of the
// information columns shows InfoConditionCaption; any other code is a plug-in field key, shown
// with its first '\x11' replaced by " - "; an empty code has no caption.
[[nodiscard]] std::string ConditionCaption(const TSearchCondition& condition, const TMessageTable& messages,
                                           const std::vector<std::string>* infoCaptions = nullptr);

// A new condition of a kind, as the "Add Condition" menu makes it: Code = the kind's message text
// (or infoCode for information conditions), dates = todayText, everything else zero or empty.
[[nodiscard]] TSearchCondition NewCondition(TConditionKind kind, const TMessageTable& messages,
                                            std::string_view infoCode, std::string_view todayText);

} // namespace dexorin
