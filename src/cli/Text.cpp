#include "cli/Text.h"

#include "core/util/Dates.h"
#include "core/util/Format.h"

#include <cstdio>
#include <ctime>

namespace dexorin::cli {

std::string IsoDateText(double date)
{
    const TDateParts p = DecodeDate(date);
    char buffer[48];
    if (p.Millisecond != 0)
        std::snprintf(buffer, sizeof buffer, "%04d-%02d-%02dT%02d:%02d:%02d.%03dZ", p.Year, p.Month, p.Day,
                      p.Hour, p.Minute, p.Second, p.Millisecond);
    else
        std::snprintf(buffer, sizeof buffer, "%04d-%02d-%02dT%02d:%02d:%02dZ", p.Year, p.Month, p.Day, p.Hour,
                      p.Minute, p.Second);
    return buffer;
}

std::string LocalDateText(double date)
{
    return FormatDateTime(UtcDateToLocal(date));
}

std::string OneLine(std::string_view text)
{
    std::string out(text);
    for (char& c : out)
        if (static_cast<unsigned char>(c) < 0x20 || c == '\x7f') c = '?';
    return out;
}

} // namespace dexorin::cli
