#pragma once
// The strip across the top of the main window that shows the tree path of the selected node:
// white bold text on a vertical gradient from the button-shadow to the button-face colour of the
// palette, so it follows light and dark themes.

#include <QLabel>

namespace dexorin::gui {

class AddressLabel : public QLabel {
    Q_OBJECT
public:
    explicit AddressLabel(QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;
};

} // namespace dexorin::gui
