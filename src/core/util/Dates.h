#pragma once
// Date-times as catalogs store them: OLE Automation dates, days since 30 December 1899 with
// the time of day as the fraction. File dates are the file system's UTC time, stored without
// a time-zone shift; dates the program makes itself ("now") are UTC too.

#include <cstdint>
#include <ctime>

namespace dexorin {

// Days between 30 December 1899 and 1 January 1970.
inline constexpr double kUnixEpochAsDate = 25569.0;

// A Unix time (seconds and nanoseconds since 1970, UTC) as an OLE Automation date.
[[nodiscard]] double UnixTimeToDate(std::int64_t seconds, std::int64_t nanoseconds = 0);
// The Unix seconds of an OLE Automation date, rounded to the nearest second.
[[nodiscard]] std::int64_t DateToUnixTime(double date);
// A Windows FILETIME (100-ns intervals since 1601, UTC) as an OLE Automation date,
// without any time-zone conversion.
[[nodiscard]] double FileTimeToDate(std::uint64_t fileTime);
// The current moment (UTC) as an OLE Automation date.
[[nodiscard]] double NowAsDate();

// Broken-down fields of a date, as stored (no time-zone conversion).
struct TDateParts {
    int Year = 1899, Month = 12, Day = 30, Hour = 0, Minute = 0, Second = 0, Millisecond = 0;
};
[[nodiscard]] TDateParts DecodeDate(double date);
[[nodiscard]] double EncodeDate(const TDateParts& parts);
// A stored UTC date converted to the local time zone of this machine (for display, reports and
// comparisons with dates the user typed).
[[nodiscard]] double UtcDateToLocal(double utcDate);

} // namespace dexorin
