#include "core/util/Dates.h"

#include <algorithm>
#include <chrono>
#include <cmath>

namespace dexorin {

namespace {
constexpr double kSecondsPerDay = 86400.0;
// FILETIME of 1 January 1970.
constexpr std::uint64_t kFileTimeUnixEpoch = 116444736000000000ULL;

// Days from 1970-01-01 to the civil date (proleptic Gregorian). A month or day beyond its range
// carries over into the next ones (month 13 is January of the next year, 31 April is 1 May), as
// date arithmetic on fields expects.
std::int64_t DaysFromCivil(int y, int m, int d)
{
    using namespace std::chrono;
    const year_month first = year(y) / January + months(m - 1);
    return (sys_days(first / 1) + days(d - 1)).time_since_epoch().count();
}

void CivilFromDays(std::int64_t count, int& y, int& m, int& d)
{
    using namespace std::chrono;
    const year_month_day date{sys_days(days(count))};
    y = static_cast<int>(date.year());
    m = static_cast<int>(static_cast<unsigned>(date.month()));
    d = static_cast<int>(static_cast<unsigned>(date.day()));
}
} // namespace

double UnixTimeToDate(std::int64_t seconds, std::int64_t nanoseconds)
{
    return kUnixEpochAsDate +
           (static_cast<double>(seconds) + static_cast<double>(nanoseconds) / 1e9) / kSecondsPerDay;
}

std::int64_t DateToUnixTime(double date)
{
    return static_cast<std::int64_t>(std::llround((date - kUnixEpochAsDate) * kSecondsPerDay));
}

double FileTimeToDate(std::uint64_t fileTime)
{
    const double seconds =
        (static_cast<double>(fileTime) - static_cast<double>(kFileTimeUnixEpoch)) / 10'000'000.0;
    return kUnixEpochAsDate + seconds / kSecondsPerDay;
}

double NowAsDate()
{
    using namespace std::chrono;
    const auto ns = duration_cast<nanoseconds>(system_clock::now().time_since_epoch()).count();
    return UnixTimeToDate(ns / 1'000'000'000, ns % 1'000'000'000);
}

// OLE dates before 1899-12-30 store the time of day as a positive fraction after a negative
// day count; both directions below keep that convention.
//
// A date a catalog file holds may be any double. One that is no number decodes as day 0, and day
// counts are held to about ten million years either way, so that every value converts to whole
// numbers and the calendar's year stays an int.
TDateParts DecodeDate(double date)
{
    constexpr double kDayLimit = 3'650'000'000.0;
    if (!std::isfinite(date)) date = 0.0;
    date = std::clamp(date, -kDayLimit, kDayLimit);
    double dayPart = std::trunc(date);
    double frac = std::fabs(date - dayPart);
    auto ms = static_cast<std::int64_t>(std::llround(frac * kSecondsPerDay * 1000.0));
    if (ms >= 86'400'000) {
        ms -= 86'400'000;
        dayPart += date < 0 ? -1 : 1;
    }
    TDateParts p;
    CivilFromDays(static_cast<std::int64_t>(dayPart) - static_cast<std::int64_t>(kUnixEpochAsDate), p.Year,
                  p.Month, p.Day);
    p.Hour = static_cast<int>(ms / 3'600'000);
    p.Minute = static_cast<int>(ms / 60'000 % 60);
    p.Second = static_cast<int>(ms / 1000 % 60);
    p.Millisecond = static_cast<int>(ms % 1000);
    return p;
}

double EncodeDate(const TDateParts& p)
{
    const auto days = static_cast<double>(DaysFromCivil(p.Year, p.Month, p.Day)) + kUnixEpochAsDate;
    const double frac =
        (p.Hour * 3600.0 + p.Minute * 60.0 + p.Second + p.Millisecond / 1000.0) / kSecondsPerDay;
    return days >= 0 ? days + frac : days - frac;
}

namespace {
long OffsetSeconds(std::time_t t)
{
    std::tm local{};
    localtime_r(&t, &local);
    return local.tm_gmtoff;
}
} // namespace

double UtcDateToLocal(double utcDate)
{
    const std::time_t t = static_cast<std::time_t>(DateToUnixTime(utcDate));
    return utcDate + static_cast<double>(OffsetSeconds(t)) / kSecondsPerDay;
}

} // namespace dexorin
