#include "gui/models/StoredColor.h"

#include "core/settings/ProgramOptions.h"

namespace dexorin::gui {

namespace {
// The system colour indexes that settings files hold, by the palette role that means the same.
QPalette::ColorRole systemRole(int index)
{
    switch (index) {
    case 5: // window
        return QPalette::Base;
    case 8: // window text
        return QPalette::Text;
    case 13: // highlight
        return QPalette::Highlight;
    case 14: // highlighted text
        return QPalette::HighlightedText;
    case 15: // button face
        return QPalette::Button;
    case 16: // button shadow
        return QPalette::Mid;
    case 18: // button text
        return QPalette::ButtonText;
    default:
        return QPalette::WindowText;
    }
}
} // namespace

std::optional<QColor> storedColor(std::int32_t value, const QPalette& palette)
{
    if (value == clNone || value == clDefault) return std::nullopt;
    if (IsSystemColor(value)) return palette.color(systemRole(value & 0xFF));
    const auto bgr = static_cast<std::uint32_t>(value);
    return QColor(int(bgr & 0xFF), int((bgr >> 8) & 0xFF), int((bgr >> 16) & 0xFF));
}

} // namespace dexorin::gui
