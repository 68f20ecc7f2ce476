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
    QTimer::singleShot(1500, &window, [&window, file] {
        const std::string node = toStd(qEnvironmentVariable("DEXORIN_SCREENSHOT_NODE"));
        if (!node.empty())
            if (TTreeNode* found = FindNodeByPath(node, '\\', window.browse().Tree)) {
                window.selectNode(found);
                window.findChild<QTreeView*>(QStringLiteral("tvFolders"))->expandAll();
            }
        // DEXORIN_SCREENSHOT_DIALOG=<action name> pictures the dialog that action opens instead.
        const QString dialog = qEnvironmentVariable("DEXORIN_SCREENSHOT_DIALOG");
        QTimer::singleShot(500, &window, [&window, file, dialog] {
            if (dialog.isEmpty()) {
                window.grab().save(file);
                QApplication::quit();
                return;
            }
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
} // namespace

StartOptions parseCommandLine(const QStringList& arguments)
{
    std::vector<std::string> args;
    for (const QString& a : arguments)
        args.push_back(toStd(a));
    StartOptions start;
    start.LanguageFile = LanguageFromCommandLine(args);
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
    if (const auto text = informationRequested(QApplication::arguments().mid(1))) {
        std::fputs(text->toLocal8Bit().constData(), stdout);
        return std::fflush(stdout) == 0 ? 0 : 1;
    }
    QApplication::setApplicationName(QStringLiteral("Dexorin"));
    forwardCoreLogToCategories();
    QApplication::setWindowIcon(programIcon());
    QApplication::setStyle(new HintDelayStyle);

    StartOptions start = parseCommandLine(QApplication::arguments().mid(1));
    start.SettingsPath = SettingsFilePath();
    start.ProgramFolder = ProgramDataFolder();

    SingleInstance instance(QApplication::applicationFilePath());
    if (ReadSettingsFile(start.SettingsPath).ReadBool("General", "OneInstance", false) &&
        instance.activateRunningInstance())
        return 0;

    MainWindow window(std::move(start));
    QObject::connect(&instance, &SingleInstance::activationRequested, &window, &MainWindow::restoreAndRaise);
    window.show();
    scheduleScreenshot(window);
    return QApplication::exec();
}

} // namespace dexorin::gui
