// The main window's command actions and the entries that stand for them.

#include "gui/main/Command.h"

#include "gui/LanguageApplier.h"
#include "gui/platform/Icons.h"

#include <QWidget>

namespace dexorin::gui {

namespace {
constexpr char kPlaceProperty[] = "dexorinContext";
} // namespace

Command::Command(const char* name, const char* caption, const char* hint, const QKeySequence& shortcut,
                 const char* icon, QWidget* window)
    : QAction(QString::fromUtf8(caption), window)
{
    setObjectName(QString::fromLatin1(name));
    if (hint) setHint(this, QString::fromUtf8(hint));
    if (!shortcut.isEmpty()) setShortcut(shortcut);
    if (icon) setIcon(actionIcon(icon));
    window->addAction(this); // its shortcut works wherever the focus is in the window
    connect(this, &QAction::triggered, this, [this] { run(CommandPlace::Focused); });
}

void Command::run(CommandPlace place)
{
    Q_EMIT aboutToRun(); // an edit still open may change what the command may do (Save)
    if (!isEnabled()) return;
    Q_EMIT requested(place);
}

QAction* Command::entry(CommandPlace place, const char* name)
{
    auto* entry = new QAction(icon(), text(), parent());
    if (name) entry->setObjectName(QString::fromLatin1(name));
    setHint(entry, property(kHintProperty).toString());
    // The menus show the command's key; it still belongs to the command alone.
    entry->setShortcut(shortcut());
    entry->setShortcutContext(Qt::WidgetShortcut);
    setEntryPlace(entry, place);
    connect(entry, &QAction::triggered, this, [this, entry] {
        if (entry->isEnabled()) run(CommandPlace(entry->property(kPlaceProperty).toInt()));
    });
    m_entries.append(entry);
    return entry;
}

QAction* Command::menuEntry(const char* name)
{
    QAction* menu = entry(CommandPlace::Focused, name);
    connect(this, &QAction::enabledChanged, menu, &QAction::setEnabled);
    menu->setEnabled(isEnabled());
    return menu;
}

void Command::retitleEntries()
{
    for (QAction* e : std::as_const(m_entries)) {
        if (!e->objectName().isEmpty() && !e->objectName().startsWith(QLatin1String("tbtn"))) continue;
        e->setText(text());
        setHint(e, property(kHintProperty).toString());
    }
}

void setEntryPlace(QAction* entry, CommandPlace place)
{
    entry->setProperty(kPlaceProperty, int(place));
}

} // namespace dexorin::gui
