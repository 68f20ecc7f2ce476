#pragma once
// Text helpers of the command-line tool: catalog texts are byte strings, while JSON needs UTF-8.

#include <string>
#include <string_view>

namespace dexorin::cli {

// An OLE Automation date (as stored, UTC) as ISO 8601: "2024-05-01T13:45:00Z", with ".mmm"
// before the "Z" when the date carries milliseconds.
[[nodiscard]] std::string IsoDateText(double date);

// A stored UTC date as local time in the user's short date and time formats (for listings).
[[nodiscard]] std::string LocalDateText(double date);

// Text safe to print on one terminal line, showing what it holds: control characters (C0, DEL
// and C1) become '?', and characters that reorder the text on the screen (bidirectional
// embeddings, overrides, isolates and marks) are shown as "<U+202E>" and so on. Bytes that are
// not UTF-8 are kept.
[[nodiscard]] std::string OneLine(std::string_view text);

} // namespace dexorin::cli
