// The window's ties to the desktop: Generate Report, the tray, About, the help manual, the
// completion sounds and the file association under a temporary data folder.

#include "gui/Prompter.h"
#include "gui/dialogs/AboutDialog.h"
#include "gui/main/TrayAndShellCommands.h"
#include "gui/platform/FileAssociation.h"
#include "gui/platform/Pickers.h"
#include "gui/platform/ProductLinks.h"
#include "gui/platform/Sounds.h"
#include "platform/linux/SystemInfo.h"
#include "tests/core/browse/BrowseFixture.h"
#include "tests/gui/DialogDriver.h"
#include "tests/gui/GuiFixture.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QSystemTrayIcon>

using namespace dexorin;
using namespace dexorin::gui;
using namespace dexorin::gui::test;

namespace {
// Returns an empty string when the file cannot be opened, so a report that was never written fails
// the ASSERT_FALSE(html.isEmpty()) check below.
QString ReadText(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

// Creates the parent folders first, so tests can place a file anywhere inside a temporary data or
// config tree that does not exist yet.
void WriteText(const QString& path, const QString& text)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(text.toUtf8());
}

// Collects every error text instead of showing a message box, and answers No to every yes/no
// question, so the tests run without blocking dialogs and can count the errors shown.
class RecordingPrompter : public Prompter {
public:
    void showError(QWidget*, const QString& text) override { Errors << text; }
    bool askYesNo(QWidget*, const QString&) override { return false; }
    QStringList Errors;
};

// SetUp installs the recording prompter. TearDown puts back the default prompter, sound output,
// file pickers and address opener, so a hook replaced by one test does not carry into the next.
class Shell : public GuiFixture {
protected:
    void SetUp() override { setPrompter(&m_prompter); }
    void TearDown() override
    {
        setPrompter(nullptr);
        setSoundOutput(nullptr);
        pickers() = defaultPickers();
        setAddressOpener({});
    }

    // The browse fixture with a group whose name holds markup, saved and opened.
    std::unique_ptr<MainWindow> ShowCatalog()
    {
        dexorin::test::TBrowseFixture f;
        // The group's name holds tags and an ampersand, so the report tests can check that names
        // reach the HTML as entities and not as markup.
        const PFileObject odd = dexorin::test::Make(f.Root, "<b>Bold</b> & co", okGroup);
        dexorin::test::Make(odd, "x<i>.mp3", okFile, 5);
        const std::string path = Path("fixture.zkc");
        // The count passed is the fixture tree's count plus one for the group added above.
        EXPECT_TRUE(f.Catalog.SaveToFile(path, *f.Root, f.Model.Tree.NodeCount() + 1));
        auto w = Show();
        EXPECT_TRUE(w->openCatalog(path));
        return w;
    }

    RecordingPrompter m_prompter;
};
} // namespace

// "Levels Depth: 1": the root's table and one per container directly in it, names escaped; the
// size box may be empty while the size limit is off.
TEST_F(Shell, ReportAtDepthOneWithAnEmptySizeBox)
{
    const auto w = ShowCatalog();
    // The path has no extension, and the file is later read as output + ".htm", so the export must
    // append the extension itself.
    const QString output = QString::fromStdString(Path("report")); // no extension: ".htm" is added
    // Replacing the save picker keeps the file dialog from opening. It checks the filter that is
    // offered and returns the chosen path.
    pickers().SaveFile = [&](QWidget*, const QString&, const QString& filter) {
        EXPECT_EQ(filter, "HTML Files (*.htm)");
        return output;
    };
    // The report dialog is driven from this callback, which runs when frmReport appears during
    // showReport() below.
    WhenShown("frmReport", [](QDialog* d) {
        // Index 2 of the depth box must read "Levels Depth: 1". If the list is reordered, this
        // assertion fails here instead of in the HTML checks.
        Child<QComboBox>(d, "cbDepth")->setCurrentIndex(2);
        EXPECT_EQ(Child<QComboBox>(d, "cbDepth")->currentText(), "Levels Depth: 1");
        Child<QLineEdit>(d, "edSize")->clear();
        Child<QLineEdit>(d, "edReportTitle")->setText("Disks");
        Click(d, "btnExport");
    });
    w->shellCommands().showReport();
    EXPECT_TRUE(m_prompter.Errors.isEmpty()) << m_prompter.Errors.join("\n").toStdString();
    const QString html = ReadText(output + ".htm");
    ASSERT_FALSE(html.isEmpty());
    // Each entry is the end of a table title link. They cover the root, the two containers
    // directly under it, and the odd group with <, > and & turned into entities.
    for (const char* heading : {"My Catalog</A>", "My Catalog\\Music</A>", "My Catalog\\Win (D:)</A>",
                                "My Catalog\\&lt;b&gt;Bold&lt;/b&gt; &amp; co</A>"})
        EXPECT_TRUE(html.contains(QLatin1String(heading))) << heading;
    // USB lies under Music, two levels below the root, so at depth 1 it gets no table of its own.
    EXPECT_FALSE(html.contains("USB (/media/usb)</A></P>")) << "no table two levels down";
    EXPECT_FALSE(html.contains("<b>Bold")) << "markup from names is escaped";
    EXPECT_TRUE(html.contains("<TITLE>Disks - Dexorin</TITLE>"));
}

