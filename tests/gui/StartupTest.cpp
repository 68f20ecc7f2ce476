/*
 * Starts the main window through the GUI fixture and checks what a first start shows and how the
 * command line becomes a language file and a catalog path. It also checks how a second copy,
 * launched as a real child process with its own config folder, hands over to a SingleInstance
 * listener in this process and exits without writing settings. Finally it checks that a language
 * file given for one run translates the window while the saved language setting stays English.
 */
#include "core/catalog/TreeNode.h"
#include "core/settings/SettingsFile.h"
#include "gui/Application.h"
#include "gui/SingleInstance.h"
#include "tests/gui/GuiFixture.h"
#include "tests/gui/Wait.h"

#include <QAction>
#include <QFileInfo>
#include <QLabel>
#include <QMenu>
#include <QProcess>
#include <QSignalSpy>
#include <QTabWidget>
#include <QTreeView>

using namespace dexorin;
using namespace dexorin::gui;
using namespace dexorin::gui::test;

namespace {
class Startup : public GuiFixture {};

// Returns an empty string when the file cannot be opened. Used to compare the settings file's
// bytes before and after the second copy runs.
std::string ReadFile(const std::string& path)
{
    QFile file(QString::fromStdString(path));
    return file.open(QIODevice::ReadOnly) ? file.readAll().toStdString() : std::string();
}
} // namespace

TEST_F(Startup, FirstStartShowsTheEmptyCatalogWithItsRootSelected)
{
    const auto w = Show();
    EXPECT_EQ(ShownTitle(w.get()), "Dexorin 1.20");
    auto* tree = Child<QTreeView>(w.get(), "tvFolders");
    // Focus reaches the tree through events after the window is shown, so the test waits rather
    // than checking at once.
    WAIT_TRUE(tree->hasFocus());
    ASSERT_NE(w->selectedNode(), nullptr);
    EXPECT_EQ(w->selectedNode()->Text, "My Catalog");
    EXPECT_EQ(w->selectedNode(), w->browse().RootNode());
    EXPECT_EQ(Child<QLabel>(w.get(), "lbAddress")->text(), "  My Catalog");
    EXPECT_EQ(w->currentLanguage(), ProgramFolder() + "Languages/DEXOR_ENG.lng");
    // A first start shows every panel.
    for (const char* panel : {"tbMain", "lbAddress", "tcInfo", "sbMain"})
        EXPECT_TRUE(Child<QWidget>(w.get(), panel)->isVisible()) << panel;
}

// Both "/L" and "/l" are accepted, and a lone "/l" yields nothing. The first argument decides
// which option is kept: after a leading catalog a later "/l" is ignored, and after "/l file" a
// following catalog is ignored.
TEST_F(Startup, CommandLine)
{
    const struct {
        QStringList args;
        std::optional<std::string> language;
        std::optional<std::string> catalog;
    } cases[] = {
        {{}, std::nullopt, std::nullopt},
        {{"music.zkc"}, std::nullopt, "music.zkc"},
        {{"/L", "de.lng"}, "de.lng", std::nullopt},
        {{"/l", "de.lng", "music.zkc"}, "de.lng", std::nullopt},
        {{"/l"}, std::nullopt, std::nullopt},
        {{"music.zkc", "/l", "de.lng"}, std::nullopt, "music.zkc"},
    };
    for (const auto& c : cases) {
        const StartOptions start = parseCommandLine(c.args);
        EXPECT_EQ(start.LanguageFile, c.language) << c.args.join(' ').toStdString();
        EXPECT_EQ(start.CatalogPath, c.catalog) << c.args.join(' ').toStdString();
    }
}

