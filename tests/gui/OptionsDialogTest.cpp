// The Options dialog opened from the main window: what Cancel keeps, what OK stores and applies,
// the enabled states of its dependent controls and the file association box.

#include "core/settings/LanguageFile.h"
#include "core/settings/SettingsFile.h"
#include "gui/LanguageApplier.h"
#include "gui/dialogs/DialogSetup.h"
#include "gui/main/TrayAndShellCommands.h"
#include "gui/platform/FileAssociation.h"
#include "gui/platform/Pickers.h"
#include "gui/search/SearchPage.h"
#include "tests/core/browse/BrowseFixture.h"
#include "tests/gui/DialogDriver.h"
#include "tests/gui/GuiFixture.h"
#include "tests/gui/LanguageSection.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRegularExpression>
#include <QSpinBox>
#include <QStackedWidget>
#include <QStatusBar>
#include <QToolBar>
#include <QTreeView>
#include <QTreeWidget>
#include <functional>

using namespace dexorin;
using namespace dexorin::gui;
using namespace dexorin::gui::test;

namespace {
// Reads the whole file, or returns an empty array when it cannot be opened, so a missing file
// compares equal to an empty one; the Cancel test uses it to compare the settings file byte for
// byte.
QByteArray ReadBytes(const std::string& path)
{
    QFile file(QString::fromStdString(path));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Shorthand for Child looked up inside a dialog, so the many lookups below stay short; what
// happens on a missing name is Child's own behaviour.
template <typename T>
T* In(const QDialog* dialog, const char* name)
{
    return Child<T>(dialog, name);
}

// Points the XDG data, config and system data folders into the test's own temporary folder for
// each test and puts them back afterwards, so association files are written and looked up only
// there; it also resets the font and colour pickers that tests replace with stubs.
class OptionsDialogTest : public GuiFixture {
protected:
    void SetUp() override
    {
        // The association box must never reach the user's own desktop.
        m_saved = {qgetenv("XDG_DATA_HOME"), qgetenv("XDG_CONFIG_HOME")};
        // Kept apart from m_saved because TearDown has to tell an unset XDG_DATA_DIRS from an
        // empty one: qgetenv returns a null array only when the variable is unset.
        m_savedDataDirs = qgetenv("XDG_DATA_DIRS");
        qputenv("XDG_DATA_HOME", QFile::encodeName(m_dir.path() + "/data"));
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(m_dir.path() + "/config"));
        // Nor see a package installed on this machine.
        qputenv("XDG_DATA_DIRS", QFile::encodeName(m_dir.path() + "/system"));
        // Drops stub pickers left by an earlier test, so a font or colour button opens the default
        // picker unless this test installs its own stub.
        pickers() = defaultPickers();
    }
    void TearDown() override
    {
        qputenv("XDG_DATA_HOME", m_saved.first);
        qputenv("XDG_CONFIG_HOME", m_saved.second);
        // A null value means the variable was not set before SetUp, so it is removed again rather
        // than set to an empty string.
        if (m_savedDataDirs.isNull())
            qunsetenv("XDG_DATA_DIRS");
        else
            qputenv("XDG_DATA_DIRS", m_savedDataDirs);
        // Leaves default pickers behind, so the stubs installed here do not reach any later test.
        pickers() = defaultPickers();
    }

    // Opens Options on w, lets act change it, then presses button.
    static void RunOptions(MainWindow& w, const std::function<void(QDialog*)>& act, const char* button)
    {
        // The handler is registered before showOptions, so it is in place when the Options dialog
        // appears; act makes its changes first, and the named button then decides whether they are
        // kept.
        WhenShown("frmOptions", [&](QDialog* d) {
            act(d);
            Click(d, button);
        });
        w.shellCommands().showOptions();
    }

    // First holds XDG_DATA_HOME and second holds XDG_CONFIG_HOME, as read in SetUp.
    std::pair<QByteArray, QByteArray> m_saved;
    QByteArray m_savedDataDirs;
};

// A settings file with values away from every default and lines the program never writes.
const char kSettings[] =
    "; edited by hand\n"
    "[General]\nSendToTray=0\nOneInstance=1\nShowHints=0\nSelectNameOnly=1\nAssociate=1\n"
    "Snd_Scan=/sounds/scan.wav\nExplorerPath=/usr/bin/thunar\nUnknownKey=kept\n"
    "[Interface]\nSaveLayout=0\nToolbar=0\n"
    "[Catalogs]\nAutoOpenLastCat=0\nDefaultPath=/catalogs\nCreateBackup=1\n"
    "[Colors]\nEnable=1\nFolder=255\n"
    "[FileList]\nFormatSize=1\nSizeFormat=2\nDBClickAction=1\nDrawGrid=0\nStripeColor=16711680\n"
    "[SearchList]\nBoldName=1\nDBClickAction=1\nBackGround=1\nBackGroundColor=12345678\n"
    "[Scan]\nOnlyFolders=1\nIgnoreZeroFiles=1\n"
    "[Archives]\nBrowseInside=1\nRar=0\nIso=0\nCompressedTarLimit=77\n"
    "[Descriptions]\nActive=1\nVideo=0\n"
    "[Plugins]\nActive=1\nArchive=0\nDescription=1\nzip.wcx=0\naudio.wdx=1\n";

// Cancel after changing controls, a font and a colour: nothing of the program changes, and the
// settings file keeps every byte.
TEST_F(OptionsDialogTest, CancelKeepsTheSettingsFileAndTheWindow)
{
    WriteSettings(kSettings);
    // Taken after writing and before the window opens, so the comparison at the end also shows
    // that opening the window rewrote nothing.
    const QByteArray before = ReadBytes(SettingsPath());
    const auto w = Show();
    // The tree's font and the window's options are captured now, so they can be compared once the
    // dialog has been cancelled.
    const QFont treeFont = Child<QTreeView>(w.get(), "tvFolders")->font();
    const TProgramOptions options = w->options();
    // With these stubs the font and colour buttons get Serif 23 and red at once, and no picker
    // window opens.
    pickers().Font = [](QWidget*, const QFont&) { return std::optional<QFont>(QFont("Serif", 23)); };
    pickers().Color = [](QWidget*, const QColor&) { return std::optional<QColor>(Qt::red); };
    RunOptions(
        *w,
        [](QDialog* d) {
            In<QCheckBox>(d, "chbToolsPanel")->setChecked(true);
            In<QCheckBox>(d, "chbAssociate")->setChecked(false);
            In<QPushButton>(d, "btnTreeFont")->click();
            // Inside the dialog the label already shows the picked font, so the change was made
            // and only Cancel throws it away.
            EXPECT_EQ(In<QLabel>(d, "lbTreeFont")->text(), "Serif, 23, 0");
            // A row has to be current before Change colour has a colour to replace.
            In<QListWidget>(d, "lbColors")->setCurrentRow(0);
            In<QPushButton>(d, "btnChangeColor")->click();
            In<QLineEdit>(d, "edSound")->setText("/other.wav");
        },
        "bbCancel");
    EXPECT_EQ(ReadBytes(SettingsPath()), before);
    EXPECT_EQ(Child<QTreeView>(w.get(), "tvFolders")->font(), treeFont);
    EXPECT_EQ(w->options().TreeFont, options.TreeFont);
    EXPECT_EQ(w->options().Colors, options.Colors);
    // Registering writes under data/applications in the redirected data folder, so a missing
    // folder shows that unticking the box did nothing once Cancel was pressed.
    EXPECT_FALSE(QDir(m_dir.path() + "/data/applications").exists()) << "the association was not touched";
}

// OK without a change stores exactly what was read; every control then round-trips its value
// through the settings file when it is changed.
TEST_F(OptionsDialogTest, EveryControlRoundTripsItsValue)
{
    WriteSettings(kSettings);
    auto w = Show();
    const TProgramOptions read = w->options();
    // OK with no change must write back exactly what was loaded.
    RunOptions(
        *w, [](QDialog*) {}, "bbOk");
    // A key the program does not know survives the save, so saving rewrites known values without
    // dropping other lines.
    EXPECT_EQ(ReadSettingsFile(SettingsPath()).ReadString("General", "UnknownKey", ""), "kept");
    // Each call reads the settings file again from disk, so what is compared is what OK stored,
    // not the window's copy.
    const auto reload = [&] {
        return LoadProgramOptions(ReadSettingsFile(SettingsPath()), ProgramFolder() + "Languages/");
    };
    {
        TProgramOptions stored = reload();
        EXPECT_EQ(stored.Sounds, read.Sounds);
        EXPECT_EQ(stored.FileList, read.FileList);
        EXPECT_EQ(stored.SearchList, read.SearchList);
        EXPECT_EQ(stored.Colors, read.Colors);
        EXPECT_EQ(stored.TreeFont, read.TreeFont);
        EXPECT_EQ(stored.PackerPlugins, read.PackerPlugins);
        // This is the CompressedTarLimit=77 from kSettings.
        EXPECT_EQ(stored.CompressedTarLimitMiB, 77u);
        // Rar is read through the options' TScanFlags part.
        EXPECT_EQ(static_cast<TScanFlags&>(stored).Rar, read.Rar);
    }

    using Flag = std::function<bool&(TProgramOptions&)>;
    // Each check box is paired with an accessor that returns a reference, so the same lambda can
    // flip the expected value and read the stored one.
    const std::vector<std::pair<const char*, Flag>> boxes{
        {"chbMinimizeToTray", [](TProgramOptions& o) -> bool& { return o.SendToTray; }},
        {"chbAllowOneInstance", [](TProgramOptions& o) -> bool& { return o.OneInstance; }},
        {"chbShowHint", [](TProgramOptions& o) -> bool& { return o.ShowHints; }},
        {"chbGeneralSelectNameOnly", [](TProgramOptions& o) -> bool& { return o.SelectNameOnly; }},
        {"chbSavePosition", [](TProgramOptions& o) -> bool& { return o.SaveLayout; }},
        {"chbToolsPanel", [](TProgramOptions& o) -> bool& { return o.Toolbar; }},
        {"chbAddressPanel", [](TProgramOptions& o) -> bool& { return o.AddressLabel; }},
        {"chbInfoPanel", [](TProgramOptions& o) -> bool& { return o.InfoPanel; }},
        {"chbStatusPanel", [](TProgramOptions& o) -> bool& { return o.StatusBar; }},
        {"chbLoadAtStartup", [](TProgramOptions& o) -> bool& { return o.AutoOpenLastCat; }},
        {"chbCatalogsShowRecent", [](TProgramOptions& o) -> bool& { return o.ShowRecent; }},
        {"chbCatalogsCreateBackup", [](TProgramOptions& o) -> bool& { return o.CreateBackup; }},
        {"chbColorEnable", [](TProgramOptions& o) -> bool& { return o.Colors.Enable; }},
        {"chbShowIcons", [](TProgramOptions& o) -> bool& { return o.FileList.ShowIcons; }},
        {"chbFileListBoldName", [](TProgramOptions& o) -> bool& { return o.FileList.BoldName; }},
        {"chbFilesListFormatSize", [](TProgramOptions& o) -> bool& { return o.FileList.FormatSize; }},
        {"chbFilesListDrawStripes", [](TProgramOptions& o) -> bool& { return o.FileList.DrawStripes; }},
        {"chbFilesListBackground", [](TProgramOptions& o) -> bool& { return o.FileList.BackGround; }},
        {"chbFileListGridColor", [](TProgramOptions& o) -> bool& { return o.FileList.DrawGrid; }},
        {"chbSearchListShowIcons", [](TProgramOptions& o) -> bool& { return o.SearchList.ShowIcons; }},
        {"chbSearchListBoldName", [](TProgramOptions& o) -> bool& { return o.SearchList.BoldName; }},
        {"chbSearchListFormatSize", [](TProgramOptions& o) -> bool& { return o.SearchList.FormatSize; }},
        {"chbSearchListDrawStripes", [](TProgramOptions& o) -> bool& { return o.SearchList.DrawStripes; }},
        {"chbSearchListBackground", [](TProgramOptions& o) -> bool& { return o.SearchList.BackGround; }},
        {"chbSearchListGridColor", [](TProgramOptions& o) -> bool& { return o.SearchList.DrawGrid; }},
        {"chbScanSubfolders", [](TProgramOptions& o) -> bool& { return o.Recurse; }},
        {"chbScanOnlyFolders", [](TProgramOptions& o) -> bool& { return o.OnlyFolders; }},
        {"chbShowPropertiesAfterScan", [](TProgramOptions& o) -> bool& { return o.ShowProperties; }},
        {"chbKeepCommentsSync", [](TProgramOptions& o) -> bool& { return o.KeepCommentsOnSync; }},
        {"chbRedisplayAddDlg", [](TProgramOptions& o) -> bool& { return o.BatchAddition; }},
        {"chbEjectMedia", [](TProgramOptions& o) -> bool& { return o.EjectMedia; }},
        {"chbIgnoreHiddenFiles", [](TProgramOptions& o) -> bool& { return o.IgnoreHiddenFiles; }},
        {"chbIgnoreHiddenFolders", [](TProgramOptions& o) -> bool& { return o.IgnoreHiddenFolders; }},
        {"chbIgnoreEmptyFolders", [](TProgramOptions& o) -> bool& { return o.IgnoreEmptyFolders; }},
        {"chbIgnoreZeroFiles", [](TProgramOptions& o) -> bool& { return o.IgnoreZeroFiles; }},
        {"chbBrowseInsideArchives", [](TProgramOptions& o) -> bool& { return o.BrowseInside; }},
        {"chbScanSFX", [](TProgramOptions& o) -> bool& { return o.IncludeSfx; }},
        {"chbExtractDescriptions", [](TProgramOptions& o) -> bool& { return o.DescActive; }},
        {"chbUsePlugins", [](TProgramOptions& o) -> bool& { return o.PluginsActive; }},
        {"chbPluginsEnableArchive", [](TProgramOptions& o) -> bool& { return o.PluginsArchive; }},
        {"chbPluginsEnableDescr", [](TProgramOptions& o) -> bool& { return o.PluginsDescription; }},
    };
    // List rows are named by position, so the row order of lbArchives and lbDescriptions has to
    // stay as listed here for the pairs to match.
    const std::vector<std::pair<std::pair<const char*, int>, Flag>> items{
        {{"lbArchives", 0}, [](TProgramOptions& o) -> bool& { return o.Zip; }},
        {{"lbArchives", 1}, [](TProgramOptions& o) -> bool& { return o.Rar; }},
        {{"lbArchives", 2}, [](TProgramOptions& o) -> bool& { return o.Cab; }},
        {{"lbArchives", 3}, [](TProgramOptions& o) -> bool& { return o.Ace; }},
        {{"lbArchives", 4}, [](TProgramOptions& o) -> bool& { return o.Tar; }},
        {{"lbArchives", 5}, [](TProgramOptions& o) -> bool& { return o.SevenZip; }},
        {{"lbArchives", 6}, [](TProgramOptions& o) -> bool& { return o.Iso; }},
        {{"lbArchives", 7}, [](TProgramOptions& o) -> bool& { return o.CompressedTar; }},
        {{"lbArchives", 8}, [](TProgramOptions& o) -> bool& { return o.Cpio; }},
        {{"lbDescriptions", 0}, [](TProgramOptions& o) -> bool& { return o.ReadMe; }},
        {{"lbDescriptions", 1}, [](TProgramOptions& o) -> bool& { return o.Links; }},
        {{"lbDescriptions", 2}, [](TProgramOptions& o) -> bool& { return o.Audio; }},
        {{"lbDescriptions", 3}, [](TProgramOptions& o) -> bool& { return o.Video; }},
        {{"lbDescriptions", 4}, [](TProgramOptions& o) -> bool& { return o.Images; }},
        {{"lbDescriptions", 5}, [](TProgramOptions& o) -> bool& { return o.Executables; }},
        {{"lbDescriptions", 6}, [](TProgramOptions& o) -> bool& { return o.IdDiz; }},
    };

    // Everything flipped, texts and choices changed, sounds typed for two operations.
    TProgramOptions expected = reload();
    // Expected starts from the file as OK stored it, and each value is flipped exactly as the
    // dialog's control will be toggled.
    for (const auto& [name, flag] : boxes)
        flag(expected) = !flag(expected);
    for (const auto& [item, flag] : items)
        flag(expected) = !flag(expected);
    expected.ExplorerPath = "/opt/files/bin/fm";
    expected.DefaultPath = "/srv/catalogs";
    expected.FileList.SizeFormat = 0;
    expected.FileList.DBClickAction = 2;
    // Colours are stored as 0x00BBGGRR, so pure red (R=255, G=0, B=0) is 0x0000FF.
    expected.FileList.GridColor = 0x0000FF; // "Red"
    expected.SearchList.DBClickAction = 0;
    expected.CompressedTarLimitMiB = 5;
    // The sound edit belongs to the operation chosen in cbOperation: the first text goes to
    // Snd_Scan, the operation shown when the dialog opens, and the second goes to Snd_Save at
    // index 3.
    expected.SetSound("Snd_Scan", "/s/scan.wav");
    expected.SetSound("Snd_Save", "/s/save.wav");
    // zip.wcx was stored as 0 and is the first row of lbWcx, which the dialog ticks; audio.wdx is
    // a description plug-in and is not among the packer plug-ins.
    expected.PackerPlugins = {{"zip.wcx", true}};
    RunOptions(
        *w,
        [&](QDialog* d) {
            for (const auto& [name, flag] : boxes) {
                auto* box = In<QCheckBox>(d, name);
                // Each box is toggled from whatever state it loaded with, so the test does not
                // depend on any default.
                box->setChecked(!box->isChecked());
            }
            for (const auto& [item, flag] : items) {
                QListWidgetItem* row = In<QListWidget>(d, item.first)->item(item.second);
                row->setCheckState(row->checkState() == Qt::Checked ? Qt::Unchecked : Qt::Checked);
            }
            In<QLineEdit>(d, "edExplorer")->setText("/opt/files/bin/fm");
            In<QLineEdit>(d, "edCatalogsDefaultPath")->setText("/srv/catalogs");
            In<QComboBox>(d, "cbFilesListSizeFormat")->setCurrentIndex(0);
            In<QComboBox>(d, "cbFilesListDbClickAction")->setCurrentIndex(2);
            auto* grid = In<QComboBox>(d, "cbFileListGridColor");
            // The colour is chosen by its caption rather than by its position in the combo box.
            grid->setCurrentIndex(grid->findText("Red"));
            In<QComboBox>(d, "cbSearchListDbClickAction")->setCurrentIndex(0);
            Child<QSpinBox>(d, "seCompressedTarLimit")->setValue(5);
            In<QLineEdit>(d, "edSound")->setText("/s/scan.wav");
            // Changing the operation has to keep the text typed for Snd_Scan before the edit shows
            // Snd_Save's sound.
            In<QComboBox>(d, "cbOperation")->setCurrentIndex(3);
            In<QLineEdit>(d, "edSound")->setText("/s/save.wav");
            In<QListWidget>(d, "lbWcx")->item(0)->setCheckState(Qt::Checked);
        },
        "bbOk");
    const TProgramOptions stored = reload();
    for (const auto& [name, flag] : boxes) {
        // A copy is needed because the accessors take a non-const reference and stored is const.
        TProgramOptions copy = stored;
        EXPECT_EQ(flag(copy), flag(expected)) << name;
    }
    for (const auto& [item, flag] : items) {
        TProgramOptions copy = stored;
        EXPECT_EQ(flag(copy), flag(expected)) << item.first << " " << item.second;
    }
    EXPECT_EQ(stored.ExplorerPath, expected.ExplorerPath);
    EXPECT_EQ(stored.DefaultPath, expected.DefaultPath);
    EXPECT_EQ(stored.FileList.SizeFormat, 0);
    EXPECT_EQ(stored.FileList.DBClickAction, 2);
    EXPECT_EQ(stored.FileList.GridColor, expected.FileList.GridColor);
    // 12345678 is not one of the combo box's named colours; it survives OK even though its box was
    // flipped and the combo box was never touched.
    EXPECT_EQ(stored.SearchList.BackGroundColor, 12345678) << "a custom colour stays";
    EXPECT_EQ(stored.SearchList.DBClickAction, 0);
    EXPECT_EQ(stored.CompressedTarLimitMiB, 5u);
    EXPECT_EQ(stored.Sound("Snd_Scan"), "/s/scan.wav");
    EXPECT_EQ(stored.Sound("Snd_Save"), "/s/save.wav");
    EXPECT_EQ(stored.PackerPlugins, expected.PackerPlugins);
    // Applied to the window at once.
    EXPECT_EQ(w->options().Toolbar, expected.Toolbar);

    // Reopened, the dialog shows what was stored ("Show properties dialog" for the contents).
    RunOptions(
        *w,
        [](QDialog* d) {
            // Index 2, stored above, shows as this caption; the sound edit again shows the
            // operation that is current when the dialog opens, Snd_Scan.
            EXPECT_EQ(In<QComboBox>(d, "cbFilesListDbClickAction")->currentText(), "Show properties dialog");
            EXPECT_EQ(In<QLineEdit>(d, "edSound")->text(), "/s/scan.wav");
        },
        "bbCancel");
}

// Which controls a box enables, with the mend that a plug-in list also needs the plug-ins box.
TEST_F(OptionsDialogTest, DependentControlsFollowTheirBoxes)
{
    // Archive=1 and Description=0 decide the starting states checked next, and the two .wdx keys
    // give lbWdx two rows, one stored on and one stored off.
    WriteSettings("[Plugins]\nActive=1\nArchive=1\nDescription=0\na.wdx=1\nb.wdx=0\n");
    const auto w = Show();
    RunOptions(
        *w,
        [](QDialog* d) {
            auto* lbWcx = In<QListWidget>(d, "lbWcx");
            auto* lbWdx = In<QListWidget>(d, "lbWdx");
            EXPECT_TRUE(lbWcx->isEnabled());
            EXPECT_FALSE(lbWdx->isEnabled());
            // With plug-ins off, every plug-in control is disabled whatever its own box says.
            In<QCheckBox>(d, "chbUsePlugins")->setChecked(false);
            for (const char* name : {"lbWcx", "lbWdx", "chbPluginsEnableArchive", "chbPluginsEnableDescr",
                                     "btnPluginsArcSelectAll", "btnPluginsDescrDeselectAll"})
                EXPECT_FALSE(In<QWidget>(d, name)->isEnabled()) << name;
            // The description box alone is not enough; the list is enabled only when both boxes
            // are ticked.
            In<QCheckBox>(d, "chbPluginsEnableDescr")->setChecked(true);
            EXPECT_FALSE(lbWdx->isEnabled()) << "own box on, plug-ins off";
            In<QCheckBox>(d, "chbUsePlugins")->setChecked(true);
            EXPECT_TRUE(lbWdx->isEnabled());

            // Select all ticks every row, including the one stored off, and Deselect all clears
            // every row, including the one stored on.
            In<QPushButton>(d, "btnPluginsDescrSelectAll")->click();
            EXPECT_EQ(lbWdx->item(1)->checkState(), Qt::Checked);
            In<QPushButton>(d, "btnPluginsDescrDeselectAll")->click();
            EXPECT_EQ(lbWdx->item(0)->checkState(), Qt::Unchecked);

            const std::pair<const char*, const char*> rules[] = {
                {"chbFilesListFormatSize", "cbFilesListSizeFormat"},
                {"chbSearchListBackground", "cbSearchListBackground"},
                {"chbColorEnable", "btnChangeColor"},
                {"chbBrowseInsideArchives", "lbArchives"},
                {"chbExtractDescriptions", "btnDeSelAllDesc"},
            };
            // Each box is set on and then off, and its dependent control must follow both times;
            // every box in the table ends unticked.
            for (const auto& [box, dependant] : rules)
                for (const bool on : {true, false}) {
                    In<QCheckBox>(d, box)->setChecked(on);
                    EXPECT_EQ(In<QWidget>(d, dependant)->isEnabled(), on) << box;
                }

            // The tree: fourteen pages, headed by the chosen node; "Configure" jumps to its page.
            auto* pages = In<QStackedWidget>(d, "nbPages");
            // Page 0 is the General page; the caption wraps the node's name as .::name::.
            EXPECT_EQ(pages->count(), 14);
            EXPECT_EQ(pages->currentIndex(), 0);
            EXPECT_EQ(In<QLabel>(d, "lbCaption")->text(), ".::General::.");
            // Configure for the description plug-ins jumps to page 13, the last of the fourteen
            // pages, and the caption changes with it.
            In<QPushButton>(d, "btnPluginsWdxConfig")->click();
            EXPECT_EQ(pages->currentIndex(), 13);
            EXPECT_EQ(In<QLabel>(d, "lbCaption")->text(), ".::Description (.WDX)::.");
        },
        "bbCancel");
}

// The box registers and removes the association only when it changed.
TEST_F(OptionsDialogTest, AssociationFollowsTheBoxOnlyWhenItChanged)
{
    const QString data = m_dir.path() + "/data";
    // Associate=0 together with an untouched box means the first OK must register nothing.
    WriteSettings("[General]\nAssociate=0\n");
    const auto w = Show();
    RunOptions(
        *w, [](QDialog*) {}, "bbOk");
    EXPECT_FALSE(QDir(data + "/applications").exists());
    // Ticking the box and pressing OK writes both the desktop entry and the MIME package into the
    // redirected data folder.
    RunOptions(
        *w, [](QDialog* d) { In<QCheckBox>(d, "chbAssociate")->setChecked(true); }, "bbOk");
    const QString entry = data + "/applications/" + kAssociationDesktopFile;
    ASSERT_TRUE(QFile::exists(entry));
    EXPECT_TRUE(QFile::exists(data + "/mime/packages/" + kAssociationMimeFile));
    // Unticking and pressing OK removes the desktop entry again.
    RunOptions(
        *w, [](QDialog* d) { In<QCheckBox>(d, "chbAssociate")->setChecked(false); }, "bbOk");
    EXPECT_FALSE(QFile::exists(entry));
}

// The box shows whether catalogs really open with Dexorin, whatever the settings file says.
TEST_F(OptionsDialogTest, AssociationBoxShowsWhatIsInPlace)
{
    // Writes a file under the test folder, creating its parent folders; a failing ASSERT here only
    // leaves the lambda, and the test goes on.
    const auto write = [this](const QString& path, const QByteArray& text) {
        const QString full = m_dir.path() + "/" + path;
        ASSERT_TRUE(QDir().mkpath(QFileInfo(full).absolutePath()));
        QFile file(full);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(text);
    };
    // The file claims an association, but the box must show what the XDG folders really hold.
    WriteSettings("[General]\nAssociate=1\n"); // as a first start leaves it
    const auto w = Show();
    // Opens Options, reads the box and cancels, so reading the box never writes anything.
    const auto ticked = [&] {
        bool shown = false;
        RunOptions(
            *w, [&](QDialog* d) { shown = In<QCheckBox>(d, "chbAssociate")->isChecked(); }, "bbCancel");
        return shown;
    };
    EXPECT_FALSE(ticked()) << "nothing is registered";

    // These files go to the system folder that SetUp made XDG_DATA_DIRS, so they act as a package
    // installed for all users.
    write("system/mime/packages/dexorin.xml", "<mime-info/>\n");
    write(
        "system/applications/dexorin.desktop",
        "[Desktop Entry]\nMimeType=application/x-dexorin-catalog;application/x-dexorin-encrypted-catalog;\n");
    EXPECT_TRUE(ticked()) << "the installed package";

    // A user mimeapps.list that makes another desktop file the default for catalogs unticks the
    // box, even though the package is still installed.
    write("config/mimeapps.list", "[Default Applications]\napplication/x-dexorin-catalog=other.desktop;\n");
    EXPECT_FALSE(ticked()) << "another program is the default";

    // Ticking and pressing OK makes Dexorin the handler again, over the other program set as
    // default.
    RunOptions(
        *w, [](QDialog* d) { In<QCheckBox>(d, "chbAssociate")->setChecked(true); }, "bbOk");
    EXPECT_TRUE(ticked()) << "ticking registers";
}

// The English file names only controls the dialogs have (each once), and applying it to a dialog
// already in English changes no text.
TEST_F(OptionsDialogTest, EnglishLanguageSectionsMatchTheDialogs)
{
    const TLanguageFile english = EnglishLanguage();
    const auto w = Show();
    const auto check = [&](QDialog* d) { ExpectLanguageSectionMatches(d, english); };
    // The Report dialog is checked the same way; its handler is registered before showReport so it
    // is in place when the dialog appears.
    RunOptions(*w, check, "bbCancel");
    WhenShown("frmReport", [&](QDialog* d) {
        check(d);
        Click(d, "btnClose");
    });
    w->shellCommands().showReport();
}

// OK gives the window the fonts and colours chosen in the dialog.
TEST_F(OptionsDialogTest, OkAppliesChosenFontsAndColours)
{
    const auto w = Show();
    pickers().Font = [](QWidget*, const QFont&) { return std::optional<QFont>(QFont("Serif", 23)); };
    // Pure blue, which the options store as 0xFF0000 in the 0x00BBGGRR order.
    pickers().Color = [](QWidget*, const QColor&) { return std::optional<QColor>(QColor(0, 0, 255)); };
    RunOptions(
        *w,
        [](QDialog* d) {
            In<QPushButton>(d, "btnTreeFont")->click();
            In<QCheckBox>(d, "chbColorEnable")->setChecked(true);
            // Row 3 of lbColors is the one that sets Colors.Folder, as the last check shows.
            In<QListWidget>(d, "lbColors")->setCurrentRow(3);
            In<QPushButton>(d, "btnChangeColor")->click();
        },
        "bbOk");
    EXPECT_EQ(w->options().TreeFont.Name, "Serif");
    EXPECT_EQ(w->options().TreeFont.Size, 23);
    EXPECT_EQ(Child<QTreeView>(w.get(), "tvFolders")->font().pointSize(), 23);
    EXPECT_TRUE(w->options().Colors.Enable);
    EXPECT_EQ(w->options().Colors.Folder, 0xFF0000) << "blue as 0x00BBGGRR";
}

// OK reaches everything already open: both lists take their fonts, the results list its background, the
// panels follow their boxes, the search keeps its set-up, and dialogs opened afterwards take the
// dialogs' font.
TEST_F(OptionsDialogTest, OkAppliesTheLookToTheListsPanelsAndLaterDialogs)
{
    // The results list starts without a background colour, so the Red set in the dialog below is
    // the only source of the colour checked later.
    WriteSettings("[SearchList]\nBackGround=0\n");
    dexorin::test::TBrowseFixture f;
    dexorin::test::Make(f.Root, "Music", okGroup);
    const std::string catalog = Path("music.zkc");
    ASSERT_TRUE(f.Catalog.SaveToFile(catalog, *f.Root, f.Model.Tree.NodeCount() + 1));
    const auto w = Show();
    ASSERT_TRUE(w->openCatalog(catalog));
    // A search scope is chosen before Options so that the check afterwards shows OK did not reset
    // it.
    w->searchPage()->chooseScope(FindNodeByPath("My Catalog\\Music", '\\', w->browse().Tree));
    ASSERT_EQ(w->searchPage()->lookInPath(), "My Catalog\\Music");
    pickers().Font = [](QWidget*, const QFont&) { return std::optional<QFont>(QFont("Serif", 19)); };
    RunOptions(
        *w,
        [](QDialog* d) {
            // All three buttons use the same stub, so the file list, the results list and the
            // dialogs all get Serif 19.
            for (const char* button : {"btnFilesFont", "btnSearchResFont", "btnDialogsFont"})
                In<QPushButton>(d, button)->click();
            In<QCheckBox>(d, "chbSearchListBackground")->setChecked(true);
            auto* back = In<QComboBox>(d, "cbSearchListBackground");
            // Red appears as QColor(255, 0, 0) in the results list's Base colour once OK is
            // pressed.
            back->setCurrentIndex(back->findText("Red"));
            In<QCheckBox>(d, "chbStatusPanel")->setChecked(false);
            In<QCheckBox>(d, "chbToolsPanel")->setChecked(false);
        },
        "bbOk");

    const auto* files = Child<QTreeView>(w.get(), "lbFiles");
    const auto* results = Child<QTreeView>(w.get(), "lbResults");
    EXPECT_EQ(files->font().pointSize(), 19);
    EXPECT_EQ(results->font().pointSize(), 19);
    EXPECT_EQ(results->palette().color(QPalette::Base), QColor(255, 0, 0));
    EXPECT_FALSE(w->statusBar()->isVisible());
    EXPECT_FALSE(Child<QToolBar>(w.get(), "tbMain")->isVisible());

    EXPECT_EQ(w->searchPage()->lookInPath(), "My Catalog\\Music") << "the search keeps its scope";

    // A dialog created only after OK gets the dialogs' font through prepareDialog, as the Options
    // dialog itself does when it is opened again below.
    QDialog later;
    prepareDialog(&later);
    EXPECT_EQ(later.font().pointSize(), 19) << "the dialogs' font for every dialog from now on";
    RunOptions(
        *w, [](QDialog* d) { EXPECT_EQ(d->font().pointSize(), 19); }, "bbCancel");
}

} // namespace
