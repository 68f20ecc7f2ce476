#pragma once
// The listing summary under the contents list and under every report table, and the small
// formatter it needs for number patterns ("0.00 Mb", "#,##0").

#include "core/settings/MessageTable.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace dexorin {

// value formatted by a number pattern of the message table. The pattern's first run of "0", "#",
// "." and "," is the number: "0" before the "." is a digit always written, the places after the
// "." give the decimals (rounded half away from zero), a "," anywhere in it turns on thousands
// separators. Text before and after the run is copied, except that quotes (' or ") enclose literal
// text and are dropped. Only the first ";"-section of a pattern is used. Separators come from
// FormatSettings(). A pattern without a number run gives the pattern itself.
[[nodiscard]] std::string FormatFloat(std::string_view pattern, double value);

// The size part of the summary: total above 2^30 in STR_FORMATGB units of 2^30, else above 2^20 in
// STR_FORMATMB, else above 1024 in STR_FORMATKB, else STR_FORMATB in bytes. Each unit is used only
// above its threshold, so exactly 2^30 bytes reads "1024.00 Mb".
[[nodiscard]] std::string ListedSizeText(double total, const TMessageTable& messages);

// STR_LISTEDOBJECTS ("Listed Objects: %s (%s)") with count as "#,##0" and ListedSizeText(total).
[[nodiscard]] std::string ListedObjectsText(std::int64_t count, double total, const TMessageTable& messages);

} // namespace dexorin
