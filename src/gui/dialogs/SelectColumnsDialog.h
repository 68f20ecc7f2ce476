#pragma once
// The Select Columns dialog: the order, visibility and width of a list's columns. It edits a
// copy of the set (see TSelectColumns); the caller takes result() after OK.

#include "core/settings/SelectColumns.h"

#include <QDialog>
#include <memory>

namespace Ui {
class frmSelectColumns;
}

namespace dexorin::gui {

class SelectColumnsDialog : public QDialog {
    Q_OBJECT
public:
    SelectColumnsDialog(const TColumnSet& set, const TMessageTable& messages, QWidget* parent);
    ~SelectColumnsDialog() override;

    // The set as edited, in the dialog's order.
    [[nodiscard]] TColumnSet result() const { return m_columns.Result(); }

private:
    void fill();
    void showSelection();
    void itemChanged(int row);

    TSelectColumns m_columns;
    std::unique_ptr<Ui::frmSelectColumns> m_ui;
    bool m_filling = false;
};

} // namespace dexorin::gui
