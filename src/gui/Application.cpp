/*
 * Starts the desktop program. runProgram answers --help and --version on standard output and
 * returns. Otherwise it sets application-wide state, parses the command line into StartOptions,
 * checks for a running copy and shows the main window until the event loop ends. The screenshot
 * hooks, driven only by environment variables, chain single-shot timers on the window so that each
 * step runs after the previous one.
 */
#include "gui/Application.h"

#include "core/settings/LanguageFile.h"
#include "core/settings/SettingsFile.h"
#include "gui/Logging.h"
#include "gui/QtText.h"
#include "gui/SingleInstance.h"
#include "gui/main/HintFilter.h"
#include "gui/platform/Icons.h"
#include "platform/linux/ProgramPaths.h"

#include <QAction>
#include <QApplication>
#include <QPalette>
#include <QTimer>
#include <QTreeView>
#include <cstdio>

#ifndef DEXORIN_VERSION
#define DEXORIN_VERSION "1.20"
#endif

namespace dexorin::gui {

namespace {
// For the pictures of the documentation: DEXORIN_SCREENSHOT=<file.png> saves a picture of the
// main window once it shows its catalog and ends the program; DEXORIN_SCREENSHOT_NODE=<tree path>
// selects that node first.
void scheduleScreenshot(MainWindow& window)
{
    const QString file = qEnvironmentVariable("DEXORIN_SCREENSHOT");
    if (file.isEmpty()) return;
    // The timers use the window as their context object, so Qt drops their calls if the window is
    // destroyed. runProgram keeps the window alive through exec, which makes the by-reference
    // capture hold.
    QTimer::singleShot(1500, &window, [&window, file] {
        const std::string node = toStd(qEnvironmentVariable("DEXORIN_SCREENSHOT_NODE"));
        if (!node.empty())
            if (TTreeNode* found = FindNodeByPath(node, '\\', window.browse().Tree)) {
                window.selectNode(found);
                window.findChild<QTreeView*>(QStringLiteral("tvFolders"))->expandAll();
            }
        // DEXORIN_SCREENSHOT_DIALOG=<action name> pictures the dialog that action opens instead.
        const QString dialog = qEnvironmentVariable("DEXORIN_SCREENSHOT_DIALOG");
        // A further 500 ms passes after selecting and expanding before grab() takes the picture of
        // the window or the dialog's action is triggered.
        QTimer::singleShot(500, &window, [&window, file, dialog] {
            if (dialog.isEmpty()) {
                window.grab().save(file);
                QApplication::quit();
                return;
            }
            // This timer is set before trigger(), because trigger() may open a modal dialog whose
            // own event loop returns only when the dialog closes. The timer fires inside that
            // loop, pictures the active modal widget and closes it.
            QTimer::singleShot(1000, &window, [file] {
                if (QWidget* shown = QApplication::activeModalWidget()) {
                    shown->grab().save(file);
                    shown->close();
                }
                QApplication::quit();
            });
            if (auto* action = window.findChild<QAction*>(dialog)) action->trigger();
        });
    });
}

// A dark desktop palette, for the pictures of a dark theme (DEXORIN_SCREENSHOT_PALETTE=dark).
QPalette darkPalette()
{
    QPalette p;
    const QColor window(53, 53, 53), base(35, 35, 35), text(230, 230, 230);
    p.setColor(QPalette::Window, window);
    p.setColor(QPalette::WindowText, text);
    p.setColor(QPalette::Base, base);
    p.setColor(QPalette::AlternateBase, QColor(45, 45, 48));
    p.setColor(QPalette::ToolTipBase, window);
    p.setColor(QPalette::ToolTipText, text);
    p.setColor(QPalette::Text, text);
    p.setColor(QPalette::Button, window);
    p.setColor(QPalette::ButtonText, text);
    p.setColor(QPalette::BrightText, Qt::red);
    p.setColor(QPalette::Light, QColor(80, 80, 80));
    p.setColor(QPalette::Midlight, QColor(66, 66, 66));
    p.setColor(QPalette::Mid, QColor(70, 70, 70));
    p.setColor(QPalette::Dark, QColor(25, 25, 25));
    p.setColor(QPalette::Shadow, Qt::black);
    p.setColor(QPalette::Link, QColor(90, 160, 255));
    p.setColor(QPalette::Highlight, QColor(42, 130, 218));
    p.setColor(QPalette::HighlightedText, Qt::black);
    p.setColor(QPalette::PlaceholderText, QColor(140, 140, 140));
    // setColor without a group sets every colour group; only these three text roles then get a
    // separate grey for the Disabled group.
    for (const auto role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
        p.setColor(QPalette::Disabled, role, QColor(127, 127, 127));
    return p;
}
} // namespace

StartOptions parseCommandLine(const QStringList& arguments)
{
    std::vector<std::string> args;
    for (const QString& a : arguments)
        args.push_back(toStd(a));
    StartOptions start;
    start.LanguageFile = LanguageFromCommandLine(args);
    // The first argument is taken as the catalog unless it is "/l" in any case. For example,
    // "a.zkc /l FILE" gives both a catalog and a language file, while "/l FILE" alone gives only
    // the language file.
    if (!args.empty() && !SameTextIgnoringCase(args.front(), "/l")) start.CatalogPath = args.front();
    return start;
}

std::optional<QString> informationRequested(const QStringList& arguments)
{
    const QString first = arguments.value(0);
    if (first == QLatin1String("--version"))
        return QStringLiteral("dexorin %1\n").arg(QStringLiteral(DEXORIN_VERSION));
    if (first != QLatin1String("--help") && first != QLatin1String("-h")) return std::nullopt;
    return QStringLiteral(
        "Usage: dexorin [CATALOG] [/l LANGUAGE-FILE]\n"
        "The Dexorin desktop program: opens CATALOG (.zkc, .zke or .zkp) when one is given.\n"
        "  /l FILE     use this language file for this run\n"
        "  --version   print the version and exit\n"
        "  --help      print this help and exit\n"
        "The command-line tool is dexorin-cli (dexorin-cli --help).\n");
}

int runProgram(QApplication&)
{
    // Checked before anything else is set up, so --help and --version create no window and read no
    // settings.
    if (const auto text = informationRequested(QApplication::arguments().mid(1))) {
        std::fputs(text->toLocal8Bit().constData(), stdout);
        // The exit status is 1 when the text could not be flushed to standard output.
        return std::fflush(stdout) == 0 ? 0 : 1;
    }
    QApplication::setApplicationName(QStringLiteral("Dexorin"));
    forwardCoreLogToCategories();
    QApplication::setWindowIcon(programIcon());
    QApplication::setStyle(new HintDelayStyle);
    if (qEnvironmentVariable("DEXORIN_SCREENSHOT_PALETTE") == QLatin1String("dark"))
        QApplication::setPalette(darkPalette());

    StartOptions start = parseCommandLine(QApplication::arguments().mid(1));
    start.SettingsPath = SettingsFilePath();
    start.ProgramFolder = ProgramDataFolder();

    SingleInstance instance(QApplication::applicationFilePath());
    // OneInstance defaults to false, so without that key several copies can run.
    if (ReadSettingsFile(start.SettingsPath).ReadBool("General", "OneInstance", false) &&
        instance.activateRunningInstance())
        return 0;

    MainWindow window(std::move(start));
    // The instance object lives until exec returns, so later copies can still ask this one to
    // restore and raise its window.
    QObject::connect(&instance, &SingleInstance::activationRequested, &window, &MainWindow::restoreAndRaise);
    window.show();
    scheduleScreenshot(window);
    return QApplication::exec();
}

} // namespace dexorin::gui
