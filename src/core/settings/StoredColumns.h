#pragma once
// The stored layouts of the two object lists: section FileColumns (contents list) and
// SearchColumns (search results list). One key per stored column, the column's key; the value is
// a sort digit, "|" and the width in pixels ("1|120").

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace dexorin {

class TIniFile;

inline constexpr std::string_view kFileColumnsSection = "FileColumns";
inline constexpr std::string_view kSearchColumnsSection = "SearchColumns";

struct TStoredColumn {
    std::string Key;
    // The text before the first "|": '0' not sorted, '1' ascending, '2' descending. Any other text
    // (or a value without "|") is kept as read; only "1" and "2" mean sorted.
    std::string SortDigit;
    // The text after the "|" as a decimal number; nullopt when it is not one (an empty value
    // included), so that the column keeps its built-in width.
    std::optional<std::int32_t> Width;

    [[nodiscard]] bool SortedAscending() const { return SortDigit == "1"; }
    [[nodiscard]] bool SortedDescending() const { return SortDigit == "2"; }
};

// The entries of section in file order.
[[nodiscard]] std::vector<TStoredColumn> ReadStoredColumns(const TIniFile& ini, std::string_view section);
// Parses one value ("2|250", "250", "|") into column's SortDigit and Width.
[[nodiscard]] TStoredColumn ParseStoredColumn(std::string_view key, std::string_view value);

// One column to store: its key, how the list is sorted by it, and its width.
struct TColumnToStore {
    std::string Key;
    int Sort = 0; // 0 not sorted by it, 1 ascending, 2 descending
    std::int32_t Width = 0;
};
// Writes each column as key = "<sort>|<width>", replacing earlier values in place; keys of the
// section that are not given stay as they are. Keys that cannot be stored are skipped.
void WriteStoredColumns(TIniFile& ini, std::string_view section, const std::vector<TColumnToStore>& columns);

} // namespace dexorin
