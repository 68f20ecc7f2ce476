#pragma once
// The main window's commands that reach beyond the catalog: Options, Generate Report, the help
// manual, the home page, About and Exit, and the notification-area icon with its menu.

#include "core/settings/Columns.h"
#include "core/settings/ProgramOptions.h"

#include <QObject>

class QAction;
class QSystemTrayIcon;

namespace dexorin::gui {

class Command;
class WindowContext;

class TrayAndShellCommands : public QObject {
    Q_OBJECT
public:
    explicit TrayAndShellCommands(WindowContext& context);

    struct Actions {
        Command *HelpHomePage, *Options, *Exit;
        QAction *Report, *HelpContents, *About; // main-menu entries of their own
    };
    [[nodiscard]] const Actions& actions() const { return m_act; }

    void showOptions();
    void showReport();
    void showAbout();
    // Opens the help manual in the desktop's browser; false when it is not installed.
    bool openHelp();

    // The notification-area icon while SendToTray is set and the desktop has a tray; nullptr
    // otherwise.
    [[nodiscard]] QSystemTrayIcon* trayIcon() const { return m_tray; }
    // Shows or removes the icon as the options say.
    void applyTray();
    // The window was minimised or restored: with the icon shown, a minimised window hides
    // behind it.
    void windowStateChanged();
    // Shows the window normal (not minimised or hidden) and brings it to the front.
    void restoreWindow();

Q_SIGNALS:
    // The Options dialog was confirmed with options.
    void optionsChosen(const TProgramOptions& options);

private:
    void buildTrayMenu();
    [[nodiscard]] TColumnSet reportColumns() const;

    WindowContext& m_ctx;
    Actions m_act{};
    QSystemTrayIcon* m_tray = nullptr;
};

} // namespace dexorin::gui
