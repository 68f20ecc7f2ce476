#pragma once
// Drives a modal dialog from a test: act runs once the dialog named name is the active modal
// widget, and must close it (OK, Cancel, Export ...), so the exec() that opened it returns.

#include <QApplication>
#include <QDialog>
#include <QPushButton>
#include <QTimer>
#include <functional>

namespace dexorin::gui::test {

inline void WhenShown(const char* name, std::function<void(QDialog*)> act)
{
    auto* poll = new QTimer(qApp);
    poll->setInterval(5);
    QObject::connect(poll, &QTimer::timeout, poll, [poll, name = QString::fromLatin1(name), act] {
        auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        if (!dialog || dialog->objectName() != name) return;
        poll->stop();
        poll->deleteLater();
        act(dialog);
    });
    poll->start();
}

inline void Click(const QDialog* dialog, const char* button)
{
    dialog->findChild<QPushButton*>(QString::fromLatin1(button))->click();
}

} // namespace dexorin::gui::test
