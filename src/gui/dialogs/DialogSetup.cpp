/*
 * Keeps, in function-local statics, the language file and the optional font that dialogs take when
 * prepared, and puts values into message texts through FillPlaceholders.
 */
#include "gui/dialogs/DialogSetup.h"

#include "gui/LanguageApplier.h"
#include "gui/QtText.h"

#include <optional>

namespace dexorin::gui {

namespace {
TLanguageFile& current()
{
    static TLanguageFile language;
    return language;
}

std::optional<QFont>& currentFont()
{
    static std::optional<QFont> font;
    return font;
}
} // namespace

void setDialogLanguage(const TLanguageFile& language)
{
    current() = language;
}

void setDialogFont(const QFont& font)
{
    currentFont() = font;
}

void prepareDialog(QWidget* dialog)
{
    // Until a dialog font has been set, a null font is passed.
    applyLanguage(dialog, current(), currentFont() ? &*currentFont() : nullptr);
}

QString withValue(const QString& message, const QString& value, TPlaceholders kinds)
{
    return toQ(FillPlaceholders(toStd(message), {toStd(value)}, kinds));
}

} // namespace dexorin::gui
