#pragma once
// Stored queries: a search set-up kept under a name in the "Templates" section of the settings
// file.
//
// With N the name, i a condition's position (0-based) and C its Code, the keys are
//   N|Filename  N|Path  N|Recurse  N|Combinewith
//   N|i|0|C|Relation  N|i|0|C|Units  N|i|0|C|Value     (size; Value cut to 32 bits)
//   N|i|1|C|DateFrom  N|i|1|C|DateTo                   (date)
//   N|i|2|C|Text                                       (comments)
//   N|i|3|C|Relation  N|i|3|C|Value                    (information; Value is the text)
// Keys keep the order in which they were first written: saving again under a name rewrites its
// keys in place and appends new ones at the end of the section, and keys the new save does not
// write stay (a query saved with three conditions over one of five still loads five).

#include "search/SearchCondition.h"
#include "settings/IniFile.h"
#include "settings/MessageTable.h"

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

// Writes query under name. Fails (having written nothing) when name is empty or cannot be part of
// an INI key (a "=", a line break, a leading "[" or ";"); a name holding "|" is stored but reads
// back under the text before its first "|".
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

// The caption of a condition's category: size, date and comments conditions show their kind's
// message (STR_FILESIZE, STR_FILEDATE, STR_WORDORPHRASE); a loaded information condition shows
// the message stored under its code when the code is three characters starting with "0", else
// the code with its first '\x11' replaced by " - "; an empty code has no caption.
[[nodiscard]] std::string ConditionCaption(const TSearchCondition& condition, const TMessageTable& messages);

// A new condition of a kind, as the "Add Condition" menu makes it: Code = the kind's message text
// (or infoCode for information conditions), dates = todayText, everything else zero or empty.
[[nodiscard]] TSearchCondition NewCondition(TConditionKind kind, const TMessageTable& messages,
                                            std::string_view infoCode, std::string_view todayText);

} // namespace dexorin
