#pragma once
// The one-line name dialog (frmNameDlg): "New name:", one text field, OK and Cancel. Add Group,
// Rename, bookmarks, stored queries and the catalog password ask through it.

#include <QDialog>
#include <memory>

namespace Ui {
class frmNameDlg;
}

namespace dexorin::gui {

class NameDialog : public QDialog {
    Q_OBJECT
public:
    explicit NameDialog(QWidget* parent = nullptr);
    ~NameDialog() override;

    // label replaces "New name:" (the password prompt); empty keeps it.
    void setLabel(const QString& label);
    // The field's text, of which [start, start + length) is selected when the dialog shows.
    void setText(const QString& text, int start, int length);
    // Shows "*" for each character typed.
    void setPassword(bool password);
    [[nodiscard]] QString text() const;

protected:
    void showEvent(QShowEvent* event) override;

private:
    std::unique_ptr<Ui::frmNameDlg> m_ui;
    int m_selStart = 0;
    int m_selLength = 0;
};

} // namespace dexorin::gui
