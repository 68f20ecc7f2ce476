#pragma once
// UTF-8 and UTF-16 conversions for texts that cross into or out of the catalog (plug-in
// interfaces, tags, resources). Malformed input never fails: it becomes U+FFFD.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace dexorin {

// Appends code point cp as UTF-8.
void AppendUtf8(std::string& out, char32_t cp);
// Decodes the code point at text[i] and advances i; U+FFFD for malformed, overlong or surrogate
// sequences (i then advances past the bytes examined). i must be below text.size().
[[nodiscard]] char32_t DecodeUtf8(std::string_view text, std::size_t& i);
// UTF-16 code units to UTF-8: surrogate pairs joined, lone surrogates as U+FFFD. NUL units are
// converted like any other.
[[nodiscard]] std::string Utf16ToUtf8(const std::uint16_t* units, std::size_t length);
// The same up to the first NUL unit, reading at most maxUnits.
[[nodiscard]] std::string Utf16ZToUtf8(const std::uint16_t* units, std::size_t maxUnits);
// UTF-8 to NUL-terminated UTF-16.
[[nodiscard]] std::vector<std::uint16_t> Utf8ToUtf16(std::string_view text);
// True when text is well-formed UTF-8 (no overlong forms, no surrogates, nothing above U+10FFFF).
[[nodiscard]] bool IsValidUtf8(std::string_view text);
// The length of the UTF-8 sequence at text[i] (1 to 4), or 0 when it is not well-formed there.
[[nodiscard]] std::size_t Utf8SequenceLength(std::string_view text, std::size_t i);

} // namespace dexorin
