#pragma once
// The date editor of the condition panel: a small tool window with a label, a date picker and
// "OK". It is made once and hidden between uses. It opens under the date row it edits, writes the
// picked date into that row on OK, and closes on Esc or as soon as another window is activated.
// The picker is not set from the row: it keeps the date last picked in this run.

#include <QPointer>
#include <QWidget>
#include <memory>

class QTreeWidgetItem;

namespace Ui {
class frmDateEditor;
}

namespace dexorin::gui {

class ConditionPanel;

class DateEditor : public QWidget {
    Q_OBJECT
public:
    explicit DateEditor(QWidget* parent = nullptr);
    ~DateEditor() override;

    // Shows the editor for a date row of panel: placed 2 pixels right of the row's value column
    // and one row height plus 2 pixels below the row's top, its label the row's caption.
    void editRow(ConditionPanel* panel, QTreeWidgetItem* row);
    // The row edited, while it still exists.
    [[nodiscard]] QTreeWidgetItem* row() const;
    // "OK": the picked date, in the short date format, goes into the row; then the editor closes.
    void accept();
    // The date the picker shows.
    [[nodiscard]] QDate pickedDate() const;
    void setPickedDate(const QDate& date);

Q_SIGNALS:
    // The editor was hidden (by OK, Esc or losing the activation); the panel selects the row's
    // category then.
    void closed();

protected:
    void changeEvent(QEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    std::unique_ptr<Ui::frmDateEditor> m_ui;
    QPointer<ConditionPanel> m_panel;
    QTreeWidgetItem* m_row = nullptr;
    bool m_hadActivation = false;
};

// A local date written in the program's short date format.
[[nodiscard]] QString shortDateText(const QDate& date);

} // namespace dexorin::gui
