#pragma once
// The one way texts of a language file reach a window: every window (the main window at start-up
// and after Options, each dialog when it is made) passes itself here before it fills its lists.
//
// The window's object name is the file's section ("frmMain", "frmOptions" ...) and each control's
// object name is its key. A key the file lacks leaves the text the window has; a text is never
// used as a format string. Objects without a name are skipped: only named controls can be
// translated, and names are what existing language files address.

#include "core/settings/LanguageFile.h"

#include <QFont>

class QWidget;

namespace dexorin::gui {

// A combo box, list or header whose items the program fills at run time carries this property set
// to true: the applier leaves its items alone (they are texts of the message table or data).
inline constexpr char kRuntimeItems[] = "dexorinRuntimeItems";
// The whole "short|long" hint of a control or action, kept so a language can replace it and the
// tool tip and status tip can be told apart again.
inline constexpr char kHintProperty[] = "dexorinHint";

// Sets an action's or widget's hint: the part before "|" becomes its tool tip, the part after it
// its status tip.
void setHint(QObject* object, const QString& hint);

// Applies language to window and every named object below it (widgets, actions, menus). When
// dialogFont is given, it becomes the font of the window's controls.
void applyLanguage(QWidget* window, const TLanguageFile& language, const QFont* dialogFont = nullptr);

} // namespace dexorin::gui