// The size box is checked only while its limit is on, and then takes values above 32 bits.
TEST_F(Shell, ReportSizeBoxIsValidatedOnlyWhenItsLimitIsOn)
{
    const auto w = ShowCatalog();
    bool asked = false;
    pickers().SaveFile = [&](QWidget*, const QString&, const QString&) {
        asked = true;
        return QString::fromStdString(Path("big.htm"));
    };
    // The callback captures this so it can read m_prompter.Errors while the dialog is still open.
    WhenShown("frmReport", [this](QDialog* d) {
        Child<QCheckBox>(d, "chbFileSize")->setChecked(true);
        Child<QLineEdit>(d, "edSize")->clear();
        Click(d, "btnExport");
        // With the limit on, an empty box is refused: one error is shown and the dialog stays
        // visible.
        EXPECT_EQ(m_prompter.Errors.size(), 1) << "an empty box with the limit on is refused";
        EXPECT_TRUE(d->isVisible());
        // 5000000000 is above 2^32 = 4294967296, so the box must accept 64-bit sizes.
        Child<QLineEdit>(d, "edSize")->setText("5000000000");
        Click(d, "btnExport");
    });
    w->shellCommands().showReport();
    EXPECT_TRUE(asked);
    // The error count is still one, which shows that the second click exported without complaint.
    EXPECT_EQ(m_prompter.Errors.size(), 1);
    EXPECT_TRUE(QFile::exists(QString::fromStdString(Path("big.htm"))));
}

// A report that cannot be written says why, in the core's words.
TEST_F(Shell, ReportErrorsShowTheReason)
{
    const auto w = ShowCatalog();
    pickers().SaveFile = [&](QWidget*, const QString&, const QString&) {
        // The folder is never created, so the write fails. The check that the error names the
        // folder shows the core's reason reaches the prompter.
        return QString::fromStdString(Path("missing-folder/r.htm"));
    };
    WhenShown("frmReport", [](QDialog* d) { Click(d, "btnExport"); });
    w->shellCommands().showReport();
    ASSERT_EQ(m_prompter.Errors.size(), 1);
    EXPECT_TRUE(m_prompter.Errors[0].contains("missing-folder")) << m_prompter.Errors[0].toStdString();
}

// Without a tray (as offscreen), SendToTray gives no icon and minimising keeps the window.
TEST_F(Shell, WithoutATrayMinimisingDoesNotHide)
{
    // The test covers the no-tray path only.
    if (QSystemTrayIcon::isSystemTrayAvailable()) GTEST_SKIP() << "this desktop has a tray";
    // The setting is written before Show() so the window reads SendToTray when it is created.
    WriteSettings("[General]\nSendToTray=1\n");
    const auto w = Show();
    EXPECT_EQ(w->shellCommands().trayIcon(), nullptr);
    w->showMinimized();
    QTest::qWait(0); // the window would hide in a queued call after the state change
    QApplication::processEvents();
    EXPECT_TRUE(w->isVisible());
}

