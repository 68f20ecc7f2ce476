/*
 * Matches names against masks and objects against search conditions. TMaskSet sorts each mask once
 * into a shape with an upper-cased literal core, so most masks need one folded comparison per
 * name. A name matches when any mask fits; an invalid mask reached before a fitting one ends the
 * check with no match. TConditionSet turns size units into byte limits and typed dates into
 * millisecond bounds at construction. It combines the conditions with AND or OR, stopping at the
 * first deciding result. A date that does not parse leaves the check undecided, with the bad text
 * as reason.
 */
#include "core/search/SearchCondition.h"

#include "core/catalog/InfoCompare.h"
#include "core/catalog/TreeNode.h"
#include "core/search/DateText.h"
#include "core/util/Dates.h"
#include "core/util/Format.h"

#include <cmath>
#include <cstring>
#include <limits>

namespace dexorin {
namespace {

// Only a..z are folded; other bytes, including those of multi-byte characters, compare as they
// are.
inline unsigned char Fold(char c)
{
    const auto u = static_cast<unsigned char>(c);
    return (u >= 'a' && u <= 'z') ? static_cast<unsigned char>(u - 32) : u;
}

bool HasWildcard(std::string_view s)
{
    return s.find_first_of("*?[") != std::string_view::npos;
}

// upper is already upper case.
bool EqualFolded(const char* text, std::string_view upper)
{
    // Reads upper.size() bytes of text without a length check; each caller makes sure that many
    // are there.
    for (std::size_t k = 0; k < upper.size(); ++k)
        if (Fold(text[k]) != static_cast<unsigned char>(upper[k])) return false;
    return true;
}

bool ContainsFolded(std::string_view name, std::string_view upper)
{
    if (upper.empty()) return true;
    if (upper.size() > name.size()) return false;
    const unsigned char first = static_cast<unsigned char>(upper[0]);
    // The last start at which upper still fits: name "abcd" with upper "CD" gives 2.
    const std::size_t last = name.size() - upper.size();
    for (std::size_t i = 0; i <= last; ++i)
        if (Fold(name[i]) == first && EqualFolded(name.data() + i + 1, upper.substr(1))) return true;
    return false;
}

bool StartsFolded(std::string_view name, std::string_view upper)
{
    return name.size() >= upper.size() && EqualFolded(name.data(), upper);
}

bool EndsFolded(std::string_view name, std::string_view upper)
{
    return name.size() >= upper.size() && EqualFolded(name.data() + name.size() - upper.size(), upper);
}

} // namespace

bool IsValidMask(std::string_view mask)
{
    for (std::size_t i = 0; i < mask.size(); ++i) {
        if (mask[i] != '[') continue;
        // A '[' needs a later ']', and the scan resumes after it, so "[a]b[" is invalid while "a]"
        // is valid.
        const std::size_t close = mask.find(']', i + 1);
        if (close == std::string_view::npos) return false;
        i = close;
    }
    return true;
}

TMaskSet::TMaskSet(std::vector<std::string> masks) : m_masks(std::move(masks))
{
    // Most masks are "*.ext", "name*" or plain words; those are matched by one comparison of
    // their literal part instead of the general wildcard walk.
    for (const std::string& mask : m_masks) {
        TMask m;
        m.HasStar = mask.find('*') != std::string::npos;
        const std::string_view v(mask);
        const bool lead = !v.empty() && v.front() == '*';
        // size > 1 keeps "*" from counting as both leading and trailing, which would make the core
        // length below underflow.
        const bool trail = v.size() > 1 && v.back() == '*';
        // "*.txt" gives ".txt", "ab*" gives "ab", "*x*" gives "x".
        const std::string_view core = v.substr(lead ? 1 : 0, v.size() - (lead ? 1 : 0) - (trail ? 1 : 0));
        // Checked in order: brackets, then any wildcard left in the core ("*a?b" is General), then
        // the star positions. "*" alone is Infix with an empty core, which ContainsFolded matches
        // on every name.
        if (!IsValidMask(v))
            m.Shape = TShape::Invalid;
        else if (HasWildcard(core))
            m.Shape = TShape::General;
        else if (lead && trail)
            m.Shape = TShape::Infix;
        else if (lead)
            m.Shape = v.size() == 1 ? TShape::Infix : TShape::Suffix;
        else if (trail)
            m.Shape = TShape::Prefix;
        else
            m.Shape = TShape::Literal;
        m.Core = UpperAscii(core);
        m_compiled.push_back(std::move(m));
    }
}

bool TMaskSet::Fits(const TMask& m, std::string_view name, std::string_view mask, int& nameHasStar)
{
    // A mask with a "*" occurs in a name only when the name holds a "*" itself, which names
    // almost never do.
    const auto containsWhole = [&] {
        // nameHasStar is worked out once per name and shared by all masks: -1 not yet known, 0 no
        // star, 1 a star.
        if (m.HasStar && nameHasStar < 0) nameHasStar = std::memchr(name.data(), '*', name.size()) != nullptr;
        // A star mask also matches as a plain substring of the name, ignoring case, as General
        // masks do.
        return (!m.HasStar || nameHasStar == 1) && ContainsIgnoringCase(name, mask);
    };
    switch (m.Shape) {
    case TShape::Literal:
    case TShape::Infix:
        // Literal masks match anywhere in the name, as Infix does: "abc" fits "xABCy".
        return ContainsFolded(name, m.Core);
    case TShape::Suffix:
        return EndsFolded(name, m.Core) || containsWhole();
    case TShape::Prefix:
        return StartsFolded(name, m.Core) || containsWhole();
    default:
        return MatchesMask(name, mask) || ContainsIgnoringCase(name, mask);
    }
}

bool TMaskSet::Matches(std::string_view name, std::string* invalidMask) const
{
    int nameHasStar = -1;
    for (std::size_t i = 0; i < m_compiled.size(); ++i) {
        if (m_compiled[i].Shape == TShape::Invalid) {
            if (invalidMask) *invalidMask = m_masks[i];
            return false;
        }
        if (Fits(m_compiled[i], name, m_masks[i], nameHasStar)) return true;
    }
    return false;
}

std::int64_t SizeLimit(std::int64_t value, std::int32_t units)
{
    static constexpr std::int64_t kFactor[] = {1, 1024, 1048576, 1073741824};
    // Units outside 0..3 count as bytes; units 2 with value 5 gives 5 * 1048576 = 5242880. An
    // overflowing product saturates to the bound of value's sign.
    const std::int64_t factor = (units >= 0 && units <= 3) ? kFactor[units] : 1;
    std::int64_t limit = 0;
    if (__builtin_mul_overflow(value, factor, &limit))
        return value < 0 ? std::numeric_limits<std::int64_t>::min()
                         : std::numeric_limits<std::int64_t>::max();
    return limit;
}

std::int64_t DateMilliseconds(double date)
{
    // Clamping to ±9e15 ms keeps every result within int64 and exactly representable as a double;
    // date 1.5 gives 129600000.
    constexpr double kLimit = 9.0e15;
    const double ms = std::round(date * 86400000.0);
    if (!(ms > -kLimit)) return static_cast<std::int64_t>(-kLimit); // also NaN
    if (ms > kLimit) return static_cast<std::int64_t>(kLimit);
    return static_cast<std::int64_t>(ms);
}

TConditionSet::TConditionSet(TConditionList conditions, bool combineWithOr, std::string shortDateFormat)
    : m_conditions(std::move(conditions)), m_prepared(m_conditions.size()), m_or(combineWithOr)
{
    for (std::size_t i = 0; i < m_conditions.size(); ++i) {
        const TSearchCondition& c = m_conditions[i];
        TPrepared& p = m_prepared[i];
        p.SizeLimit = SizeLimit(c.Value, c.Units);
        // Only date conditions get FromMs and ToMs; the others leave them empty.
        if (c.Kind != ckFileDate) continue;
        if (auto d = ParseShortDate(c.DateFrom, shortDateFormat)) p.FromMs = DateMilliseconds(*d);
        // The last day counts whole: the range ends where the day after it begins.
        if (auto d = ParseShortDate(c.DateTo, shortDateFormat)) p.ToMs = DateMilliseconds(*d + 1.0);
    }
}

namespace {

template <typename T>
bool Relate(std::int32_t relation, T a, T b)
{
    switch (relation) {
    case rlMore:
        return a > b;
    case rlLess:
        return a < b;
    case rlEqual:
        return a == b;
    case rlNotEqual:
        return a != b;
    case rlMoreOrEqual:
        return a >= b;
    case rlLessOrEqual:
        return a <= b;
    default:
        return false;
    }
}

} // namespace

std::optional<bool> TConditionSet::HoldsOne(std::size_t i, const TFileObject& o, std::string* reason) const
{
    return HoldsOneOf(i, o.Size, o.Date, &o, reason);
}

// o is nullptr only for callers that checked NeedsTexts(); a text condition then holds nowhere.
std::optional<bool> TConditionSet::HoldsOneOf(std::size_t i, std::int64_t size, double date,
                                              const TFileObject* o, std::string* reason) const
{
    const TSearchCondition& c = m_conditions[i];
    const TPrepared& p = m_prepared[i];
    switch (c.Kind) {
    case ckFileSize:
        return Relate(c.Relation, size, p.SizeLimit);
    case ckFileDate: {
        // An unparsed bound leaves the result undecided; reason gets the From text when that one
        // failed, otherwise the To text.
        if (!p.FromMs || !p.ToMs) {
            if (reason) *reason = !p.FromMs ? c.DateFrom : c.DateTo;
            return std::nullopt;
        }
        // The object's date is compared in local time, like the typed dates: From and To both 1
        // May hold from 00:00 of 1 May up to, not including, 00:00 of 2 May.
        const std::int64_t local = DateMilliseconds(UtcDateToLocal(date));
        return *p.FromMs <= local && local < *p.ToMs;
    }
    case ckComments:
        // The search is case-sensitive, and an empty text matches nothing.
        return o && !c.Text.empty() && o->Comment().find(c.Text) != std::string_view::npos;
    case ckFileInfo: {
        if (!o) return false;
        std::string_view v = o->InfoValue(c.Code);
        // The first non-empty value among Code and MoreCodes is compared; an object with none
        // fails whatever the relation.
        for (std::size_t k = 0; v.empty() && k < c.MoreCodes.size(); ++k)
            v = o->InfoValue(c.MoreCodes[k]);
        if (v.empty()) return false;
        return Relate(c.Relation, CompareInfoValues(v, c.Text), 0);
    }
    default:
        return false;
    }
}

std::optional<bool> TConditionSet::Holds(const TFileObject& object, std::string* reason) const
{
    // An empty set holds for every object, with AND or OR.
    if (m_conditions.empty()) return true;
    for (std::size_t i = 0; i < m_conditions.size(); ++i) {
        const std::optional<bool> r = HoldsOne(i, object, reason);
        // An undecided condition stops the loop at once, even where a later one would have
        // decided.
        if (!r) return std::nullopt;
        if (*r == m_or) return m_or; // AND: first false decides; OR: first true decides
    }
    return !m_or;
}

bool TConditionSet::NeedsTexts() const
{
    // Comment and info conditions need the object itself; HoldsForSizeAndDate passes none.
    for (const TSearchCondition& c : m_conditions)
        if (c.Kind == ckComments || c.Kind == ckFileInfo) return true;
    return false;
}

std::optional<bool> TConditionSet::HoldsForSizeAndDate(std::int64_t size, double date,
                                                       std::string* reason) const
{
    if (m_conditions.empty()) return true;
    for (std::size_t i = 0; i < m_conditions.size(); ++i) {
        // With no object, comment and info conditions count as false here.
        const std::optional<bool> r = HoldsOneOf(i, size, date, nullptr, reason);
        if (!r) return std::nullopt;
        if (*r == m_or) return m_or;
    }
    return !m_or;
}

} // namespace dexorin
