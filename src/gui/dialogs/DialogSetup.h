#pragma once
// What every dialog of the program does before it is shown: it takes the language file the main
// window uses (its section is the dialog's object name) and the options' dialog font. And the one way a value
// is put into a message text: the first placeholder is replaced, so a text from a language file is never
// used as a format string.

#include "core/settings/LanguageFile.h"
#include "core/util/Text.h"

#include <QFont>
#include <QString>

class QWidget;

namespace dexorin::gui {

// The language file dialogs take from now on (the main window sets it whenever it applies one).
void setDialogLanguage(const TLanguageFile& language);
// The "Dialogs" font of the options, which dialogs take from now on.
void setDialogFont(const QFont& font);
// Applies the current language file and the dialog font to dialog.
void prepareDialog(QWidget* dialog);

// message with its first "%s" or "%d" replaced by value (message as it is when it has none); with
// TPlaceholders::Strings only a "%s" is.
[[nodiscard]] QString withValue(const QString& message, const QString& value,
                                TPlaceholders kinds = TPlaceholders::StringsAndNumbers);

} // namespace dexorin::gui
