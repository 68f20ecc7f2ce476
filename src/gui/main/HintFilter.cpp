/*
 * Tool-tip and key handling shared by the whole program: HintFilter decides whether and how a
 * widget's own tool tip shows, EditKeyGuard lets editing keys reach an edit box before any window
 * shortcut, and HintDelayStyle supplies the show and hide delays that Qt's tool tips read from the
 * style.
 */
#include "gui/main/HintFilter.h"

#include <QAbstractSpinBox>
#include <QComboBox>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextEdit>
#include <QToolTip>
#include <QWidget>

namespace dexorin::gui {

namespace {
constexpr int kHintShowDelayMs = 100;
// Both the display time of each shown tip and the style's fall-asleep delay, so a tip stays while
// the pointer rests on its widget.
constexpr int kHintHideDelayMs = 1000000;

// Read-only edits count as not typing, so their keys still work as shortcuts; spin boxes always
// count, combo boxes only when editable.
bool isTextEntry(QObject* object)
{
    if (auto* line = qobject_cast<QLineEdit*>(object)) return !line->isReadOnly();
    if (auto* text = qobject_cast<QTextEdit*>(object)) return !text->isReadOnly();
    if (auto* plain = qobject_cast<QPlainTextEdit*>(object)) return !plain->isReadOnly();
    if (qobject_cast<QAbstractSpinBox*>(object)) return true;
    if (auto* combo = qobject_cast<QComboBox*>(object)) return combo->isEditable();
    return false;
}

bool isEditingKey(const QKeyEvent& key)
{
    switch (key.key()) {
    case Qt::Key_Delete:
    case Qt::Key_Backspace:
    case Qt::Key_F2:
    case Qt::Key_Left:
    case Qt::Key_Right:
    case Qt::Key_Home:
    case Qt::Key_End:
    case Qt::Key_Space:
    case Qt::Key_Plus:
    case Qt::Key_Minus:
    case Qt::Key_Asterisk:
        // Alt combinations stay shortcuts: Alt+Left still goes Back, while a plain Left moves the
        // edit cursor.
        return !(key.modifiers() & Qt::AltModifier);
    default:
        return false;
    }
}
} // namespace

bool HintFilter::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() != QEvent::ToolTip || !watched->isWidgetType()) return false;
    auto* widget = static_cast<QWidget*>(watched);
    // Swallowing the event as well as hiding any visible tip keeps every widget, views included,
    // from showing one.
    if (!m_enabled) {
        QToolTip::hideText();
        return true;
    }
    const QString tip = widget->toolTip();
    if (tip.isEmpty()) return false; // views answer with their items' tips themselves
    const auto* help = static_cast<QHelpEvent*>(event);
    // Passing the widget's rect keeps the tip up until the pointer leaves that widget.
    QToolTip::showText(help->globalPos(), tip, widget, widget->rect(), kHintHideDelayMs);
    return true;
}

bool EditKeyGuard::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::ShortcutOverride && isTextEntry(watched) &&
        isEditingKey(*static_cast<QKeyEvent*>(event))) {
        // Accepting ShortcutOverride makes Qt deliver the key as a KeyPress to the watched widget
        // instead of firing a shortcut.
        event->accept(); // the key goes to the edit box as a key press, not to a shortcut
        return true;
    }
    return false;
}

int HintDelayStyle::styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                              QStyleHintReturn* returnData) const
{
    if (hint == SH_ToolTip_WakeUpDelay) return kHintShowDelayMs;
    if (hint == SH_ToolTip_FallAsleepDelay) return kHintHideDelayMs;
    return QProxyStyle::styleHint(hint, option, widget, returnData);
}

} // namespace dexorin::gui
