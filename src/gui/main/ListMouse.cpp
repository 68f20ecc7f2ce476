/*
 * Mouse rules for one object list: an event filter on the list's viewport takes left and right
 * presses, and double-clicks as presses, before the view does. A left press on empty space with
 * rows present keeps only the current row selected instead of clearing all; a right press adjusts
 * the selection, using twoOrMoreSelected, so the popup acts on the pressed row. Every other press
 * passes to the view unchanged.
 */
#include "gui/main/ListMouse.h"

#include <QItemSelectionModel>
#include <QMouseEvent>
#include <QTreeView>

namespace dexorin::gui {

ListMouse::ListMouse(QTreeView* list) : QObject(list), m_list(list), m_viewport(list->viewport())
{
    m_viewport->installEventFilter(this);
}

bool ListMouse::eventFilter(QObject* watched, QEvent* event)
{
    if (watched != m_viewport) return false;
    // A double-click the view did not see pressed acts on it as a press: the same rules apply.
    if (event->type() != QEvent::MouseButtonPress && event->type() != QEvent::MouseButtonDblClick)
        return false;
    const auto& press = *static_cast<const QMouseEvent*>(event);
    // leftPress returns whether the press was handled; false lets the view process it, including
    // drags from rows.
    if (press.button() == Qt::LeftButton) return leftPress(press);
    if (press.button() == Qt::RightButton) {
        rightPress(press);
        // The view never sees right presses, so only the selection set here reaches the popup.
        return true;
    }
    return false;
}

bool ListMouse::leftPress(const QMouseEvent& press)
{
    constexpr Qt::KeyboardModifiers kChanging = Qt::ShiftModifier | Qt::AltModifier | Qt::ControlModifier;
    // Shift, Alt or Ctrl presses keep the view's extend and toggle behaviour.
    if (press.modifiers() & kChanging) return false;
    if (m_list->model()->rowCount() == 0 || m_list->indexAt(press.position().toPoint()).isValid())
        return false;
    QItemSelectionModel* selection = m_list->selectionModel();
    const QModelIndex current = selection->currentIndex();
    // With no current row the press just clears the selection.
    if (current.isValid())
        selection->select(current, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    else
        selection->clearSelection();
    m_list->setFocus(Qt::MouseFocusReason);
    return true;
}

void ListMouse::rightPress(const QMouseEvent& press)
{
    // Focus moves even when the press misses every row.
    m_list->setFocus(Qt::MouseFocusReason);
    const QModelIndex at = m_list->indexAt(press.position().toPoint());
    if (!at.isValid()) return;
    QItemSelectionModel* selection = m_list->selectionModel();
    const QModelIndex current = selection->currentIndex();
    // Example: row 3 selected and current, right press on row 7: row 3 loses its selection and row
    // 7 alone is selected. With rows 2 to 5 selected, a press on row 4 keeps them; one on row 9
    // clears them first.
    if (!twoOrMoreSelected()) {
        if (current.isValid())
            selection->select(current, QItemSelectionModel::Deselect | QItemSelectionModel::Rows);
    } else if (!selection->isRowSelected(at.row(), at.parent())) {
        selection->clearSelection();
    }
    selection->setCurrentIndex(at, QItemSelectionModel::Select | QItemSelectionModel::Rows);
}

// Without listing every selected row: a select-all of a large list stays cheap to ask.
bool ListMouse::twoOrMoreSelected() const
{
    int firstRow = -1;
    for (const QItemSelectionRange& range : m_list->selectionModel()->selection()) {
        // A range taller than one row, or a second range starting on another row, means at least
        // two rows; ranges sharing one top row count once, and an empty selection gives false.
        if (range.height() > 1) return true;
        if (firstRow >= 0 && range.top() != firstRow) return true;
        firstRow = range.top();
    }
    return false;
}

} // namespace dexorin::gui
