#pragma once
// Application-wide event filters of the desktop program.
//
// HintFilter: hints show 100 ms after the pointer stops and stay until it moves on; with the
// ShowHints option off no control shows a tool tip.
//
// EditKeyGuard: keys that are commands elsewhere (Del, F2, Ctrl+arrows ...) belong to an edit box
// while the user types in it; without this a window shortcut would take them first.

#include <QObject>
#include <QProxyStyle>

namespace dexorin::gui {

class HintFilter : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    void setEnabled(bool enabled) { m_enabled = enabled; }
    [[nodiscard]] bool isEnabled() const { return m_enabled; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool m_enabled = true;
};

class EditKeyGuard : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
};

// The style of the program: the platform's, with the hint delays above.
class HintDelayStyle : public QProxyStyle {
    Q_OBJECT
public:
    using QProxyStyle::QProxyStyle;
    int styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                  QStyleHintReturn* returnData) const override;
};

} // namespace dexorin::gui
