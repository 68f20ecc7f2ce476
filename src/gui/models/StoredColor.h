#pragma once
// Colours as the settings file stores them (0x00BBGGRR, "no colour", "default", system colours)
// turned into the colours of the running desktop.

#include <QColor>
#include <QPalette>
#include <cstdint>
#include <optional>

namespace dexorin::gui {

// nullopt for "no colour" and "default colour": the caller keeps the palette's colour. A system
// colour takes the palette colour of the same meaning, so dark themes stay readable.
[[nodiscard]] std::optional<QColor> storedColor(std::int32_t value, const QPalette& palette);

} // namespace dexorin::gui
