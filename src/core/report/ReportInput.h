#pragma once
// What the report dialog reads from its controls before a report is written: the depth item, the
// filename masks, the size limit and the grouped list of columns.

#include "core/settings/Columns.h"
#include "core/settings/MessageTable.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace dexorin {

// The depth of item index of the depth list ("Unlimited Depth", "Current Level Only", "Levels
// Depth: 1" ... "Levels Depth: 100"): -1, 0, then index - 1.
[[nodiscard]] constexpr int ReportDepthOfItem(int index)
{
    return index <= 0 ? -1 : index - 1;
}
inline constexpr int kReportDepthItems = 102;

// The masks of the "Filename:" box, split at ";" and "|", blanks around each mask dropped and
// empty masks skipped; the single mask "*" when nothing is left.
[[nodiscard]] std::vector<std::string> SplitReportMasks(std::string_view text);

// The size limit in bytes: text is the number typed (decimal digits, blanks around it allowed) and
// unit 0..3 bytes, kilobytes, megabytes, gigabytes. nullopt when text is empty, holds anything but
// digits, or the bytes do not fit a signed 64-bit value.
[[nodiscard]] std::optional<std::int64_t> ParseReportSize(std::string_view text, int unit);

// One row of the report dialog's column list: a heading (no check box) or a column of the set.
struct TReportColumnRow {
    bool Heading = false;
    std::string Text;
    std::size_t Column = 0; // the column's index in the set (rows that are not headings)
    bool Checked = false;
};
// "Internal Info" (STR_INTINFO) first, then each column of set in order except those captioned
// "-", with a heading of the plug-in's file name less its extension before the first column of each
// content plug-in that differs from the last heading's. A column row shows the column's heading
// text and is checked when the column is visible.
[[nodiscard]] std::vector<TReportColumnRow> ReportColumnRows(const TColumnSet& set,
                                                             const TMessageTable& messages);

} // namespace dexorin