TEST_F(Shell, AboutShowsTheMachine)
{
    AboutDialog about;
    about.show();
    const QString os = Child<QLabel>(&about, "lbOS")->text();
    EXPECT_EQ(os.toStdString(), OSDescription());
    EXPECT_NE(os, "(none)");
    EXPECT_TRUE(Child<QLabel>(&about, "lbRAM")->text().endsWith(" Kb"));
    // 1024 * 1234567 bytes gives 1,234,567 Kb with thousands grouped, and 1023 bytes gives 0 Kb,
    // so the byte count is divided by 1024 and rounded down.
    EXPECT_EQ(AboutDialog::memoryText(1024ull * 1234567), "1,234,567 Kb");
    EXPECT_EQ(AboutDialog::memoryText(1023), "0 Kb");
    QString opened;
    // The opener records the link instead of launching a mail program.
    setAddressOpener([&](const QString& address) { opened = address; });
    Q_EMIT Child<QLabel>(&about, "lbSupport")->linkActivated("mailto:" + supportAddress());
    EXPECT_EQ(opened, "mailto:" + supportAddress());
}

// F1 opens the manual the build stages beside the program; "Visit Homepage..." the build's
// address, whatever the language file says.
TEST_F(Shell, HelpOpensTheManualAndTheHomePage)
{
    QString opened;
    setAddressOpener([&](const QString& address) { opened = address; });
    const auto w = Show();
    // openHelp() succeeds and passes the opener a file URL that ends at the staged manual's index
    // page.
    ASSERT_TRUE(w->shellCommands().openHelp());
    EXPECT_TRUE(opened.startsWith("file://")) << opened.toStdString();
    EXPECT_TRUE(opened.endsWith("manual/index.html"));

    opened.clear();
    Child<QAction>(w.get(), "mmiHelpContents")->trigger();
    EXPECT_TRUE(opened.endsWith("manual/index.html")) << opened.toStdString();
    Child<QAction>(w.get(), "actHelpHomePage")->trigger();
    // The homepage action opens homePageAddress() itself, whatever text the language file gives.
    EXPECT_EQ(opened, homePageAddress());
}

namespace {
// Records each file passed to play(), so the test sees which sounds were requested without any
// audio output.
class RecordingSounds : public SoundOutput {
public:
    void play(const QString& file) override { Played << file; }
    QStringList Played;
};
} // namespace

TEST_F(Shell, CompletionSoundsPlayOnlyExistingFiles)
{
    RecordingSounds sounds;
    setSoundOutput(&sounds);
    const QString wav = QString::fromStdString(Path("done.wav"));
    // Only the file's existence matters here. The four bytes are not a playable sound.
    WriteText(wav, "RIFF");
    TProgramOptions options;
    options.SetSound("Snd_Scan", wav.toStdString());
    options.SetSound("Snd_Save", Path("missing.wav"));
    // Snd_Scan names an existing file, so it plays. Snd_Save names a missing file and Snd_Open was
    // never set, so both return false, and only one file is recorded.
    EXPECT_TRUE(playCompletionSound(options, "Snd_Scan"));
    EXPECT_FALSE(playCompletionSound(options, "Snd_Save"));
    EXPECT_FALSE(playCompletionSound(options, "Snd_Open"));
    EXPECT_EQ(sounds.Played, QStringList{wav});

    // Opening a catalog plays the "Opening" sound.
    sounds.Played.clear();
    // The sound setting is written before the window is created, so opening the catalog in
    // ShowCatalog() picks it up.
    WriteSettings("[General]\nSnd_Open=" + wav.toStdString() + "\n");
    const auto w = ShowCatalog();
    EXPECT_EQ(sounds.Played, QStringList{wav});
}

