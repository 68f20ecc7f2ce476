#pragma once
// Dates as the user types and reads them: text in a short date format such as "%m/%d/%Y".
//
// The format is the strftime-style pattern of TFormatSettings::ShortDateFormat. Reading knows the
// day (%d, %e), month (%m) and year (%Y, %y) fields; every other character of the pattern must
// appear as it is. Dates typed by the user are local dates.

#include <optional>
#include <string>
#include <string_view>

namespace dexorin {

// The OLE Automation date (00:00 of the day) that text names in format, or nullopt when text is
// not a valid date in it: a field missing, non-digits, a day the month does not have, a year
// outside 1..9999, text left over, or a pattern field this reader does not know. Blanks around the
// text are ignored. Two-digit years (%y, or %Y given two digits) fall in 1950..2049.
[[nodiscard]] std::optional<double> ParseShortDate(std::string_view text, std::string_view format);

// The date part of date (an OLE Automation date, taken as it is) written in format.
[[nodiscard]] std::string FormatShortDate(double date, std::string_view format);

// Today's local date in format: what a new date condition starts with.
[[nodiscard]] std::string TodayAsText(std::string_view format);

} // namespace dexorin
