/*
 * Converts between UTF-8, UTF-16 and code points, built on one encoder (AppendUtf8) and one
 * decoder (DecodeUtf8) that the bulk conversions call once per code point. Decoding puts U+FFFD in
 * place of anything malformed instead of failing. Utf8SequenceLength and IsValidUtf8 check
 * strictly without producing code points.
 */
#include "core/util/Unicode.h"

namespace dexorin {

void AppendUtf8(std::string& out, char32_t cp)
{
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        // Every cp the conversions in this file pass here is at most U+10FFFF: the decoder rejects
        // anything larger, and a joined surrogate pair tops out at 0x10FFFF. That fits the
        // four-byte form.
        out += static_cast<char>(0xF0 | (cp >> 18));
        out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

char32_t DecodeUtf8(std::string_view text, std::size_t& i)
{
    const auto lead = static_cast<unsigned char>(text[i++]);
    if (lead < 0x80) return lead;
    // Leads 0xC0 and 0xC1 could only start overlong two-byte forms, and 0xF5 and up would exceed
    // U+10FFFF. Both map to -1, as do stray continuation bytes 0x80 to 0xBF.
    const int extra = lead >= 0xF0 && lead < 0xF5   ? 3
                      : lead >= 0xE0 && lead < 0xF0 ? 2
                      : lead >= 0xC2 && lead < 0xE0 ? 1
                                                    : -1;
    if (extra < 0) return 0xFFFD;
    // 0x3F >> extra keeps the lead's payload bits: 5 for two bytes, 4 for three, 3 for four. For
    // example, lead 0xE2 contributes 0x02.
    char32_t cp = lead & (0x3F >> extra);
    for (int k = 0; k < extra; ++k) {
        // A missing or non-continuation byte is not consumed, so the next call starts on that
        // byte.
        if (i >= text.size() || (static_cast<unsigned char>(text[i]) & 0xC0) != 0x80) return 0xFFFD;
        cp = (cp << 6) | (static_cast<unsigned char>(text[i++]) & 0x3F);
    }
    // Two-byte overlongs are already excluded by the lead range, so only three- and four-byte
    // forms are checked here.
    const bool overlong = (extra == 2 && cp < 0x800) || (extra == 3 && cp < 0x10000);
    if (overlong || cp > 0x10FFFF || (cp >= 0xD800 && cp < 0xE000)) return 0xFFFD;
    return cp;
}

std::string Utf16ToUtf8(const std::uint16_t* units, std::size_t length)
{
    std::string out;
    out.reserve(length);
    for (std::size_t i = 0; i < length; ++i) {
        char32_t cp = units[i];
        const bool high = cp >= 0xD800 && cp < 0xDC00;
        if (high && i + 1 < length && units[i + 1] >= 0xDC00 && units[i + 1] < 0xE000) {
            // For example, 0xD83D 0xDE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600.
            cp = 0x10000 + ((cp - 0xD800) << 10) + (static_cast<char32_t>(units[i + 1]) - 0xDC00);
            ++i;
        } else if (cp >= 0xD800 && cp < 0xE000) {
            cp = 0xFFFD;
        }
        AppendUtf8(out, cp);
    }
    return out;
}

std::string Utf16ZToUtf8(const std::uint16_t* units, std::size_t maxUnits)
{
    std::size_t length = 0;
    while (length < maxUnits && units[length] != 0)
        ++length;
    return Utf16ToUtf8(units, length);
}

std::vector<std::uint16_t> Utf8ToUtf16(std::string_view text)
{
    std::vector<std::uint16_t> out;
    out.reserve(text.size() + 1);
    for (std::size_t i = 0; i < text.size();) {
        const char32_t cp = DecodeUtf8(text, i);
        if (cp < 0x10000) {
            out.push_back(static_cast<std::uint16_t>(cp));
        } else {
            out.push_back(static_cast<std::uint16_t>(0xD800 + ((cp - 0x10000) >> 10)));
            out.push_back(static_cast<std::uint16_t>(0xDC00 + ((cp - 0x10000) & 0x3FF)));
        }
    }
    // The zero unit is always appended, so empty text gives {0}.
    out.push_back(0);
    return out;
}

std::size_t Utf8SequenceLength(std::string_view text, std::size_t i)
{
    const auto lead = static_cast<unsigned char>(text[i]);
    std::size_t length = 0;
    unsigned char low = 0x80, high = 0xBF; // allowed range of the second byte
    if (lead < 0x80) return 1;
    if (lead >= 0xC2 && lead <= 0xDF)
        length = 2;
    else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        // Narrowing the second byte rejects overlong, surrogate and too-large forms that a lead
        // check alone would pass. For example, E0 80 80 gives 0 because 0x80 is below 0xA0.
        low = lead == 0xE0 ? 0xA0 : 0x80;  // overlong
        high = lead == 0xED ? 0x9F : 0xBF; // surrogates
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        low = lead == 0xF0 ? 0x90 : 0x80;  // overlong
        high = lead == 0xF4 ? 0x8F : 0xBF; // above U+10FFFF
    } else {
        return 0;
    }
    // Checked before text[i + 1] is read, so a sequence cut off at the end of the text gives 0.
    if (i + length > text.size()) return 0;
    const auto second = static_cast<unsigned char>(text[i + 1]);
    if (second < low || second > high) return 0;
    for (std::size_t k = 2; k < length; ++k)
        if ((static_cast<unsigned char>(text[i + k]) & 0xC0) != 0x80) return 0;
    return length;
}

bool IsValidUtf8(std::string_view text)
{
    for (std::size_t i = 0; i < text.size();) {
        const std::size_t length = Utf8SequenceLength(text, i);
        if (length == 0) return false;
        i += length;
    }
    return true;
}

} // namespace dexorin
