#include "Application.h"

#include "QtText.h"
#include "SingleInstance.h"
#include "main/HintFilter.h"
#include "platform/Icons.h"
#include "platform/ProgramPaths.h"
#include "settings/LanguageFile.h"
#include "settings/SettingsFile.h"

#include <QApplication>
#include <QTimer>
#include <QTreeView>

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
        QTimer::singleShot(500, &window, [&window, file] {
            window.grab().save(file);
            QApplication::quit();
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

int runProgram(QApplication&)
{
    QApplication::setApplicationName(QStringLiteral("Dexorin"));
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
