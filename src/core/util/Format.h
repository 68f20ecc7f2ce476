#pragma once
// Display helpers shared by every view: sizes, attributes, durations, file-name and list
// splitting, name masks and the backslash helpers. Texts are byte strings.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace dexorin {

// Number and date formats of the user's locale.
struct TFormatSettings {
    char ThousandSeparator = ',';
    char DecimalSeparator = '.';
    // strftime-style pattern of the short date ("%m/%d/%Y" ...) and the time.
    std::string ShortDateFormat = "%m/%d/%Y";
    std::string LongTimeFormat = "%H:%M:%S";
};
// The settings every helper below uses. Defaults: "," and "." and US dates. They are an immutable
// snapshot that SetFormatSettings replaces atomically, so any thread may format while another
// (an Options dialog) changes them: FormatSnapshot gives the current snapshot to keep for a
// while, FormatSettings a copy of it.
[[nodiscard]] std::shared_ptr<const TFormatSettings> FormatSnapshot();
[[nodiscard]] TFormatSettings FormatSettings();
void SetFormatSettings(const TFormatSettings& settings);
// Reads the separators and date format of the environment's locale (LC_NUMERIC, LC_TIME);
// anything the locale leaves empty keeps the fallback.
[[nodiscard]] TFormatSettings FormatSettingsFromLocale();

// Integer with thousands separators ("#,#0").
[[nodiscard]] std::string FormatThousands(std::int64_t value);
// Number rounded to two decimals with separators, no forced leading zero ("#,##.#0").
[[nodiscard]] std::string FormatTwoDecimals(double value);

enum TSizeUnit : int { suKilobytes = 0, suMegabytes = 1, suGigabytes = 2, suBytes = 3 };
// The size as text in unit (see TSizeUnit): above the unit's threshold "x.xx Kb/Mb/Gb",
// at or below it (and when negative) the bare number; unit 3 gives "%d bytes".
[[nodiscard]] std::string SizeText(int unit, std::int64_t size);

// "RAHS" positions, '-' for bits that are not set: read-only, archive, hidden, system.
[[nodiscard]] std::string AttributeString(std::uint8_t attributes);
[[nodiscard]] std::string TwoDigits(std::uint64_t value);
// "hh:mm:ss", hours not capped at 24.
[[nodiscard]] std::string FormatDuration(std::uint32_t seconds);

// The last component of path (after its last '/'); the whole path when it has none.
[[nodiscard]] std::string_view FileNameOf(std::string_view path);

// Where the dot that starts the extension of path's final component is, or npos when it has no
// extension. Leading dots belong to the name (a hidden file on Linux): ".hidden_note" has no
// extension, ".config.bak" has "bak".
[[nodiscard]] std::size_t ExtensionDot(std::string_view path);

// The path without the extension of its final component, and the extension without its dot.
struct TSplitName {
    std::string Base;
    std::string Extension;
};
[[nodiscard]] TSplitName SplitFileName(std::string_view path);

// The non-empty parts between ';' and '|' separators (one leading separator dropped).
[[nodiscard]] std::vector<std::string> SplitList(std::string_view text);

// Wildcard match ('*', '?', [set], [!set], [a-z]) with ASCII letters compared without case.
[[nodiscard]] bool MatchesMask(std::string_view name, std::string_view mask);
// True when one mask fits name by wildcard, or occurs in name ignoring case.
[[nodiscard]] bool MatchesAnyMask(std::string_view name, const std::vector<std::string>& masks);

[[nodiscard]] std::string IncludeTrailingBackslash(std::string_view path);
[[nodiscard]] std::string ExcludeTrailingBackslash(std::string_view path);
[[nodiscard]] std::string TextBeforeBackslash(std::string_view text);
[[nodiscard]] std::string TextAfterBackslash(std::string_view text);

// A date (already in the wanted time zone) in the locale's short date format and long time
// format; with dateOnlyAtMidnight, a time of exactly 00:00:00 shows the date alone.
[[nodiscard]] std::string FormatDateTime(double date, bool dateOnlyAtMidnight = false);

// ASCII upper/lower case of a byte string (other bytes unchanged).
[[nodiscard]] std::string UpperAscii(std::string_view text);
[[nodiscard]] std::string LowerAscii(std::string_view text);
// Finds needle in haystack ignoring ASCII case.
[[nodiscard]] bool ContainsIgnoringCase(std::string_view haystack, std::string_view needle);

// The login name of the current user (at most 255 bytes); empty when it cannot be found.
[[nodiscard]] std::string CurrentUserName();

} // namespace dexorin
