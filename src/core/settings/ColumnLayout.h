#pragma once
// The stored layout of a list's columns, kept across language changes, and the bounds of a
// column's width.
//
// The section keeps one "<sort digit>|<width>" value per visible built-in column under the
// column's heading text (which older releases read), and the same value again under the column's
// number ("-1" Name ... "-6" Attributes). Reading prefers the number, so a layout written under one
// language still applies under another; a section of an older release, keyed by heading texts
// only, applies as before.

#include "core/settings/Columns.h"

#include <cstdint>
#include <string_view>

namespace dexorin {

class TIniFile;

// Column widths outside these bounds are clamped: a column can neither vanish nor push every
// other one out of reach.
inline constexpr std::int32_t kMinColumnWidth = 16;
inline constexpr std::int32_t kMaxColumnWidth = 3000;
[[nodiscard]] std::int32_t BoundedColumnWidth(std::int64_t width);

// ApplyStoredLayout of section, matching built-in columns by number first and by heading text
// second. Widths are bounded. Name stays visible and first.
void ApplyColumnLayout(TColumnSet& set, const TIniFile& ini, std::string_view section, TMySortType& sortKey);

// WriteStoredLayout of set, plus the number keys of the visible built-in columns.
void WriteColumnLayout(const TColumnSet& set, TIniFile& ini, std::string_view section, bool descending);

// Keeps Name (ColumnId -1) visible and at the front of set, wherever an edit put it.
void KeepNameFirst(TColumnSet& set);

} // namespace dexorin