// Two processes: this test is the first copy (listening as the program would), the real program
// is the second. It must ask the first to show itself, end, and write nothing.
TEST_F(Startup, SecondCopyRaisesTheFirstAndEnds)
{
    // The canonical path is needed because SingleInstance tells programs apart by path, and the
    // child is started from this same path.
    const QString program = QFileInfo(QStringLiteral(DEXORIN_BIN_DIR "/dexorin")).canonicalFilePath();
    ASSERT_FALSE(program.isEmpty());
    SingleInstance first(program);
    // No listener exists yet, so this copy becomes the first one.
    ASSERT_FALSE(first.activateRunningInstance()) << "no other copy runs yet";
    auto w = Show();
    w->showMinimized();
    QSignalSpy asked(&first, &SingleInstance::activationRequested);
    // The request is connected to restoreAndRaise so the minimised window comes back, which is
    // checked below.
    QObject::connect(&first, &SingleInstance::activationRequested, w.get(), &MainWindow::restoreAndRaise);

    // The child gets its own XDG_CONFIG_HOME. Its settings file is then at a known path, and
    // OneInstance=1 makes it look for the running copy.
    const QString config = m_dir.path() + "/second";
    const std::string settings = config.toStdString() + "/HOLLOWMERE/Dexorin/Dexorin.ini";
    ASSERT_TRUE(
        TIniFile::FromText("[General]\nOneInstance=1\nLastCatalog=nothing.zkc\n").SaveToFile(settings));
    const std::string before = ReadFile(settings);
    QProcess second;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("XDG_CONFIG_HOME", config);
    // The offscreen platform lets the child run without a display.
    env.insert("QT_QPA_PLATFORM", "offscreen");
    second.setProcessEnvironment(env);
    second.start(program, {QStringLiteral("some.zkc")});
    ASSERT_TRUE(second.waitForFinished(20000)) << "the second copy must end by itself";
    EXPECT_EQ(second.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(second.exitCode(), 0);
    // The request arrives as an event, so the test waits while events are processed.
    WAIT_EQ(asked.count(), 1);
    WAIT_TRUE(!w->isMinimized());
    EXPECT_EQ(ReadFile(settings), before) << "the second copy writes no settings";
}

TEST_F(Startup, WithoutOneInstanceEveryCopyStarts)
{
    // Only b, created with a's path, finds a running copy. other uses a different path and finds
    // none.
    SingleInstance a(QStringLiteral("/opt/dexorin/bin/dexorin"));
    SingleInstance other(QStringLiteral("/usr/bin/dexorin"));
    ASSERT_FALSE(a.activateRunningInstance());
    EXPECT_FALSE(other.activateRunningInstance()) << "another program path is another program";
    SingleInstance b(QStringLiteral("/opt/dexorin/bin/dexorin"));
    EXPECT_TRUE(b.activateRunningInstance());
    // The server name differs per user, so copies run by different users do not reach each other.
    EXPECT_NE(SingleInstance::serverName("ann", "/usr/bin/dexorin"),
              SingleInstance::serverName("bob", "/usr/bin/dexorin"));
}

// "/l" applies that file for this run; the configured language stays in the settings.
TEST_F(Startup, LanguageFromTheCommandLineIsForThisRunOnly)
{
    const std::string german = Path("DEXOR_GER.lng");
    ASSERT_TRUE(
        TIniFile::FromText("[Header]\nLanguage=Deutsch\n[Messages]\nSTR_UNABLEOPEN=Kann nicht öffnen\n"
                           "[frmMain]\nactNew=&Neu\nactNew_Hint=Neu|Neuen Katalog anlegen\nmmiFile=&Datei\n"
                           "tcLeft_Tab0=Blättern\n")
            .SaveToFile(german));
    // Start() gives the fixture's default start options, and only the language file is overridden.
    StartOptions start = Start();
    start.LanguageFile = german;
    {
        const auto w = Show(start);
        EXPECT_EQ(w->currentLanguage(), german);
        auto* newAction = Child<QAction>(w.get(), "actNew");
        EXPECT_EQ(newAction->text(), "&Neu");
        // The Hint value "Neu|Neuen Katalog anlegen" is split at '|' into the tooltip and the
        // status tip.
        EXPECT_EQ(newAction->toolTip(), "Neu");
        EXPECT_EQ(newAction->statusTip(), "Neuen Katalog anlegen");
        EXPECT_EQ(Child<QMenu>(w.get(), "mmiFile")->title(), "&Datei");
        // Tab captions are padded with a space on each side.
        EXPECT_EQ(Child<QTabWidget>(w.get(), "tcLeft")->tabText(0), " Blättern ");
        EXPECT_EQ(w->messages().Message("STR_UNABLEOPEN"), "Kann nicht öffnen");
        // Keys the file lacks keep the English texts.
        EXPECT_EQ(Child<QAction>(w.get(), "actOpen")->text(), "&Open...");
        EXPECT_EQ(Child<QTabWidget>(w.get(), "tcLeft")->tabText(1), " Search ");
        EXPECT_EQ(w->messages().Message("STR_NEEDSAVING"),
                  "Current catalog has been modified. Do you want to save changes?");
        // The options still name the English file, so the command-line language is not stored.
        EXPECT_EQ(w->options().Language, "DEXOR_ENG.lng");
        w->close();
    }
    // The settings are read after the window has closed and been destroyed, so the check sees what
    // the run left on disk.
    EXPECT_EQ(ReadSettingsFile(SettingsPath()).ReadString("Language", "Path", ""), "DEXOR_ENG.lng");
}
