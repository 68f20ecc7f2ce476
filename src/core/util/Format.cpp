/*
 * Formats numbers, sizes, durations and dates for display, and splits, matches and case-folds
 * byte-string file names. The locale-dependent formatters read one shared settings snapshot held
 * by Current(). SetFormatSettings stores a new snapshot, and each formatter loads it once, so all
 * separators in one text come from the same settings. FormatSettingsFromLocale only returns
 * settings derived from the environment; they take effect once a caller passes them to
 * SetFormatSettings.
 */
#include "core/util/Format.h"

#include "core/util/Dates.h"
#include "core/util/Snapshot.h"

#include <clocale>
#include <cmath>
#include <cstdlib>
#include <ctime>
#include <langinfo.h>
#include <locale.h>
#include <memory>
#include <pwd.h>
#include <unistd.h>

namespace dexorin {

namespace {
// A function-local static is built on first use, so it exists whatever order the static
// initialisers of other files run in.
TSnapshot<TFormatSettings>& Current()
{
    static TSnapshot<TFormatSettings> current;
    return current;
}
} // namespace

std::shared_ptr<const TFormatSettings> FormatSnapshot()
{
    return Current().Load();
}

TFormatSettings FormatSettings()
{
    return *FormatSnapshot();
}

void SetFormatSettings(const TFormatSettings& settings)
{
    Current().Store(settings);
}

namespace {
// Converts the locale's date pattern to one with four-digit years, as users expect in lists.
std::string WidenYear(std::string pattern)
{
    // Only "%y" is turned into "%Y": "%d.%m.%y" becomes "%d.%m.%Y", and a pattern that already has
    // "%Y" is unchanged.
    for (std::size_t i = 0; i + 1 < pattern.size(); ++i)
        if (pattern[i] == '%' && pattern[i + 1] == 'y') pattern[i + 1] = 'Y';
    return pattern;
}
} // namespace

TFormatSettings FormatSettingsFromLocale()
{
    TFormatSettings s;
    // The empty locale name takes the numeric and time categories from the environment (LANG,
    // LC_*). When that locale cannot be created, the built-in defaults are returned.
    locale_t loc = newlocale(LC_NUMERIC_MASK | LC_TIME_MASK, "", static_cast<locale_t>(nullptr));
    if (!loc) return s;
    // These strings belong to loc, so they are copied into s before freelocale releases it.
    const char* thousands = nl_langinfo_l(THOUSEP, loc);
    const char* decimal = nl_langinfo_l(RADIXCHAR, loc);
    const char* dateFmt = nl_langinfo_l(D_FMT, loc);
    const char* timeFmt = nl_langinfo_l(T_FMT, loc);
    // Multi-byte separators (such as a narrow no-break space) fall back to a plain one.
    if (thousands && thousands[0] && !thousands[1]) s.ThousandSeparator = thousands[0];
    if (decimal && decimal[0] && !decimal[1]) s.DecimalSeparator = decimal[0];
    if (dateFmt && dateFmt[0]) s.ShortDateFormat = WidenYear(dateFmt);
    if (timeFmt && timeFmt[0]) s.LongTimeFormat = timeFmt;
    freelocale(loc);
    return s;
}

namespace {
std::string GroupThousands(std::int64_t value, char separator)
{
    const bool negative = value < 0;
    // Negating value + 1 and adding 1 afterwards avoids overflowing on INT64_MIN, whose magnitude
    // does not fit in int64_t: it yields 9223372036854775808.
    std::uint64_t magnitude =
        negative ? static_cast<std::uint64_t>(-(value + 1)) + 1 : static_cast<std::uint64_t>(value);
    std::string digits = std::to_string(magnitude);
    std::string out;
    for (std::size_t i = 0; i < digits.size(); ++i) {
        // A separator goes before digit i when the count of digits from i to the end is a multiple
        // of three: "1234567" gets one before index 1 and one before index 4, giving "1,234,567".
        if (i > 0 && (digits.size() - i) % 3 == 0) out += separator;
        out += digits[i];
    }
    if (negative) out.insert(out.begin(), '-');
    return out;
}
} // namespace

std::string FormatThousands(std::int64_t value)
{
    return GroupThousands(value, FormatSnapshot()->ThousandSeparator);
}

std::string FormatTwoDecimals(double value)
{
    // Both separators from one snapshot: settings replaced meanwhile must not mix into one text.
    const auto settings = FormatSnapshot();
    const bool negative = value < 0;
    // Rounding to whole cents before the split keeps the fraction below 100: 1.999 gives 200
    // cents, so whole is 2 and fraction 0, giving "2.00".
    const double cents = std::round(std::fabs(value) * 100.0);
    const auto whole = static_cast<std::int64_t>(cents / 100.0);
    const auto fraction = static_cast<int>(cents - static_cast<double>(whole) * 100.0);
    // A zero integer part is left out, so 0.5 gives ".50".
    std::string out = whole == 0 ? std::string() : GroupThousands(whole, settings->ThousandSeparator);
    out += settings->DecimalSeparator;
    out += static_cast<char>('0' + fraction / 10);
    out += static_cast<char>('0' + fraction % 10);
    if (negative) out.insert(out.begin(), '-');
    return out;
}

std::string SizeText(int unit, std::int64_t size)
{
    struct Step {
        std::int64_t threshold;
        const char* suffix;
    };
    // The thresholds are 1024 to the powers 1, 2 and 3, indexed by the unit value.
    static constexpr Step steps[] = {{1024, " Kb"}, {1048576, " Mb"}, {1073741824, " Gb"}};
    if (unit == suBytes) return std::to_string(size) + " bytes";
    // An out-of-range unit falls back to kilobytes. With kilobytes, 1024 gives "1,024" (not above
    // the threshold) and 1536 gives "1.50 Kb".
    if (unit < 0 || unit > 2) unit = 0;
    const Step& s = steps[unit];
    if (size <= s.threshold) return FormatThousands(size);
    return FormatTwoDecimals(static_cast<double>(size) / static_cast<double>(s.threshold)) + s.suffix;
}

std::string AttributeString(std::uint8_t attributes)
{
    std::string s = "----";
    if (attributes & 0x01) s[0] = 'R';
    if (attributes & 0x20) s[1] = 'A';
    if (attributes & 0x02) s[2] = 'H';
    if (attributes & 0x04) s[3] = 'S';
    return s;
}

std::string TwoDigits(std::uint64_t value)
{
    std::string text = std::to_string(value);
    // Only single digits are padded: 7 gives "07", while 100 stays "100".
    if (value <= 9) text.insert(text.begin(), '0');
    return text;
}

std::string FormatDuration(std::uint32_t seconds)
{
    // For example, 3725 seconds is 1 hour, 2 minutes and 5 seconds, giving "01:02:05". 90000
    // seconds gives "25:00:00".
    const std::uint32_t hours = seconds / 3600;
    const std::uint32_t minutes = (seconds - hours * 3600) / 60;
    const std::uint32_t rest = seconds - hours * 3600 - minutes * 60;
    return TwoDigits(hours) + ":" + TwoDigits(minutes) + ":" + TwoDigits(rest);
}

std::string_view FileNameOf(std::string_view path)
{
    // The result views the caller's text, so it must not outlive it. A path ending in '/' gives an
    // empty name.
    const std::size_t slash = path.rfind('/');
    return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

std::size_t ExtensionDot(std::string_view path)
{
    const std::size_t lastSep = path.find_last_of("/\\");
    const std::size_t nameStart = lastSep == std::string_view::npos ? 0 : lastSep + 1;
    // A final component made only of dots, such as "..", has no extension.
    const std::size_t firstOther = path.find_first_not_of('.', nameStart);
    if (firstOther == std::string_view::npos) return std::string_view::npos;
    // The last dot of the whole path counts only if it lies past the name's leading dots. In
    // "dir.d/.config.bak" the dot at 13 lies past 7, giving "bak". In "dir.d/file" the only dot,
    // at 3, comes before the name, so there is none.
    const std::size_t dot = path.rfind('.');
    return dot == std::string_view::npos || dot < firstOther ? std::string_view::npos : dot;
}

TSplitName SplitFileName(std::string_view path)
{
    const std::size_t dot = ExtensionDot(path);
    // A name ending in a dot, such as "a.", gives Base "a" and an empty Extension.
    if (dot == std::string_view::npos) return {std::string(path), {}};
    return {std::string(path.substr(0, dot)), std::string(path.substr(dot + 1))};
}

std::vector<std::string> SplitList(std::string_view text)
{
    std::vector<std::string> parts;
    if (text.empty()) return parts;
    // Empty parts are never kept: ";a||b;" gives {"a", "b"}.
    if (text.front() == ';' || text.front() == '|') text.remove_prefix(1);
    std::string current;
    for (char c : text) {
        if (c == ';' || c == '|') {
            if (!current.empty()) parts.push_back(std::move(current));
            current.clear();
        } else {
            current += c;
        }
    }
    if (!current.empty()) parts.push_back(std::move(current));
    return parts;
}

namespace {
unsigned char Fold(char c)
{
    // Only ASCII a-z are raised; bytes of 128 and above pass through, so non-ASCII letters must
    // match byte for byte.
    auto u = static_cast<unsigned char>(c);
    return (u >= 'a' && u <= 'z') ? static_cast<unsigned char>(u - 32) : u;
}

// Matches a bracket set starting at mask[pos] == '['; advances pos past ']'. A set without its
// closing bracket matches the '[' literally.
bool MatchSet(std::string_view mask, std::size_t& pos, char c, bool& valid)
{
    std::size_t i = pos + 1;
    bool negate = false;
    if (i < mask.size() && mask[i] == '!') {
        negate = true;
        ++i;
    }
    bool matched = false;
    const std::size_t first = i;
    // A ']' right after "[" or "[!" is a member of the set, not its end, so "[]a]" matches ']' or
    // 'a'.
    while (i < mask.size() && (mask[i] != ']' || i == first)) {
        // A range needs a character after '-' that is not ']'. In "[a-]" the '-' is a literal
        // member. Ranges compare folded letters, so "[a-z]" also matches 'Q'.
        if (i + 2 < mask.size() && mask[i + 1] == '-' && mask[i + 2] != ']') {
            if (Fold(c) >= Fold(mask[i]) && Fold(c) <= Fold(mask[i + 2])) matched = true;
            i += 3;
        } else {
            if (Fold(c) == Fold(mask[i])) matched = true;
            ++i;
        }
    }
    // For an unclosed set, pos is left unchanged and the caller steps over the '[' alone.
    valid = i < mask.size();
    if (!valid) return c == '[';
    pos = i + 1;
    return matched != negate;
}
} // namespace

bool MatchesMask(std::string_view name, std::string_view mask)
{
    // Iterative wildcard matching with one backtrack point for the last '*': linear in practice
    // and never exponential on masks like "*a*a*a*b".
    std::size_t n = 0, m = 0;
    std::size_t starMask = std::string_view::npos, starName = 0;
    while (n < name.size()) {
        if (m < mask.size()) {
            const char mc = mask[m];
            if (mc == '*') {
                // Remembers the mask position just past the star and the name position it started
                // at. Only the latest star is kept, which bounds the backtracking.
                starMask = ++m;
                starName = n;
                continue;
            }
            if (mc == '?') {
                ++m;
                ++n;
                continue;
            }
            if (mc == '[') {
                std::size_t pos = m;
                bool valid = true;
                if (MatchSet(mask, pos, name[n], valid)) {
                    m = valid ? pos : m + 1;
                    ++n;
                    continue;
                }
            } else if (Fold(mc) == Fold(name[n])) {
                ++m;
                ++n;
                continue;
            }
        }
        // Any mismatch retries from the last star with it swallowing one more name byte. For
        // "abXb" against "*b", the star grows until only the final 'b' is left for the mask's 'b'.
        if (starMask == std::string_view::npos) return false;
        m = starMask;
        n = ++starName;
    }
    // Stars left at the end of the mask match the empty rest of the name, so "abc" matches
    // "abc**".
    while (m < mask.size() && mask[m] == '*')
        ++m;
    return m == mask.size();
}

std::string FormatDateTime(double date, bool dateOnlyAtMidnight)
{
    const TDateParts p = DecodeDate(date);
    std::tm tm{};
    tm.tm_year = p.Year - 1900;
    tm.tm_mon = p.Month - 1;
    tm.tm_mday = p.Day;
    tm.tm_hour = p.Hour;
    tm.tm_min = p.Minute;
    tm.tm_sec = p.Second;
    const auto settings = FormatSnapshot(); // one snapshot for both halves
    std::string pattern = settings->ShortDateFormat;
    if (!dateOnlyAtMidnight || p.Hour != 0 || p.Minute != 0 || p.Second != 0)
        pattern += " " + settings->LongTimeFormat;
    char text[256];
    // The pattern is the locale's date format, never outside input.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
    const std::size_t length = std::strftime(text, sizeof text, pattern.c_str(), &tm);
#pragma GCC diagnostic pop
    return {text, length};
}

std::string UpperAscii(std::string_view text)
{
    std::string s(text);
    for (char& c : s)
        c = static_cast<char>(Fold(c));
    return s;
}

std::string LowerAscii(std::string_view text)
{
    std::string s(text);
    for (char& c : s)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
    return s;
}

bool ContainsIgnoringCase(std::string_view haystack, std::string_view needle)
{
    // An empty needle is found in any haystack.
    if (needle.empty()) return true;
    if (needle.size() > haystack.size()) return false;
    for (std::size_t i = 0; i + needle.size() <= haystack.size(); ++i) {
        std::size_t k = 0;
        while (k < needle.size() && Fold(haystack[i + k]) == Fold(needle[k]))
            ++k;
        if (k == needle.size()) return true;
    }
    return false;
}

bool MatchesAnyMask(std::string_view name, const std::vector<std::string>& masks)
{
    for (const std::string& mask : masks)
        if (MatchesMask(name, mask) || ContainsIgnoringCase(name, mask)) return true;
    return false;
}

std::string IncludeTrailingBackslash(std::string_view path)
{
    std::string s(path);
    // An empty path stays empty rather than becoming a lone backslash.
    if (!s.empty() && s.back() != '\\') s += '\\';
    return s;
}

std::string ExcludeTrailingBackslash(std::string_view path)
{
    if (!path.empty() && path.back() == '\\') path.remove_suffix(1);
    return std::string(path);
}

std::string TextBeforeBackslash(std::string_view text)
{
    const std::size_t p = text.find('\\');
    // Splits at the first backslash: "a\b\c" gives "a" here and "b\c" below. With no backslash,
    // this gives empty text and TextAfterBackslash the whole text.
    return p == std::string_view::npos ? std::string() : std::string(text.substr(0, p));
}

std::string TextAfterBackslash(std::string_view text)
{
    const std::size_t p = text.find('\\');
    return p == std::string_view::npos ? std::string(text) : std::string(text.substr(p + 1));
}

std::string CurrentUserName()
{
    std::string name;
    struct passwd pw {};
    struct passwd* result = nullptr;
    char buffer[4096];
    // The entry is looked up for the effective user. If it is missing, or does not fit the
    // 4096-byte buffer, the USER variable is used instead.
    if (getpwuid_r(geteuid(), &pw, buffer, sizeof buffer, &result) == 0 && result && result->pw_name)
        name = result->pw_name;
    if (name.empty())
        if (const char* env = std::getenv("USER")) name = env;
    if (name.size() > 255) name.resize(255);
    return name;
}

} // namespace dexorin
