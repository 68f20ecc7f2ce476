/*
 * Trims text, fills placeholders, converts Base64 and escapes line breaks, all working on raw
 * bytes. The two public fillers share one walk (Fill), which differs only in whether "%d" counts
 * and whether the fill is complete. The two escapers share one loop, which differs only in whether
 * backslashes are doubled.
 */
#include "core/util/Text.h"

#include <algorithm>
#include <cstdint>

namespace dexorin {

std::string_view Trim(std::string_view text, std::string_view blanks)
{
    const std::size_t first = text.find_first_not_of(blanks);
    if (first == std::string_view::npos) return {};
    // find_last_not_of cannot be npos here because a non-blank was found. For example, "  ab "
    // gives first 2 and last 3, so substr(2, 2) returns "ab".
    return text.substr(first, text.find_last_not_of(blanks) - first + 1);
}

namespace {
// The walk both fillers share. complete: "%%" gives "%" and placeholders left without a value are
// dropped; otherwise the text after the last value is copied as it is.
std::string Fill(std::string_view text, std::initializer_list<std::string_view> values, bool numbers,
                 bool complete)
{
    std::string out;
    out.reserve(text.size());
    auto next = values.begin();
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        // d is '\0' at the last character, so a trailing lone '%' never forms a placeholder and is
        // copied.
        const char d = i + 1 < text.size() ? text[i + 1] : '\0';
        if (complete && c == '%' && d == '%') {
            out += '%';
            ++i;
            continue;
        }
        const bool placeholder = c == '%' && (d == 's' || (numbers && d == 'd'));
        // In the incomplete mode, once the values run out, every later placeholder falls through
        // here and is copied as it stands.
        if (!placeholder || (!complete && next == values.end())) {
            out += c;
            continue;
        }
        // Skips the placeholder letter. With no value left, which happens only in complete mode,
        // nothing is written and the placeholder is dropped. For example, FillMessage("%s and %d",
        // {"a"}) gives "a and ".
        ++i;
        if (next != values.end()) out += *next++;
    }
    return out;
}
} // namespace

std::string FillMessage(std::string_view text, std::initializer_list<std::string_view> values)
{
    return Fill(text, values, true, true);
}

std::string FillPlaceholders(std::string_view text, std::initializer_list<std::string_view> values,
                             TPlaceholders kinds)
{
    return Fill(text, values, kinds == TPlaceholders::StringsAndNumbers, false);
}

namespace {
constexpr char kBase64Alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

int Base64Value(char c)
{
    if (c >= 'A' && c <= 'Z') return c - 'A';
    if (c >= 'a' && c <= 'z') return c - 'a' + 26;
    if (c >= '0' && c <= '9') return c - '0' + 52;
    if (c == '+') return 62;
    if (c == '/') return 63;
    return -1;
}
} // namespace

std::string Base64Encode(std::string_view bytes)
{
    std::string out;
    out.reserve((bytes.size() + 2) / 3 * 4);
    for (std::size_t i = 0; i < bytes.size(); i += 3) {
        // n is the number of bytes in this group (1 to 3). Missing bytes are zero-padded into the
        // 24-bit v, and only the first n+1 of the four 6-bit digits are written; the rest become
        // '='. For example, a single final byte gives two digits and "==".
        const std::size_t n = std::min<std::size_t>(3, bytes.size() - i);
        std::uint32_t v = 0;
        for (std::size_t k = 0; k < 3; ++k)
            v = v << 8 | (k < n ? static_cast<std::uint8_t>(bytes[i + k]) : 0u);
        for (std::size_t k = 0; k < 4; ++k)
            out += k <= n ? kBase64Alphabet[(v >> (18 - 6 * k)) & 63] : '=';
    }
    return out;
}

std::string Base64Decode(std::string_view text)
{
    std::string out;
    std::uint32_t acc = 0;
    int bits = 0;
    for (char c : text) {
        if (c == '=') break;
        const int v = Base64Value(c);
        if (v < 0) continue;
        // acc is masked to 24 bits, which is enough for every undecoded bit. Whenever 8 or more
        // bits are pending, the oldest full byte is emitted. So four digits give three bytes, and
        // any remainder below 8 bits is dropped.
        acc = (acc << 6 | static_cast<std::uint32_t>(v)) & 0xFFFFFF;
        bits += 6;
        if (bits >= 8) {
            bits -= 8;
            out += static_cast<char>((acc >> bits) & 0xFF);
        }
    }
    return out;
}

namespace {
std::string Escape(std::string_view text, bool backslashes)
{
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        if (c == '\\' && backslashes)
            out += "\\\\";
        else if (c == '\r')
            out += "\\r";
        else if (c == '\n')
            out += "\\n";
        else
            out += c;
    }
    return out;
}
} // namespace

std::string EscapeLine(std::string_view text)
{
    return Escape(text, true);
}

std::string EscapeLineBreaks(std::string_view text)
{
    return Escape(text, false);
}

} // namespace dexorin
