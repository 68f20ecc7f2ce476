#include "core/util/Dates.h"

#include <chrono>
#include <cmath>

namespace dexorin {

namespace {
constexpr double kSecondsPerDay = 86400.0;
// FILETIME of 1 January 1970.
constexpr std::uint64_t kFileTimeUnixEpoch = 116444736000000000ULL;

// Days from 1970-01-01 to the civil date (proleptic Gregorian), after Howard Hinnant.
std::int64_t DaysFromCivil(std::int64_t y, unsigned m, unsigned d)
{
    y -= m <= 2;
    const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
    const auto yoe = static_cast<unsigned>(y - era * 400);
    const unsigned doy = (153 * (m > 2 ? m - 3 : m + 9) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + static_cast<std::int64_t>(doe) - 719468;
}

void CivilFromDays(std::int64_t z, int& year, int& month, int& day)
{
    z += 719468;
    const std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const auto doe = static_cast<unsigned>(z - era * 146097);
    const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const unsigned mp = (5 * doy + 2) / 153;
    const unsigned d = doy - (153 * mp + 2) / 5 + 1;
    const unsigned m = mp < 10 ? mp + 3 : mp - 9;
    year = static_cast<int>(static_cast<std::int64_t>(yoe) + era * 400 + (m <= 2));
    month = static_cast<int>(m);
    day = static_cast<int>(d);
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
TDateParts DecodeDate(double date)
{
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
    const auto days = static_cast<double>(DaysFromCivil(p.Year, static_cast<unsigned>(p.Month),
                                                        static_cast<unsigned>(p.Day))) +
                      kUnixEpochAsDate;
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

double LocalDateToUtc(double localDate)
{
    // The offset that applies at the UTC instant, found by one refinement step (exact except in
    // the hour a clock change repeats or skips).
    auto guess = static_cast<std::time_t>(DateToUnixTime(localDate));
    long off = OffsetSeconds(guess);
    off = OffsetSeconds(guess - off);
    return localDate - static_cast<double>(off) / kSecondsPerDay;
}

} // namespace dexorin
