#pragma once
// Column sets of the contents list and the search results list: which columns a list shows, in
// which order and how wide, and which one it is sorted by.
//
// A set is an ordered vector of TMySection. Built-in columns are identified by ColumnId -1..-6,
// information columns ("001".."031") by -7..-37, plug-in fields by their field number (0 up).
// The stored layout (sections "FileColumns" and "SearchColumns" of the settings file) keeps the
// visible built-in columns only, each as "<sort digit>|<width>", keyed by the column's Key.

#include "core/catalog/Catalog.h"

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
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

class TIniFile;
class TMessageTable;

enum class TColumnList { Contents, Results };

// The stored-layout section of a list: "FileColumns" or "SearchColumns".
[[nodiscard]] std::string_view LayoutSection(TColumnList list);

// One information column of the column menus: its code, English caption and sub-menu.
struct TInfoColumn {
    std::string_view Code;
    std::string_view Caption;
    std::string_view Group; // "Audio", "Video", "Executables", "Images"
};
// The 31 information columns in menu order ("001".."031").
[[nodiscard]] std::span<const TInfoColumn> InfoColumns();

// A list's column set: the built-in columns (Path only for the results list) with their heading
// texts as key and caption, then the information columns (hidden, width 80), then one column per
// named field of each plug-in (hidden, width 80; key: plug-in file name, '\x11', field name).
// infoCaptions, when given, replaces the English captions of the information columns in order
// (the menus as translated); it must then hold 31 texts.
[[nodiscard]] TColumnSet BuildColumnSet(TColumnList list, const TMessageTable& messages,
                                        const std::vector<TPluginEntry>& plugins,
                                        const std::vector<std::string>* infoCaptions = nullptr);

// Applies the stored layout of ini's section to set. Nothing changes when the section has no
// keys. Otherwise each column whose Key is a key of the section becomes visible; "<d>|<w>" sets
// Sorted by the digit (1 ascending, 2 descending, then sortKey = the column's ColumnId) and Width
// = w; a value without "|" is all width. A width that is not a decimal number (empty included)
// keeps the column's width. Keys that match no column are ignored.
void ApplyStoredLayout(TColumnSet& set, const TIniFile& ini, std::string_view section, TMySortType& sortKey);

// Replaces the section with the visible built-in columns, each "0|", "1|" or "2|" (not sorted,
// sorted ascending, sorted descending by descending) and its width. Hidden and non-built-in
// columns and the order are not stored.
void WriteStoredLayout(const TColumnSet& set, TIniFile& ini, std::string_view section, bool descending);

// A column menu item was clicked: built-in items (tag -1..-6) make that column's Visible equal to
// checked, other items invert the column's Visible. False when no column has the tag.
bool ToggleColumn(TColumnSet& set, int tag, bool checked);

// One header section made from a visible column.
struct THeaderSection {
    std::string Caption;
    std::int32_t Width = 0;
    bool AutoSize = false;
    int SortImage = -1; // -1 none, 0 ascending arrow, 1 descending arrow
};
struct THeaderLayout {
    std::vector<THeaderSection> Sections;
    std::int64_t TotalWidth = 0;
    bool ResortByName = false; // the sorted column was hidden: the list must be sorted by name again
};
// The header of set. A hidden column that is Sorted loses the sort to the first column (Name):
// its Sorted is cleared, the first column's set, sortKey becomes Name ascending and the first
// section shows the ascending arrow.
[[nodiscard]] THeaderLayout RebuildHeader(TColumnSet& set, TMySortType& sortKey);

// The header section k (counting visible columns) was clicked: the column becomes the only sorted
// one; clicking the sorted column again reverses the direction, another starts ascending. The
// sort key is the column's ColumnId for built-in columns, else its Key. False when k is out of
// range.
bool ClickHeader(TColumnSet& set, std::size_t k, TMySortType& sortKey);

// The heading text of a column: ColumnTitle of its ColumnId and Key when not empty, else Caption.
[[nodiscard]] std::string ColumnHeadingText(const TMySection& column, const TMessageTable& messages);

} // namespace dexorin
