/*
 * Builds the column sets of the contents and search results lists, six built-in columns, then the
 * 31 information columns of a fixed table, then one column per named plug-in field. It also reads
 * and writes the stored layout of the visible built-in columns, switches columns on and off, and
 * turns a set into header sections. It handles header clicks too. The set and the TMySortType are
 * passed by reference and changed in place, so RebuildHeader and ClickHeader see what
 * ApplyStoredLayout and ToggleColumn did.
 */
#include "core/settings/Columns.h"

#include "core/catalog/Catalog.h"
#include "core/settings/IniFile.h"
#include "core/settings/MessageTable.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <optional>

namespace dexorin {
namespace {

// Entry i gets ColumnId InfoColumnId(i + 1), so "001" is -7 and "031" is -37.
constexpr std::array<TInfoColumn, 31> kInfoColumns{{
    {"001", "Channel Mode", "Audio"},
    {"002", "Sample Rate", "Audio"},
    {"003", "Duration", "Audio"},
    {"004", "Bitrate", "Audio"},
    {"005", "Title", "Audio"},
    {"006", "Artist", "Audio"},
    {"007", "Album", "Audio"},
    {"008", "Year", "Audio"},
    {"009", "Genre", "Audio"},
    {"010", "User Comments", "Audio"},
    {"011", "Duration", "Video"},
    {"012", "Video Codec", "Video"},
    {"013", "Bitrate", "Video"},
    {"014", "Width", "Video"},
    {"015", "Height", "Video"},
    {"016", "Audio Codec", "Video"},
    {"017", "Company Name", "Executables"},
    {"018", "Description", "Executables"},
    {"019", "Version", "Executables"},
    {"020", "Product Name", "Executables"},
    {"021", "Product Version", "Executables"},
    {"022", "User Comments", "Executables"},
    {"023", "Width", "Images"},
    {"024", "Height", "Images"},
    {"025", "Description", "Images"},
    {"026", "Camera Maker", "Images"},
    {"027", "Camera Model", "Images"},
    {"028", "Date/Time", "Images"},
    {"029", "User Comments", "Images"},
    {"030", "Software", "Images"},
    {"031", "Author", "Images"},
}};

struct TBuiltIn {
    int Id;
    std::int32_t Width;
};
// Default widths of Name, Ext, Path, Size, Date and Attributes, in that order.
constexpr std::array<TBuiltIn, 6> kBuiltIns{{{-1, 200}, {-2, 60}, {-3, 120}, {-4, 120}, {-5, 120}, {-6, 80}}};

// Visible and Sorted keep their false defaults, so these columns start hidden.
TMySection Hidden(std::string key, std::string caption, std::uint8_t type, std::int32_t id)
{
    TMySection c;
    c.Key = std::move(key);
    c.Caption = std::move(caption);
    c.FieldType = type;
    c.Width = 80;
    c.ColumnId = id;
    return c;
}

// The whole text must be the number: "120" gives 120, while "12px", "" and a value outside 32 bits
// give nullopt; a leading "-" is accepted.
std::optional<std::int32_t> DecimalNumber(std::string_view text)
{
    std::int32_t value = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (text.empty() || ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return value;
}

} // namespace

std::string_view LayoutSection(TColumnList list)
{
    return list == TColumnList::Contents ? "FileColumns" : "SearchColumns";
}

std::span<const TInfoColumn> InfoColumns()
{
    return kInfoColumns;
}

TColumnSet BuildColumnSet(TColumnList list, const TMessageTable& messages,
                          const std::vector<TPluginEntry>& plugins,
                          const std::vector<std::string>* infoCaptions)
{
    TColumnSet set;
    for (const TBuiltIn& b : kBuiltIns) {
        // Path is left out of the contents list.
        if (b.Id == kColumnPath && list == TColumnList::Contents) continue;
        TMySection c;
        c.Key = c.Caption = ColumnTitle(b.Id, "", messages);
        c.Width = b.Width;
        // Only Name starts sorted and auto-sized.
        c.AutoSize = c.Sorted = b.Id == kColumnName;
        c.Visible = true;
        c.ColumnId = b.Id;
        set.push_back(std::move(c));
    }
    for (std::size_t i = 0; i < kInfoColumns.size(); ++i) {
        // All or nothing: any list not of exactly 31 texts leaves every caption in English.
        const bool translated = infoCaptions && infoCaptions->size() == kInfoColumns.size();
        std::string caption = translated ? (*infoCaptions)[i] : std::string(kInfoColumns[i].Caption);
        set.push_back(Hidden(std::string(kInfoColumns[i].Code), std::move(caption), kBuiltInFieldType,
                             InfoColumnId(static_cast<int>(i) + 1)));
    }
    // Fields with an empty name get no column; a field's Id becomes its ColumnId.
    for (const TPluginEntry& plugin : plugins)
        for (const TPluginEntry& field : plugin.Fields)
            if (!field.Name.empty())
                set.push_back(
                    Hidden(plugin.Name + '\x11' + field.Name, field.Name, field.FieldType, field.Id));
    return set;
}

void ApplyStoredLayout(TColumnSet& set, const TIniFile& ini, std::string_view section, TMySortType& sortKey)
{
    const std::vector<TIniFile::TKeyValue> values = ini.Values(section);
    // Returning here keeps the built defaults when nothing is stored.
    if (values.empty()) return;
    for (TMySection& c : set) {
        const auto it =
            std::find_if(values.begin(), values.end(), [&](const auto& kv) { return kv.first == c.Key; });
        if (it == values.end()) continue;
        c.Visible = true;
        const std::string_view value = it->second;
        // "2|150" gives digit "2" and width "150", so the column is sorted descending, 150 wide;
        // "150" has no digit and leaves the column unsorted.
        const std::size_t bar = value.find('|');
        const std::string_view digit =
            bar == std::string_view::npos ? std::string_view() : value.substr(0, bar);
        const std::string_view width = bar == std::string_view::npos ? value : value.substr(bar + 1);
        c.Sorted = digit == "1" || digit == "2";
        // Should several columns be stored as sorted, each stays Sorted and sortKey ends on the
        // last of them in set order.
        if (c.Sorted) sortKey = {c.ColumnId, digit == "2"};
        if (const auto w = DecimalNumber(width)) c.Width = *w;
    }
}

void WriteStoredLayout(const TColumnSet& set, TIniFile& ini, std::string_view section, bool descending)
{
    // Erasing first drops the keys of columns hidden since the last write.
    ini.EraseSection(section);
    for (const TMySection& c : set) {
        if (!IsBuiltInColumn(c) || !c.Visible) continue;
        const char* digit = !c.Sorted ? "0|" : (descending ? "2|" : "1|");
        (void)ini.WriteString(section, c.Key, digit + std::to_string(c.Width));
    }
}

bool ToggleColumn(TColumnSet& set, int tag, bool checked)
{
    for (TMySection& c : set) {
        if (c.ColumnId != tag) continue;
        // Only the first column with the tag is changed.
        c.Visible = (tag >= -6 && tag <= -1) ? checked : !c.Visible;
        return true;
    }
    return false;
}

THeaderLayout RebuildHeader(TColumnSet& set, TMySortType& sortKey)
{
    THeaderLayout layout;
    for (TMySection& c : set) {
        if (c.Visible) {
            const int image = !c.Sorted ? -1 : (sortKey.Descending ? 1 : 0);
            layout.Sections.push_back({c.Caption, c.Width, c.AutoSize, image});
            layout.TotalWidth += c.Width;
        } else if (c.Sorted) {
            c.Sorted = false;
            // The first column takes the sort, Name when the set keeps Name first.
            set.front().Sorted = true;
            sortKey = {kColumnName, false};
            layout.ResortByName = true;
        }
    }
    // Arrows given to earlier sections are cleared so only the first section shows one.
    if (layout.ResortByName && !layout.Sections.empty()) {
        for (THeaderSection& s : layout.Sections)
            s.SortImage = -1;
        layout.Sections.front().SortImage = 0;
    }
    return layout;
}

bool ClickHeader(TColumnSet& set, std::size_t k, TMySortType& sortKey)
{
    TMySection* clicked = nullptr;
    std::size_t visible = 0;
    for (TMySection& c : set)
        if (c.Visible && visible++ == k) clicked = &c;
    if (!clicked) return false;
    for (TMySection& c : set)
        if (c.Visible && &c != clicked) c.Sorted = false;
    if (clicked->Sorted) {
        sortKey.Descending = !sortKey.Descending;
    } else {
        clicked->Sorted = true;
        sortKey.Descending = false;
        if (IsBuiltInColumn(*clicked))
            sortKey.Column = clicked->ColumnId;
        else
            sortKey.Column = clicked->Key;
    }
    return true;
}

std::string ColumnHeadingText(const TMySection& column, const TMessageTable& messages)
{
    if (!column.Key.empty()) {
        std::string title = ColumnTitle(column.ColumnId, column.Key, messages);
        if (!title.empty()) return title;
    }
    // Reached when Key is empty or ColumnTitle gives no text.
    return column.Caption;
}

} // namespace dexorin
