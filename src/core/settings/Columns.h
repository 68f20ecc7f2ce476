#pragma once
// Column sets of the contents list and the search results list: which columns a list shows, in
// which order and how wide, and which one it is sorted by.
//
// A set is an ordered vector of TMySection. Built-in columns are identified by ColumnId -1..-6,
// information columns ("001".."031") by -7..-37, plug-in fields by their field number (0 up).
// The stored layout (sections "FileColumns" and "SearchColumns" of the settings file) keeps the
// visible built-in columns only, each as "<sort digit>|<width>", keyed by the column's Key.

#include <cstdint>
#include <string>
#include <variant>
#include <vector>

namespace dexorin {

inline constexpr int kColumnName = -1;
inline constexpr int kColumnExt = -2;
inline constexpr int kColumnPath = -3;
inline constexpr int kColumnSize = -4;
inline constexpr int kColumnDate = -5;
inline constexpr int kColumnAttributes = -6;
inline constexpr std::uint8_t kBuiltInFieldType = 255;

// The ColumnId of information code c (1..31): -6 - c.
[[nodiscard]] constexpr int InfoColumnId(int code)
{
    return -6 - code;
}

// A list's sort key: a built-in column (-1..-6) or the Key of an information or plug-in column.
struct TMySortType {
    std::variant<int, std::string> Column = kColumnName;
    bool Descending = false;
    friend bool operator==(const TMySortType&, const TMySortType&) = default;
};

// One column definition.
struct TMySection {
    std::string Key;     // built-in: its heading text when the set was built; info: "001".."031";
                         // plug-in: file name, '\x11', field name (also the Info key of the value)
    std::string Caption; // heading text
    std::uint8_t FieldType = kBuiltInFieldType;
    std::int32_t Width = 80;
    bool AutoSize = false;
    bool Sorted = false;
    bool Visible = false;
    std::int32_t ColumnId = 0;
    friend bool operator==(const TMySection&, const TMySection&) = default;
};
using TColumnSet = std::vector<TMySection>;

[[nodiscard]] inline bool IsBuiltInColumn(const TMySection& c)
{
    return c.ColumnId >= -6 && c.ColumnId <= -1;
}
[[nodiscard]] inline bool IsPluginColumn(const TMySection& c)
{
    return c.ColumnId >= 0;
}

} // namespace dexorin