// Register and remove under temporary folders: only our two files and our default lines change.
TEST_F(Shell, AssociationTouchesOnlyOurFiles)
{
    // Both folders lie inside the test's temporary directory, so the desktop's real association
    // files are never touched.
    const AssociationFolders folders{m_dir.path() + "/data", m_dir.path() + "/config"};
    const QString foreignEntry = folders.DataHome + "/applications/other.desktop";
    const QString foreignMime = folders.DataHome + "/mime/packages/other.xml";
    // These foreign files and the text/plain default must all survive both registering and
    // removing.
    WriteText(foreignEntry, "[Desktop Entry]\nName=Other\n");
    WriteText(foreignMime, "<mime-info/>\n");
    WriteText(folders.ConfigHome + "/mimeapps.list", "[Default Applications]\ntext/plain=other.desktop;\n");

    // The program path holds a space, so the Exec line has to quote it before the %f file
    // argument.
    ASSERT_TRUE(registerAssociation(folders, "/opt/My Apps/dexorin"));
    const QString entry = ReadText(folders.DataHome + "/applications/" + kAssociationDesktopFile);
    EXPECT_TRUE(entry.contains("Exec=\"/opt/My Apps/dexorin\" %f\n"));
    EXPECT_TRUE(
        entry.contains("MimeType=application/x-dexorin-catalog;application/x-dexorin-encrypted-catalog;"));
    // The MIME package on disk must be exactly mimePackageText().
    EXPECT_EQ(ReadText(folders.DataHome + "/mime/packages/" + kAssociationMimeFile), mimePackageText());

    removeAssociation(folders);
    EXPECT_FALSE(QFile::exists(folders.DataHome + "/applications/" + kAssociationDesktopFile));
    EXPECT_FALSE(QFile::exists(folders.DataHome + "/mime/packages/" + kAssociationMimeFile));
    EXPECT_TRUE(QFile::exists(foreignEntry));
    EXPECT_TRUE(QFile::exists(foreignMime));
    const QString mimeapps = ReadText(folders.ConfigHome + "/mimeapps.list");
    EXPECT_TRUE(mimeapps.contains("text/plain=other.desktop;"));
    // After removal, mimeapps.list keeps the other program's default and no longer names our
    // desktop file.
    EXPECT_FALSE(mimeapps.contains(kAssociationDesktopFile));

    // A file of our name that someone else wrote is neither replaced nor removed.
    const QString theirs = folders.DataHome + "/applications/" + kAssociationDesktopFile;
    // A file with our name but other content. registerAssociation must not overwrite it and
    // removeAssociation must not delete it, so both must tell their own file from another's.
    WriteText(theirs, "[Desktop Entry]\nName=Mine\n");
    registerAssociation(folders, "/usr/bin/dexorin");
    removeAssociation(folders);
    EXPECT_EQ(ReadText(theirs), "[Desktop Entry]\nName=Mine\n");
}

// Checks that adding and removing our defaults in mimeapps.list leaves other programs' entries
// alone.
TEST_F(Shell, MimeAppsListKeepsOtherDefaults)
{
    const QString ours = QString::fromLatin1(kAssociationDesktopFile);
    // Each case pairs a mimeapps.list text with the text expected after our defaults are added; %1
    // is replaced by our desktop file name. An empty file gains a Default Applications section
    // with both types. In the second case the old catalog default is replaced, text/plain is kept
    // and Added Associations is left as it was.
    const struct {
        const char* Before;
        const char* With;
    } cases[] = {
        {"", "[Default Applications]\napplication/x-dexorin-catalog=%1;\n"
             "application/x-dexorin-encrypted-catalog=%1;\n"},
        {"[Default Applications]\ntext/plain=a.desktop;\napplication/x-dexorin-catalog=old.desktop;\n\n"
         "[Added Associations]\napplication/x-dexorin-catalog=%1;old.desktop;\n",
         "[Default Applications]\ntext/plain=a.desktop;\napplication/x-dexorin-catalog=%1;\n"
         "application/x-dexorin-encrypted-catalog=%1;\n\n"
         "[Added Associations]\napplication/x-dexorin-catalog=%1;old.desktop;\n"},
    };
    for (const auto& c : cases) {
        const QString before = QString::fromLatin1(c.Before).replace(QLatin1String("%1"), ours);
        const QString with = withOurDefaults(before);
        EXPECT_EQ(with, QString::fromLatin1(c.With).replace(QLatin1String("%1"), ours));
        const QString without = withoutOurDefaults(with);
        EXPECT_FALSE(without.contains(ours)) << without.toStdString();
        // text/plain survives removal whenever it was there before.
        EXPECT_EQ(withoutOurDefaults(with).contains("text/plain=a.desktop;"), before.contains("text/plain"));
        // old.desktop survives only where Added Associations listed it. The old default line was
        // replaced by ours, and removal does not bring it back.
        EXPECT_EQ(without.contains("old.desktop"), before.contains("Added"));
    }
}

// The MIME package the program writes is the one the installation ships.
TEST_F(Shell, MimePackageMatchesTheInstalledOne)
{
    // Compares against the MIME file shipped in the source tree, so what the program writes and
    // what the installation ships cannot drift apart.
    EXPECT_EQ(ReadText(QStringLiteral(DEXORIN_TEST_DATA_DIR "/../../data/mime/dexorin.xml")),
              mimePackageText());
}
