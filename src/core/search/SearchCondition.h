#pragma once
// The conditions of a search (size, date, comments, file information) and the name masks, as the
// search engine evaluates them.

#include "core/catalog/FileObject.h"
#include "core/util/Status.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace dexorin {

enum TConditionKind : std::uint8_t { ckFileSize = 0, ckFileDate = 1, ckComments = 2, ckFileInfo = 3 };
// Positions in TRelationsEnumType: RL_MORE, RL_LESS, RL_EQUAL, RL_NOTEQUAL.
// The last two are not in that list: the command-line tool offers them.
enum TRelation : std::int32_t {
    rlMore = 0,
    rlLess = 1,
    rlEqual = 2,
    rlNotEqual = 3,
    rlMoreOrEqual = 4,
    rlLessOrEqual = 5
};
// Positions in TUnitsEnumType: UN_BYTES, UN_KBYTES, UN_MBYTES, UN_GBYTES.
enum TUnits : std::int32_t { unBytes = 0, unKBytes = 1, unMBytes = 2, unGBytes = 3 };

// One condition of the condition panel.
struct TSearchCondition {
    // File information: the Info key ("001".."031" or a plug-in key). Other kinds: the caption
    // message of the kind (STR_FILESIZE, STR_FILEDATE, STR_WORDORPHRASE) as it read when the
    // condition was made; stored queries write it into their keys.
    std::string Code;
    std::uint8_t Kind = ckFileSize;
    std::int32_t Relation = rlMore;
    std::int32_t Units = unBytes;
    std::int64_t Value = 0;
    std::string DateFrom; // short date text, local
    std::string DateTo;
    std::string Text;
    // File information: further keys read, in order, when the object has no value under Code (a
    // name that stands for several columns, such as the width of images and of videos). Not
    // part of a stored query.
    std::vector<std::string> MoreCodes;
    friend bool operator==(const TSearchCondition&, const TSearchCondition&) = default;
};
using TConditionList = std::vector<TSearchCondition>;

// The name masks of a search, checked once and matched fast. A name fits a mask when it matches
// the mask as a wildcard pattern (MatchesMask: '*', '?', [sets], letters without case) or when
// the mask occurs in it ignoring ASCII case, exactly as MatchesAnyMask decides.
class TMaskSet {
public:
    explicit TMaskSet(std::vector<std::string> masks);

    // True when some mask fits name. Masks are tried in order; reaching a mask that is not a
    // valid pattern (an unclosed "[") sets invalidMask to it and gives false.
    [[nodiscard]] bool Matches(std::string_view name, std::string* invalidMask) const;
    [[nodiscard]] const std::vector<std::string>& Masks() const { return m_masks; }

private:
    enum class TShape : std::uint8_t { Literal, Suffix, Prefix, Infix, General, Invalid };
    struct TMask {
        TShape Shape = TShape::General;
        std::string Core; // the literal part of Literal/Suffix/Prefix/Infix, upper case
        bool HasStar = false;
    };
    // nameHasStar: -1 not looked at yet, else 0 or 1; found once per name for all masks.
    [[nodiscard]] static bool Fits(const TMask& m, std::string_view name, std::string_view mask,
                                   int& nameHasStar);
    std::vector<std::string> m_masks;
    std::vector<TMask> m_compiled;
};

// True when mask is a valid wildcard pattern: every "[" is closed by a later "]".
[[nodiscard]] bool IsValidMask(std::string_view mask);

// Conditions prepared for evaluation: date texts are read once in the given short date format.
class TConditionSet {
public:
    TConditionSet(TConditionList conditions, bool combineWithOr, std::string shortDateFormat);

    // A date condition holds for dates from 00:00 of DateFrom up to the end of DateTo: both days
    // are included whole.
    // Whether object satisfies the conditions: true with no conditions; else all of them (AND)
    // or at least one (OR), evaluated in list order and stopping as soon as the answer is known.
    // nullopt when a date condition whose text is not a valid date is evaluated; *reason then
    // says which text.
    [[nodiscard]] std::optional<bool> Holds(const TFileObject& object, std::string* reason) const;

    // True when some condition reads the comment or the information values: Holds then needs the
    // object itself, not only its size and date.
    [[nodiscard]] bool NeedsTexts() const;
    // Holds for an object known only by its size and date (an index entry); only valid while
    // NeedsTexts() is false.
    [[nodiscard]] std::optional<bool> HoldsForSizeAndDate(std::int64_t size, double date,
                                                          std::string* reason) const;

private:
    struct TPrepared {
        // Local milliseconds since 1899-12-30: FromMs is 00:00 of the first day, ToMs 00:00 of
        // the day after the last, which the date range does not include.
        std::optional<std::int64_t> FromMs, ToMs;
        std::int64_t SizeLimit = 0;
    };
    [[nodiscard]] std::optional<bool> HoldsOne(std::size_t i, const TFileObject& o,
                                               std::string* reason) const;
    [[nodiscard]] std::optional<bool> HoldsOneOf(std::size_t i, std::int64_t size, double date,
                                                 const TFileObject* o, std::string* reason) const;
    TConditionList m_conditions;
    std::vector<TPrepared> m_prepared;
    bool m_or;
};

// Size in bytes of value in units (0 bytes .. 3 gigabytes), saturated at the int64 range instead
// of overflowing; an unknown unit counts as bytes.
[[nodiscard]] std::int64_t SizeLimit(std::int64_t value, std::int32_t units);

// Milliseconds of an OLE Automation date, rounded: dates are compared in whole milliseconds so
// that "00:00 of a day" survives the time-zone arithmetic exactly.
[[nodiscard]] std::int64_t DateMilliseconds(double date);

} // namespace dexorin
