#pragma once
// Byte-string helpers every layer uses: trimming, filling message placeholders, Base64 and
// escaping line breaks so that a value fits on one line of a text file.

#include <initializer_list>
#include <string>
#include <string_view>

namespace dexorin {

// text without the characters of blanks at either end (spaces and tabs unless told otherwise).
[[nodiscard]] std::string_view Trim(std::string_view text, std::string_view blanks = " \t");

// Message texts come from language files, so they are never used as a printf format: these put
// values in place of their "%s" (and "%d") placeholders instead.
//
// FillMessage: every "%s" and "%d" by the next value, in order; "%%" gives "%"; a placeholder left
// without a value is dropped; any other "%" is copied as it is.
[[nodiscard]] std::string FillMessage(std::string_view text, std::initializer_list<std::string_view> values);
// Which placeholders FillPlaceholders fills.
enum class TPlaceholders { Strings, StringsAndNumbers }; // "%s" only, or "%s" and "%d"
// FillPlaceholders: the first placeholders, in order, one per value; everything else (further
// placeholders, "%%") stays as it is. A value is never searched for placeholders itself.
[[nodiscard]] std::string FillPlaceholders(std::string_view text,
                                           std::initializer_list<std::string_view> values,
                                           TPlaceholders kinds = TPlaceholders::Strings);

// Standard Base64 with "=" padding.
[[nodiscard]] std::string Base64Encode(std::string_view bytes);
// Decodes up to the first "=", skipping characters outside the alphabet (line breaks, blanks).
[[nodiscard]] std::string Base64Decode(std::string_view text);

// A value on one line: line feeds and carriage returns as "\n" and "\r", and backslashes doubled
// so that the escapes read back unambiguously.
[[nodiscard]] std::string EscapeLine(std::string_view text);
// Only the line breaks escaped ("\n", "\r"); backslashes stay as they are, as message texts of
// language files keep them.
[[nodiscard]] std::string EscapeLineBreaks(std::string_view text);

} // namespace dexorin
