/*
 * Helpers that format text for output: dates in UTC ISO form, dates in local time, and OneLine,
 * which keeps names printable on one line. OneLine writes '?' for C0 controls, DEL and C1
 * controls, and writes bidirectional controls as visible "<U+XXXX>". Every other byte is copied
 * unchanged, including malformed UTF-8.
 */
#include "cli/Text.h"

#include "core/util/Dates.h"
#include "core/util/Format.h"
#include "core/util/Unicode.h"

#include <cstdio>
#include <ctime>

namespace dexorin::cli {

std::string IsoDateText(double date)
{
    const TDateParts p = DecodeDate(date);
    char buffer[48];
    // Milliseconds are written only when there are some, so whole seconds end in "SSZ".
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

namespace {
// The code point of the well-formed sequence of n bytes (2 or 3) at text[i].
char32_t CodePoint(std::string_view text, std::size_t i, std::size_t n)
{
    const auto byte = [&](std::size_t k) {
        return static_cast<char32_t>(static_cast<unsigned char>(text[k]));
    };
    // The masks strip the UTF-8 marker bits. For example C3 A9 gives (0x03 << 6) | 0x29 = 0xE9.
    if (n == 2) return (byte(i) & 0x1F) << 6 | (byte(i + 1) & 0x3F);
    return (byte(i) & 0x0F) << 12 | (byte(i + 1) & 0x3F) << 6 | (byte(i + 2) & 0x3F);
}

// The characters that change the direction of what follows them on the screen (embeddings,
// overrides, isolates and the direction marks).
bool IsBidiControl(char32_t c)
{
    return c == 0x061C || c == 0x200E || c == 0x200F || (c >= 0x202A && c <= 0x202E) ||
           (c >= 0x2066 && c <= 0x2069);
}
} // namespace

std::string OneLine(std::string_view text)
{
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size();) {
        const auto b = static_cast<unsigned char>(text[i]);
        if (b < 0x20 || b == 0x7F) {
            out += '?';
            ++i;
            continue;
        }
        // A length of 0 falls through to the copy below, which takes one byte.
        const std::size_t n = Utf8SequenceLength(text, i);
        if (n == 2 || n == 3) {
            const char32_t c = CodePoint(text, i, n);
            // These code points are two-byte sequences from C2 80 to C2 9F.
            if (c >= 0x80 && c <= 0x9F) { // C1 controls, which terminals may obey as well
                out += '?';
                i += n;
                continue;
            }
            if (IsBidiControl(c)) {
                char escaped[12];
                // The bidirectional controls are all below 0x10000, so the text is always four hex
                // digits, such as "<U+202E>", and fits the buffer.
                std::snprintf(escaped, sizeof escaped, "<U+%04X>", static_cast<unsigned>(c));
                out += escaped;
                i += n;
                continue;
            }
        }
        const std::size_t take = n == 0 ? 1 : n;
        out.append(text.substr(i, take));
        i += take;
    }
    return out;
}

} // namespace dexorin::cli
