// The notification-area icon: while SendToTray is set and the desktop has a tray, minimising
// hides the window behind the icon; a double-click or "Restore" brings it back, "Exit" closes the
// window as File > Exit does. Without a tray the window minimises as any other.

#include "gui/LanguageApplier.h"
#include "gui/Prompter.h"
#include "gui/main/MainWindow.h"
#include "gui/platform/Icons.h"

#include <QCoreApplication>
#include <QEvent>
#include <QMenu>
#include <QSystemTrayIcon>
#include <QTimer>
#include <QWindowStateChangeEvent>

namespace dexorin::gui {

// The icon's menu belongs to the window from the start, so the language files reach its entries
// whether or not the desktop has a tray.
void MainWindow::buildTrayMenu()
{
    auto* menu = new QMenu(this);
    menu->setObjectName(QStringLiteral("pmTray"));
    QAction* restore = menu->addAction(QStringLiteral("Restore"));
    restore->setObjectName(QStringLiteral("pmiTrayRestore"));
    menu->addSeparator();
    QAction* exit = menu->addAction(QStringLiteral("Exit"));
    exit->setObjectName(QStringLiteral("pmiTrayExit"));
    connect(restore, &QAction::triggered, this, [this] {
        if (m_tray) m_tray->hide();
        restoreAndRaise();
    });
    // A hidden window that closes is not the last visible one: the program ends explicitly.
    connect(exit, &QAction::triggered, this, [this] {
        if (close()) QCoreApplication::quit();
    });
}

void MainWindow::applyTray()
{
    const bool wanted = m_options.SendToTray && QSystemTrayIcon::isSystemTrayAvailable();
    if (!wanted) {
        delete m_tray;
        m_tray = nullptr;
        return;
    }
    if (m_tray) return;
    m_tray = new QSystemTrayIcon(programIcon(), this);
    m_tray->setObjectName(QStringLiteral("tiTray"));
    m_tray->setToolTip(QStringLiteral("Dexorin 1.0"));
    connect(m_tray, &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason reason) {
        if (reason != QSystemTrayIcon::DoubleClick) return;
        m_tray->hide();
        restoreAndRaise();
    });
    m_tray->setContextMenu(findChild<QMenu*>(QStringLiteral("pmTray"), Qt::FindDirectChildrenOnly));
}

void MainWindow::changeEvent(QEvent* event)
{
    QMainWindow::changeEvent(event);
    if (event->type() != QEvent::WindowStateChange || !m_tray || !isMinimized()) return;
    // Hiding inside the state change confuses some window managers: hide once it is done.
    QTimer::singleShot(0, this, [this] {
        if (!m_tray || !isMinimized()) return;
        m_tray->show();
        hide();
    });
}

} // namespace dexorin::gui
