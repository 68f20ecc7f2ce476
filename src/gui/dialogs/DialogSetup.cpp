#include "gui/dialogs/DialogSetup.h"

#include "gui/LanguageApplier.h"

#include <QRegularExpression>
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
    applyLanguage(dialog, current(), currentFont() ? &*currentFont() : nullptr);
}

QString withValue(QString message, const QString& value)
{
    static const QRegularExpression placeholder(QStringLiteral("%[sd]"));
    const QRegularExpressionMatch match = placeholder.match(message);
    if (match.hasMatch()) message.replace(match.capturedStart(), match.capturedLength(), value);
    return message;
}

} // namespace dexorin::gui
