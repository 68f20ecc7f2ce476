#pragma once
// About: the program's name and version, the machine it runs on (operating system, processor,
// memory) and the product's addresses as links. Not translated.

#include <QDialog>
#include <memory>

namespace Ui {
class AboutDialog;
}

namespace dexorin::gui {

class AboutDialog : public QDialog {
    Q_OBJECT
public:
    explicit AboutDialog(QWidget* parent = nullptr);
    ~AboutDialog() override;

    // "#,### Kb" of a memory size in bytes (kilobytes rounded down).
    [[nodiscard]] static QString memoryText(std::uint64_t bytes);

protected:
    void showEvent(QShowEvent* event) override;
    // Any button but the right one drags the window from anywhere but a link.
    void mousePressEvent(QMouseEvent* event) override;

private:
    void fillSystem();

    std::unique_ptr<Ui::AboutDialog> m_ui;
};

} // namespace dexorin::gui
