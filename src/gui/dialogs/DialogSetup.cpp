#include "dialogs/DialogSetup.h"

#include "LanguageApplier.h"

#include <QRegularExpression>

namespace dexorin::gui {

namespace {
TLanguageFile& current()
{
    static TLanguageFile language;
    return language;
}
} // namespace

void setDialogLanguage(const TLanguageFile& language)
{
    current() = language;
}

void prepareDialog(QWidget* dialog)
{
    applyLanguage(dialog, current());
}

QString withValue(QString message, const QString& value)
{
    static const QRegularExpression placeholder(QStringLiteral("%[sd]"));
    const QRegularExpressionMatch match = placeholder.match(message);
    if (match.hasMatch()) message.replace(match.capturedStart(), match.capturedLength(), value);
    return message;
}

} // namespace dexorin::gui
