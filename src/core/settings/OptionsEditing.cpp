/*
 * Serves the Options dialog with a font's one-line description, the merge of plug-in file names
 * found on disk into a plug-in table, and a fixed list of named colours. Rgb packs red into the
 * low byte, green into the next and blue into the third. SystemColor supplies the entries that
 * follow the desktop palette.
 */
#include "core/settings/OptionsEditing.h"

#include "core/catalog/FileObject.h"

#include <algorithm>
#include <array>

namespace dexorin {

// Style letters always come in the order b, i, u, s. Example: Tahoma, size 8, bold and italic,
// charset 204 gives "Tahoma, 8, b, i, 204". The int cast prints the charset as a number.
std::string FontDescription(const TFontOptions& font)
{
    std::string letters;
    for (const auto& [on, letter] : {std::pair{font.Bold, "b"}, std::pair{font.Italic, "i"},
                                     std::pair{font.Underline, "u"}, std::pair{font.StrikeOut, "s"}}) {
        if (!on) continue;
        // Puts the separator only between letters, never before the first.
        if (!letters.empty()) letters += ", ";
        letters += letter;
    }
    std::string text = font.Name + ", " + std::to_string(font.Size) + ", ";
    if (!letters.empty()) text += letters + ", ";
    return text + std::to_string(int(font.Charset));
}

bool AddFoundPlugins(std::vector<TPluginEntryState>& table, const std::vector<std::string>& fileNames)
{
    bool added = false;
    for (const std::string& name : fileNames) {
        // The search covers names added earlier in this call too, so a name repeated in fileNames,
        // in any case, is added once. Entries already in the table keep their enabled state.
        const bool known = std::any_of(table.begin(), table.end(), [&](const TPluginEntryState& entry) {
            return SameTextIgnoringCase(entry.first, name);
        });
        if (known) continue;
        table.emplace_back(name, true);
        added = true;
    }
    return added;
}

namespace {
// Expects each channel in 0..255. Example: Rgb(166, 202, 240) = 166 + 202·256 + 240·65536 =
// 15780518.
constexpr std::int32_t Rgb(int r, int g, int b)
{
    return std::int32_t(unsigned(r) | (unsigned(g) << 8) | (unsigned(b) << 16));
}

// The element type and count are deduced, and the order here is the order the colour boxes list.
constexpr std::array kNamedColors{
    // the sixteen standard colours
    TNamedColor{"Black", Rgb(0, 0, 0)},
    TNamedColor{"Maroon", Rgb(128, 0, 0)},
    TNamedColor{"Green", Rgb(0, 128, 0)},
    TNamedColor{"Olive", Rgb(128, 128, 0)},
    TNamedColor{"Navy", Rgb(0, 0, 128)},
    TNamedColor{"Purple", Rgb(128, 0, 128)},
    TNamedColor{"Teal", Rgb(0, 128, 128)},
    TNamedColor{"Gray", Rgb(128, 128, 128)},
    TNamedColor{"Silver", Rgb(192, 192, 192)},
    TNamedColor{"Red", Rgb(255, 0, 0)},
    TNamedColor{"Lime", Rgb(0, 255, 0)},
    TNamedColor{"Yellow", Rgb(255, 255, 0)},
    TNamedColor{"Blue", Rgb(0, 0, 255)},
    TNamedColor{"Fuchsia", Rgb(255, 0, 255)},
    TNamedColor{"Aqua", Rgb(0, 255, 255)},
    TNamedColor{"White", Rgb(255, 255, 255)},
    // extended colours
    TNamedColor{"Money Green", Rgb(192, 220, 192)},
    TNamedColor{"Sky Blue", Rgb(166, 202, 240)},
    TNamedColor{"Cream", Rgb(255, 251, 240)},
    TNamedColor{"Medium Gray", Rgb(160, 160, 164)},
    // system colours: they follow the desktop's palette
    TNamedColor{"Window", SystemColor(5)},
    TNamedColor{"Window Text", SystemColor(8)},
    TNamedColor{"Highlight", SystemColor(13)},
    TNamedColor{"Highlight Text", SystemColor(14)},
    TNamedColor{"Button Face", SystemColor(15)},
    TNamedColor{"Button Shadow", SystemColor(16)},
    TNamedColor{"Button Text", SystemColor(18)},
};
} // namespace

std::span<const TNamedColor> NamedColors()
{
    return kNamedColors;
}

} // namespace dexorin
