/*
 * Turns the options' font settings into a Qt font based on the application font.
 */
#include "gui/OptionFont.h"

#include "gui/QtText.h"

#include <QApplication>

namespace dexorin::gui {

QFont optionFont(const TFontOptions& options)
{
    QFont font = QApplication::font();
    // The family is replaced only when name or size differs from a default TFontOptions, and the
    // size only when it is positive.
    if (options.Name != TFontOptions{}.Name || options.Size != TFontOptions{}.Size) {
        font.setFamily(toQ(options.Name));
        if (options.Size > 0) font.setPointSize(options.Size);
    }
    font.setBold(options.Bold);
    font.setItalic(options.Italic);
    font.setUnderline(options.Underline);
    font.setStrikeOut(options.StrikeOut);
    return font;
}

} // namespace dexorin::gui
