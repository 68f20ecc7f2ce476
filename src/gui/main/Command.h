#pragma once
// A command of the main window: an action that runs in a place (the tree, the contents list, the
// search results, or wherever the states say), and the entries that stand for it elsewhere.

#include "core/browse/BrowseModel.h"

#include <QAction>
#include <QKeySequence>

class QWidget;

namespace dexorin::gui {

// Where a command acts. Focused: the place the enabled states chose for it (for Rename, Remove
// and Properties) or the focused view (for the others).
enum class CommandPlace { Focused = 0, Tree = acTree, Contents = acContents, Results = acResults };

// The core's place of an action; Focused has none and gives 0.
[[nodiscard]] inline TActionContext actionContext(CommandPlace place)
{
    return TActionContext(int(place));
}
// The place the core's rules chose (TCommandStates::RenameContext ...).
[[nodiscard]] inline CommandPlace placeOf(int context)
{
    return context == acTree       ? CommandPlace::Tree
           : context == acContents ? CommandPlace::Contents
           : context == acResults  ? CommandPlace::Results
                                   : CommandPlace::Focused;
}

class Command : public QAction {
    Q_OBJECT
public:
    // A command named name (the language files' key) with its caption, hint and icon theme name
    // (both may be nullptr). It belongs to window, and its shortcut works wherever the focus is
    // in the window.
    Command(const char* name, const char* caption, const char* hint, const QKeySequence& shortcut,
            const char* icon, QWidget* window);

    // Runs the command in place. A disabled command does nothing, whoever asks.
    void run(CommandPlace place);

    // An entry that stands for the command in a place of its own (a toolbar, the popup). It has
    // its own enabled state and visibility; it takes the command's texts and icon unless it has a
    // name (and so texts) of its own, and runs the command in place.
    QAction* entry(CommandPlace place, const char* name = nullptr);
    // A main-menu entry under a caption of its own: enabled exactly when the command is.
    QAction* menuEntry(const char* name);
    // After a language is applied: unnamed entries and toolbar buttons take the command's texts.
    void retitleEntries();

Q_SIGNALS:
    // Before the command looks at its enabled state: edits in progress are finished.
    void aboutToRun();
    // The command's work, connected by the part of the window that owns it.
    void requested(CommandPlace place);

private:
    QList<QAction*> m_entries;
};

// The place an entry runs its command in; the popup sets it each time it opens.
void setEntryPlace(QAction* entry, CommandPlace place);

} // namespace dexorin::gui
