#pragma once
// A font the options name (tree, lists, dialogs) as a Qt font.

#include "core/settings/ProgramOptions.h"

#include <QFont>

namespace dexorin::gui {

// The options' font. The untouched default ("Tahoma", 8 points) names a face Linux desktops rarely
// have; such a font follows the desktop's own font, keeping only its style.
[[nodiscard]] QFont optionFont(const TFontOptions& options);

} // namespace dexorin::gui
