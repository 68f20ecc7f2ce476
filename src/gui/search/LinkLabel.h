#pragma once
// A label drawn as a hyperlink: the hand cursor, underlined while the pointer is over it, and a
// click (or Space and Enter while it has the focus) announced as clicked(). Its text stays plain,
// so a language file can replace it like any label's.

#include <QLabel>

namespace dexorin::gui {

class LinkLabel : public QLabel {
    Q_OBJECT
public:
    explicit LinkLabel(QWidget* parent = nullptr);

Q_SIGNALS:
    void clicked();

protected:
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void setUnderlined(bool underlined);
};

} // namespace dexorin::gui
