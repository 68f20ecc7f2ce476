#pragma once
// The small borderless window that shows while a catalog is loaded or saved (frmSaveLoad): the
// stage in a label and the records done in a thin bar. The load and the save run on the main
// thread, so the window paints itself at once whenever either changes instead of waiting for the
// event loop, and no other command can run meanwhile.

#include <QDialog>
#include <memory>

namespace Ui {
class frmSaveLoad;
}

namespace dexorin::gui {

class SaveLoadDialog : public QDialog {
    Q_OBJECT
public:
    explicit SaveLoadDialog(QWidget* parent = nullptr);
    ~SaveLoadDialog() override;

    // Shows the window centred on the screen and paints it.
    void showNow();
    void setStage(const QString& text);
    void setPercent(int percent);
    [[nodiscard]] QString stage() const;

private:
    std::unique_ptr<Ui::frmSaveLoad> m_ui;
};

} // namespace dexorin::gui
