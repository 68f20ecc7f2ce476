/*
 * Parses and writes column layouts stored as "sort|width" values, one key per column in a given
 * section.
 */
#include "core/settings/StoredColumns.h"

#include "core/settings/IniFile.h"

namespace dexorin {

TStoredColumn ParseStoredColumn(std::string_view key, std::string_view value)
{
    TStoredColumn column;
    column.Key = std::string(key);
    const std::size_t bar = value.find('|');
    std::string_view width = value;
    if (bar != std::string_view::npos) {
        // Text before the first '|' becomes SortDigit as written; with no bar the whole value is
        // the width, so "120" gives Width 120 and leaves SortDigit at its default.
        column.SortDigit = std::string(value.substr(0, bar));
        width = value.substr(bar + 1);
    }
    // Only plain decimal numbers: ParseInteger also takes hexadecimal, which no layout holds.
    if (!width.empty() && width.find_first_of("xX$") == std::string_view::npos)
        column.Width = TIniFile::ParseInteger(width);
    return column;
}

std::vector<TStoredColumn> ReadStoredColumns(const TIniFile& ini, std::string_view section)
{
    std::vector<TStoredColumn> columns;
    for (const auto& [key, value] : ini.Values(section))
        columns.push_back(ParseStoredColumn(key, value));
    return columns;
}

void WriteStoredColumns(TIniFile& ini, std::string_view section, const std::vector<TColumnToStore>& columns)
{
    for (const TColumnToStore& column : columns)
        ini.WriteString(section, column.Key,
                        std::to_string(column.Sort) + "|" + std::to_string(column.Width));
}

} // namespace dexorin
