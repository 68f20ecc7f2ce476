#pragma once
// What the Options dialog needs besides its widgets: the text that describes a font, the plug-in
// tables grown by the plug-in files found on disk, and the named colours its colour boxes offer.

#include "core/settings/ProgramOptions.h"

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace dexorin {

// "Face, size, letters, charset", the letters "b", "i", "u", "s" for bold, italic, underline and
// strike-out joined by ", " ("Tahoma, 8, b, i, 204"); without any style "Face, size, charset".
[[nodiscard]] std::string FontDescription(const TFontOptions& font);

// Adds every name of fileNames that table does not hold yet (names compare ignoring ASCII case,
// as settings keys do) as enabled, in the order given. Returns whether anything was added.
bool AddFoundPlugins(std::vector<TPluginEntryState>& table, const std::vector<std::string>& fileNames);

// A colour the colour boxes offer by name, stored as the settings file stores colours.
struct TNamedColor {
    std::string_view Name;
    std::int32_t Value;
};
// The standard colours, the extended colours and the system colours, in the order the boxes list
// them. A stored value not among them is offered as a custom colour.
[[nodiscard]] std::span<const TNamedColor> NamedColors();

} // namespace dexorin
