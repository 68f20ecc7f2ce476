#pragma once
// The mouse rules of the two object lists, where they differ from a plain item view's:
//
// - A left press outside every row (no Shift, Alt or Ctrl, rows present) leaves exactly the
//   current row selected, where the view would leave nothing selected.
// - A right press on a row makes it the current, selected row before the popup opens. With fewer
//   than two rows selected the old current row loses its selection; a multiple selection stays
//   when the pressed row belongs to it and is cleared otherwise, so the popup acts on what the
//   user sees selected.
// - Every right press focuses the list.
//
// Installed on the list's viewport. Other presses (left presses on rows, which may start a drag)
// reach the view unchanged.

#include <QObject>

class QMouseEvent;
class QTreeView;

namespace dexorin::gui {

class ListMouse : public QObject {
    Q_OBJECT
public:
    // Belongs to list.
    explicit ListMouse(QTreeView* list);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    [[nodiscard]] bool leftPress(const QMouseEvent& press);
    void rightPress(const QMouseEvent& press);
    [[nodiscard]] bool twoOrMoreSelected() const;

    QTreeView* m_list;
    QObject* m_viewport; // compared as a pointer: it still sends events while the list goes
};

} // namespace dexorin::gui
