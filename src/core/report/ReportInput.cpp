/*
 * Turns the report dialog's texts into values: masks split at separators, a byte count from typed
 * digits and a unit, and the column list's rows with a heading before each plug-in's columns.
 */
#include "core/report/ReportInput.h"

#include "core/util/Text.h"

#include <limits>

namespace dexorin {

std::vector<std::string> SplitReportMasks(std::string_view text)
{
    std::vector<std::string> masks;
    std::size_t start = 0;
    // With "<=", a text ending in a separator yields one more, empty, mask, which is skipped; for
    // example "a; ;b|" gives "a" and "b".
    while (start <= text.size()) {
        const std::size_t end = std::min(text.find_first_of(";|", start), text.size());
        const std::string_view mask = Trim(text.substr(start, end - start));
        if (!mask.empty()) masks.emplace_back(mask);
        start = end + 1;
    }
    if (masks.empty()) masks.emplace_back("*");
    return masks;
}

std::optional<std::int64_t> ParseReportSize(std::string_view text, int unit)
{
    text = Trim(text);
    if (text.empty() || unit < 0 || unit > 3) return std::nullopt;
    constexpr std::int64_t kMax = std::numeric_limits<std::int64_t>::max();
    std::int64_t number = 0;
    for (const char c : text) {
        if (c < '0' || c > '9') return std::nullopt;
        // Checked before multiplying, so number * 10 + digit can never overflow.
        if (number > (kMax - (c - '0')) / 10) return std::nullopt;
        number = number * 10 + (c - '0');
    }
    // Each unit step is a factor of 1024; unit 2 gives 1 << 20, so "5" becomes 5242880 bytes.
    const std::int64_t factor = std::int64_t(1) << (10 * unit);
    if (number > kMax / factor) return std::nullopt;
    return number * factor;
}

std::vector<TReportColumnRow> ReportColumnRows(const TColumnSet& set, const TMessageTable& messages)
{
    std::vector<TReportColumnRow> rows{{true, messages.Message("STR_INTINFO"), 0, false}};
    std::string lastPlugin;
    for (std::size_t i = 0; i < set.size(); ++i) {
        const TMySection& column = set[i];
        if (column.Caption == "-") continue;
        if (IsPluginColumn(column)) {
            // The plug-in part of the key is everything before the first '\x11' byte. The heading
            // drops its last four bytes, so a name of four bytes or fewer gets an empty heading.
            const std::string plugin = column.Key.substr(0, column.Key.find('\x11'));
            if (plugin != lastPlugin) {
                rows.push_back({true, plugin.size() > 4 ? plugin.substr(0, plugin.size() - 4) : std::string(),
                                0, false});
                lastPlugin = plugin;
            }
        }
        rows.push_back({false, ColumnHeadingText(column, messages), i, column.Visible});
    }
    return rows;
}

} // namespace dexorin
