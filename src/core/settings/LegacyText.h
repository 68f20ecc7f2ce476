#pragma once
// Text written on Windows in an 8-bit code page, turned into UTF-8. Language files (and catalogs)
// made on Windows hold such text; files made here are UTF-8 already and pass unchanged.

#include <cstdint>
#include <string>
#include <string_view>

namespace dexorin {

enum class TCodePage { Windows1252, Windows1251, Windows1254 };

// The code page of a font character set: 204 (Cyrillic) Windows-1251, 162 (Turkish) Windows-1254,
// everything else Windows-1252.
[[nodiscard]] TCodePage CodePageOfCharset(std::uint8_t charset);

// Every byte of text as a character of the code page, in UTF-8. Bytes the code page leaves
// undefined become the C1 control of the same value, as Windows converts them.
[[nodiscard]] std::string DecodeCodePage(std::string_view text, TCodePage codePage);

// text itself when it is valid UTF-8, otherwise text decoded in the code page of charset.
[[nodiscard]] std::string DecodeLegacyText(std::string_view text, std::uint8_t charset);

} // namespace dexorin
