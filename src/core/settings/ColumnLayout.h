#pragma once
// The stored layout of a list's columns, kept across language changes, and the bounds of a
// column's width.
//
// The section keeps one "<sort digit>|<width>" value per visible built-in column under the
// column's heading text (which older releases read), and the same value again under the column's
// number ("-1" Name ... "-6" Attributes). Reading prefers the number, so a layout written under one
// language still applies under another; a section of an older release, keyed by heading texts
// only, applies as before.
//
// A second section ("FileColumnsInOrder", "SearchColumnsInOrder"), which older releases do not
// read, keeps every visible column in the order shown, information and plug-in columns included:
// one "<sort digit>|<width>" value per column, keyed by its number ("-1" Name, "-7" the first
// information column) or, for a plug-in field, by its key ("<plug-in file>\x11<field>"). When it
// is there it decides which columns show and in which order.

#include "core/settings/Columns.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace dexorin {

class TIniFile;

// Column widths outside these bounds are clamped: a column can neither vanish nor push every
// other one out of reach.
inline constexpr std::int32_t kMinColumnWidth = 16;
inline constexpr std::int32_t kMaxColumnWidth = 3000;
[[nodiscard]] std::int32_t BoundedColumnWidth(std::int64_t width);

// The section that keeps the order of section's list ("FileColumnsInOrder").
[[nodiscard]] std::string OrderedLayoutSection(std::string_view section);

// The ordered section of section when ini has it; otherwise ApplyStoredLayout of section,
// matching built-in columns by number first and by heading text second. Widths are bounded.
// Name stays visible and first.
void ApplyColumnLayout(TColumnSet& set, const TIniFile& ini, std::string_view section, TMySortType& sortKey);

// WriteStoredLayout of set, plus the number keys of the visible built-in columns, plus the ordered
// section. Entries of the ordered section for plug-in fields that set does not have (a catalog
// without that plug-in) stay, after set's columns, so that they apply again to a catalog with it.
void WriteColumnLayout(const TColumnSet& set, TIniFile& ini, std::string_view section, bool descending);

// Keeps Name (ColumnId -1) visible and at the front of set, wherever an edit put it.
void KeepNameFirst(TColumnSet& set);

} // namespace dexorin
