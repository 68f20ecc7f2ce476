/*
 * Reads and writes dates in a strftime-style short date pattern. Parsing walks pattern and text
 * together: a %-field reads digits into year, month or day, and any other pattern character must
 * match the text exactly. The fields are then checked as a whole calendar day before being
 * encoded. Formatting decodes the date and writes each field with a fixed width.
 */
#include "core/search/DateText.h"

#include "core/util/Dates.h"
#include "core/util/Text.h"

#include <chrono>
#include <cmath>
#include <cstdio>

namespace dexorin {
namespace {

// Reads 1..maxDigits digits at pos; gives the count read (0 when none).
int ReadDigits(std::string_view text, std::size_t& pos, int maxDigits, int& value)
{
    int count = 0;
    value = 0;
    // Stops at maxDigits even when more digits follow, so "%d%m" reads "0503" as day 5, month 3.
    while (pos < text.size() && count < maxDigits && text[pos] >= '0' && text[pos] <= '9') {
        value = value * 10 + (text[pos] - '0');
        ++pos;
        ++count;
    }
    return count;
}

struct TFields {
    int Year = -1, Month = -1, Day = -1;
};

// True when the fields name a day of the calendar (not 31 April, nor 29 February 2023).
bool IsCalendarDay(const TFields& f)
{
    using namespace std::chrono;
    // The ranges are checked before the casts to unsigned, so a field left at -1 never reaches the
    // chrono types.
    return f.Month >= 1 && f.Month <= 12 && f.Day >= 1 && f.Day <= 31 &&
           year_month_day(year(f.Year), month(static_cast<unsigned>(f.Month)),
                          day(static_cast<unsigned>(f.Day)))
               .ok();
}

// Reads one "%x" field of the pattern; false when the field is unknown or the text does not
// hold it.
bool ReadField(char field, std::string_view text, std::size_t& pos, TFields& f)
{
    int value = 0;
    switch (field) {
    case 'e':
        if (pos < text.size() && text[pos] == ' ') ++pos; // "%e" pads with a blank
        [[fallthrough]];
    case 'd':
        if (ReadDigits(text, pos, 2, value) == 0) return false;
        f.Day = value;
        return true;
    case 'm':
        if (ReadDigits(text, pos, 2, value) == 0) return false;
        f.Month = value;
        return true;
    case 'Y':
    case 'y': {
        const int digits = ReadDigits(text, pos, field == 'Y' ? 4 : 2, value);
        if (digits == 0) return false;
        // One or two digits are taken as a two-digit year: 49 gives 2049, 50 gives 1950, and "%Y"
        // given "7" means 2007.
        if (digits <= 2) value += value < 50 ? 2000 : 1900;
        f.Year = value;
        return true;
    }
    default:
        return false;
    }
}

} // namespace

std::optional<double> ParseShortDate(std::string_view text, std::string_view format)
{
    text = Trim(text);
    TFields f;
    std::size_t pos = 0;
    for (std::size_t i = 0; i < format.size(); ++i) {
        // A '%' that ends the pattern falls to the literal branch and must appear in the text.
        if (format[i] == '%' && i + 1 < format.size()) {
            if (!ReadField(format[++i], text, pos, f)) return std::nullopt;
        } else if (pos < text.size() && text[pos] == format[i]) {
            ++pos;
        } else {
            return std::nullopt;
        }
    }
    // Leftover text fails: "5/3/2024x" does not parse. The year range is checked before
    // IsCalendarDay builds a chrono year.
    if (pos != text.size() || f.Year < 1 || f.Year > 9999 || !IsCalendarDay(f)) return std::nullopt;
    TDateParts parts;
    parts.Year = f.Year;
    parts.Month = f.Month;
    parts.Day = f.Day;
    return EncodeDate(parts);
}

std::string FormatShortDate(double date, std::string_view format)
{
    const TDateParts p = DecodeDate(date);
    std::string out;
    char buf[16];
    for (std::size_t i = 0; i < format.size(); ++i) {
        // A trailing '%' is copied as it is; "%%" writes one '%'; an unknown field writes nothing.
        if (format[i] != '%' || i + 1 >= format.size()) {
            out += format[i];
            continue;
        }
        switch (format[++i]) {
        case 'd':
            std::snprintf(buf, sizeof buf, "%02d", p.Day);
            break;
        case 'e':
            // Pads with a blank: day 5 gives " 5".
            std::snprintf(buf, sizeof buf, "%2d", p.Day);
            break;
        case 'm':
            std::snprintf(buf, sizeof buf, "%02d", p.Month);
            break;
        case 'Y':
            std::snprintf(buf, sizeof buf, "%04d", p.Year);
            break;
        case 'y':
            std::snprintf(buf, sizeof buf, "%02d", p.Year % 100);
            break;
        case '%':
            std::snprintf(buf, sizeof buf, "%%");
            break;
        default:
            buf[0] = '\0';
            break;
        }
        out += buf;
    }
    return out;
}

std::string TodayAsText(std::string_view format)
{
    // The current time is turned into local time and floored to the start of its day before it is
    // formatted.
    return FormatShortDate(std::floor(UtcDateToLocal(NowAsDate())), format);
}

} // namespace dexorin
