/*
 * Decodes text in one of three Windows 8-bit code pages into UTF-8, one byte at a time.
 * DecodeLegacyText keeps text that is already valid UTF-8 as it is. Otherwise it picks the code
 * page from a font charset with CodePageOfCharset and passes the text to DecodeCodePage, which
 * runs each byte through Decode and appends the result with AppendUtf8. Decode returns ASCII
 * unchanged, handles each page's regular ranges in code, and uses a per-page table only for the
 * high bytes that differ from their own value.
 */
#include "core/settings/LegacyText.h"

#include "core/util/Unicode.h"

#include <array>

namespace dexorin {

namespace {

// Code points of the bytes 0x80..0x9F; 0 marks a byte the code page leaves undefined.
constexpr std::array<char16_t, 32> kWindows1252High{
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0,      0x017D, 0,      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};

// Windows-1254 is Windows-1252 without the two Z-carons and with six Turkish letters in 0xD0..0xFE.
constexpr std::array<char16_t, 32> kWindows1254High{
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0,      0,      0,      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0,      0x0178};

// Code points of the bytes 0x80..0xBF; 0xC0..0xFF are U+0410..U+044F in order.
constexpr std::array<char16_t, 64> kWindows1251High{
    0x0402, 0x0403, 0x201A, 0x0453, 0x201E, 0x2026, 0x2020, 0x2021, 0x20AC, 0x2030, 0x0409, 0x2039, 0x040A,
    0x040C, 0x040B, 0x040F, 0x0452, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014, 0,      0x2122,
    0x0459, 0x203A, 0x045A, 0x045C, 0x045B, 0x045F, 0x00A0, 0x040E, 0x045E, 0x0408, 0x00A4, 0x0490, 0x00A6,
    0x00A7, 0x0401, 0x00A9, 0x0404, 0x00AB, 0x00AC, 0x00AD, 0x00AE, 0x0407, 0x00B0, 0x00B1, 0x0406, 0x0456,
    0x0491, 0x00B5, 0x00B6, 0x00B7, 0x0451, 0x2116, 0x0454, 0x00BB, 0x0458, 0x0405, 0x0455, 0x0457};

// Code point of a Windows-1254 byte from 0xA0 up: six bytes get their own letters, and every other
// byte keeps its own value, as Decode does for Windows-1252.
char32_t Turkish(unsigned byte)
{
    switch (byte) {
    case 0xD0:
        return 0x011E;
    case 0xDD:
        return 0x0130;
    case 0xDE:
        return 0x015E;
    case 0xF0:
        return 0x011F;
    case 0xFD:
        return 0x0131;
    case 0xFE:
        return 0x015F;
    default:
        return byte;
    }
}

char32_t Decode(unsigned byte, TCodePage codePage)
{
    // The same for all three code pages.
    if (byte < 0x80) return byte;
    char16_t mapped = 0;
    switch (codePage) {
    case TCodePage::Windows1251:
        // Example: 0xC5 gives 0x0410 + 5 = 0x0415. Only 0x80..0xBF reach the table.
        if (byte >= 0xC0) return 0x0410 + (byte - 0xC0);
        mapped = kWindows1251High[byte - 0x80];
        break;
    case TCodePage::Windows1254:
        // Only 0x80..0x9F reach the Windows-1254 table.
        if (byte >= 0xA0) return Turkish(byte);
        mapped = kWindows1254High[byte - 0x80];
        break;
    case TCodePage::Windows1252:
        if (byte >= 0xA0) return byte;
        mapped = kWindows1252High[byte - 0x80];
        break;
    }
    // A table entry of 0 means the byte is undefined, so the byte's own value comes out. Example:
    // 0x81 in Windows-1252 reads kWindows1252High[1], which is 0, and becomes U+0081.
    return mapped != 0 ? mapped : byte;
}

} // namespace

TCodePage CodePageOfCharset(std::uint8_t charset)
{
    switch (charset) {
    case 204:
        return TCodePage::Windows1251;
    case 162:
        return TCodePage::Windows1254;
    default:
        return TCodePage::Windows1252;
    }
}

std::string DecodeCodePage(std::string_view text, TCodePage codePage)
{
    std::string out;
    // High bytes grow to two or three UTF-8 bytes, so the extra half is only a guess against most
    // reallocations, not a bound.
    out.reserve(text.size() + text.size() / 2);
    for (char c : text)
        AppendUtf8(out, Decode(static_cast<unsigned char>(c), codePage));
    return out;
}

std::string DecodeLegacyText(std::string_view text, std::uint8_t charset)
{
    // Pure ASCII is valid UTF-8 and is returned here unchanged. Legacy bytes that happen to form
    // valid UTF-8 are kept as UTF-8 and not decoded.
    if (IsValidUtf8(text)) return std::string(text);
    return DecodeCodePage(text, CodePageOfCharset(charset));
}

} // namespace dexorin
