#include "cli/Text.h"

#include "core/util/Dates.h"
#include "core/util/Format.h"

#include <cstdio>
#include <ctime>

namespace dexorin::cli {

namespace {
// Length of the UTF-8 sequence that begins at text[i], or 0 when it is not well-formed.
std::size_t SequenceLength(std::string_view text, std::size_t i)
{
    const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(text[k]); };
    const unsigned char b0 = byte(i);
    if (b0 < 0x80) return 1;
    std::size_t n = 0;
    unsigned char lo = 0x80, hi = 0xBF; // allowed range of the second byte
    if (b0 >= 0xC2 && b0 <= 0xDF)
        n = 2;
    else if (b0 == 0xE0)
        n = 3, lo = 0xA0;
    else if (b0 == 0xED)
        n = 3, hi = 0x9F; // no surrogates
    else if (b0 >= 0xE1 && b0 <= 0xEF)
        n = 3;
    else if (b0 == 0xF0)
        n = 4, lo = 0x90;
    else if (b0 >= 0xF1 && b0 <= 0xF3)
        n = 4;
    else if (b0 == 0xF4)
        n = 4, hi = 0x8F;
    else
        return 0;
    if (text.size() - i < n) return 0;
    if (byte(i + 1) < lo || byte(i + 1) > hi) return 0;
    for (std::size_t k = 2; k < n; ++k)
        if ((byte(i + k) & 0xC0) != 0x80) return 0;
    return n;
}
} // namespace

bool IsValidUtf8(std::string_view text)
{
    for (std::size_t i = 0; i < text.size();) {
        const std::size_t n = SequenceLength(text, i);
        if (n == 0) return false;
        i += n;
    }
    return true;
}

std::string Base64Encode(std::string_view bytes)
{
    static constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    out.reserve((bytes.size() + 2) / 3 * 4);
    std::size_t i = 0;
    const auto at = [&](std::size_t k) {
        return static_cast<unsigned>(static_cast<unsigned char>(bytes[k]));
    };
    for (; i + 3 <= bytes.size(); i += 3) {
        const unsigned v = at(i) << 16 | at(i + 1) << 8 | at(i + 2);
        for (int shift = 18; shift >= 0; shift -= 6)
            out += kAlphabet[(v >> shift) & 63];
    }
    const std::size_t rest = bytes.size() - i;
    if (rest > 0) {
        const unsigned v = at(i) << 16 | (rest > 1 ? at(i + 1) << 8 : 0U);
        out += kAlphabet[(v >> 18) & 63];
        out += kAlphabet[(v >> 12) & 63];
        out += rest > 1 ? kAlphabet[(v >> 6) & 63] : '=';
        out += '=';
    }
    return out;
}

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

namespace {
// The code point of the well-formed sequence of n bytes (2 or 3) at text[i].
char32_t CodePoint(std::string_view text, std::size_t i, std::size_t n)
{
    const auto byte = [&](std::size_t k) {
        return static_cast<char32_t>(static_cast<unsigned char>(text[k]));
    };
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
        const std::size_t n = SequenceLength(text, i);
        if (n == 2 || n == 3) {
            const char32_t c = CodePoint(text, i, n);
            if (c >= 0x80 && c <= 0x9F) { // C1 controls, which terminals may obey as well
                out += '?';
                i += n;
                continue;
            }
            if (IsBidiControl(c)) {
                char escaped[12];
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
