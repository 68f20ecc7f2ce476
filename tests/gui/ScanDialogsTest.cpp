// The scan progress window, Scan Parameters, Add New Volume and the insert-volume window on
// their own, with fake volumes and scripted answers.

#include "core/browse/MediaPaths.h"
#include "core/settings/LanguageFile.h"
#include "gui/LanguageApplier.h"
#include "gui/dialogs/AddVolumeDialog.h"
#include "gui/dialogs/InsertVolumeDialog.h"
#include "gui/dialogs/ScanParamsDialog.h"
#include "gui/dialogs/ScanProgressDialog.h"
#include "tests/gui/GuiFixture.h"
#include "tests/gui/LanguageSection.h"
#include "tests/gui/ScanFakes.h"
#include "tests/gui/Wait.h"
#include "tests/support/TempTree.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QRegularExpression>
#include <QTabWidget>
#include <QTimer>

using namespace dexorin;
using namespace dexorin::gui;
using namespace dexorin::gui::test;

namespace {
// A removable vfat volume with 4000 bytes in all and 1000 free, so 3000 bytes are used. The serial
// is a parameter so that a test can list distinct volumes.
TVolume Volume(const std::string& mountPoint, std::string serial = "1234ABCD")
{
    TVolume v;
    v.MountPoint = mountPoint;
    v.FileSystem = "vfat";
    v.Label = "USB";
    v.SerialNumber = std::move(serial);
    v.DriveType = dtRemovable;
    v.TotalBytes = 4000;
    v.FreeBytes = 1000;
    return v;
}

class ScanDialogs : public GuiFixture {
protected:
    dexorin::test::TempTree tree;
    TMessageTable messages;
    ScriptedPrompter answers;
    PrompterScope scope{answers};

    // data/ holds a.txt (5 bytes), b.txt (6 bytes) and the empty folder sub.
    void SetUp() override { tree.File("data/a.txt", "alpha").File("data/b.txt", "bravo!").Dir("data/sub"); }

    // Finds the child by object name and reads its label text; Click below does the same for a
    // button.
    static QString Text(const QWidget* dialog, const char* label)
    {
        return Child<QLabel>(dialog, label)->text();
    }
    static void Click(const QWidget* dialog, const char* button)
    {
        Child<QPushButton>(dialog, button)->click();
    }
};
} // namespace

TEST_F(ScanDialogs, ProgressShowsTheCountersOfTheFinishedScan)
{
    TFixedVolumeTable volumes({Volume(tree.Root())});
    // The job scans data/, a folder below the volume mounted at the tree root; exec runs the scan
    // to its end.
    ScanProgressDialog dialog({{tree.Path("data")}, {}, &volumes, {}}, messages);
    ASSERT_EQ(dialog.exec(), QDialog::Accepted);
    EXPECT_EQ(Text(&dialog, "lbFileCount"), "2");
    // Two folders: data itself and sub.
    EXPECT_EQ(Text(&dialog, "lbFolderCount"), "2");
    EXPECT_EQ(Text(&dialog, "lbProgressPath"), "Building Tree...");
    EXPECT_EQ(dialog.progressTotal(), 0) << "a folder has no known total";
    const TOwnedObjects items = dialog.takeItems();
    ASSERT_EQ(items.size(), 1u);
    // One item, data, holding a.txt, b.txt and sub.
    EXPECT_EQ(items[0]->ChildCount(), 3u);
    // Items are handed over once; a second take returns empty.
    EXPECT_TRUE(dialog.takeItems().empty()) << "handed over once";
}

TEST_F(ScanDialogs, TheBarOfAVolumeCountsAgainstItsUsedSpace)
{
    // Here the volume is mounted at data itself, so the whole volume is scanned.
    TFixedVolumeTable volumes({Volume(tree.Path("data"))});
    ScanProgressDialog dialog({{tree.Path("data")}, {}, &volumes, {}}, messages);
    ASSERT_EQ(dialog.exec(), QDialog::Accepted);
    // The total is the used space: 4000 - 1000 = 3000.
    EXPECT_EQ(dialog.progressTotal(), 3000);
}

TEST_F(ScanDialogs, ElapsedTimeHasTwoDigitsPerPartAndUnlimitedHours)
{
    EXPECT_EQ(ScanProgressDialog::elapsedText(0), "00:00:00");
    EXPECT_EQ(ScanProgressDialog::elapsedText(3 * 3600 + 7 * 60 + 9), "03:07:09");
    // Hours neither wrap at 24 nor stop at two digits: 123 hours and 59 seconds give 123:00:59.
    EXPECT_EQ(ScanProgressDialog::elapsedText(123 * 3600 + 59), "123:00:59");
}

// Pause stops the walk and the clock; a walk the user paused stays paused when the abort question
// is answered No, and Resume then lets it finish.
TEST_F(ScanDialogs, PauseStopsTheClockAndNoToAbortKeepsAPausedScanPaused)
{
    TFixedVolumeTable volumes({Volume(tree.Root())});
    ScanProgressDialog dialog({{tree.Path("data")}, {}, &volumes, {}}, messages);
    ScanHold hold;
    hold.Install(dialog);
    dialog.show();
    // Waits until the walk reaches the hold before any button is pressed.
    WAIT_TRUE_FOR(hold.Reached(), 10000);
    EXPECT_TRUE(dialog.clockRunning());
    Click(&dialog, "btnPause");
    EXPECT_FALSE(dialog.clockRunning());
    // The Pause button now reads Resume.
    EXPECT_EQ(Child<QPushButton>(&dialog, "btnPause")->text(), "Resume");

    answers.AbortAnswer = false;
    // No to the abort question leaves the dialog open and the paused walk still paused.
    Click(&dialog, "btnCancel");
    EXPECT_EQ(answers.AbortQuestions, 1);
    EXPECT_TRUE(dialog.scanner().Paused());
    EXPECT_FALSE(dialog.clockRunning());
    EXPECT_TRUE(dialog.isVisible());

    // Pressing the button again resumes the walk; the dialog then closes by itself, accepted, with
    // the scanned item.
    Click(&dialog, "btnPause");
    EXPECT_EQ(Child<QPushButton>(&dialog, "btnPause")->text(), "Pause");
    WAIT_TRUE_FOR(!dialog.isVisible(), 10000);
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(dialog.takeItems().size(), 1u);
}

TEST_F(ScanDialogs, EscapeAsksAndYesDiscardsTheScan)
{
    TFixedVolumeTable volumes({Volume(tree.Root())});
    ScanProgressDialog dialog({{tree.Path("data")}, {}, &volumes, {}}, messages);
    ScanHold hold;
    hold.Install(dialog);
    dialog.show();
    WAIT_TRUE_FOR(hold.Reached(), 10000);
    answers.AbortAnswer = true;
    // Escape goes through the same question as Cancel; Yes rejects the dialog and discards the
    // items.
    QTest::keyClick(&dialog, Qt::Key_Escape);
    EXPECT_EQ(answers.AbortQuestions, 1);
    EXPECT_EQ(dialog.result(), QDialog::Rejected);
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_TRUE(dialog.takeItems().empty());
}

TEST_F(ScanDialogs, ScanParametersEditACopyThatCancelDiscards)
{
    // One packer plug-in and one content plug-in file on disk, while the options already know
    // old.wcx.
    tree.File("plugins/wcx/new.wcx", "x").File("plugins/wdx/info.WDX", "x");
    TScanOptions options;
    options.PluginStates = std::make_shared<TPluginStates>(TPluginStates{{"old.wcx", true}});
    const TPluginFolders folders{{tree.Path("plugins/wcx")}, {tree.Path("plugins/wdx")}};
    // The same options are edited twice, first cancelled and then confirmed; both times the
    // caller's object stays unchanged.
    for (const bool ok : {false, true}) {
        ScanParamsDialog dialog(options, folders, messages);
        auto* packers = Child<QListWidget>(&dialog, "lbWcx");
        auto* contents = Child<QListWidget>(&dialog, "lbWdx");
        // old.wcx from the stored states comes first, then new.wcx found on disk.
        ASSERT_EQ(packers->count(), 2);
        EXPECT_EQ(packers->item(1)->text(), "new.wcx");
        EXPECT_EQ(packers->item(1)->checkState(), Qt::Checked)
            << "a plug-in found on disk is offered enabled";
        // info.WDX is found despite its upper-case suffix.
        ASSERT_EQ(contents->count(), 1);
        packers->item(0)->setCheckState(Qt::Unchecked);
        Child<QCheckBox>(&dialog, "chbScanSubfolders")->setChecked(false);
        if (ok)
            Click(&dialog, "bbOk");
        else
            Click(&dialog, "bbCancel");
        EXPECT_TRUE(options.Recurse);
        EXPECT_EQ(*options.PluginStates, (TPluginStates{{"old.wcx", true}})) << "ok=" << ok;
        // Only the dialog's copy carries the edits: old.wcx off, the two found plug-ins on, and
        // subfolders off.
        if (ok) {
            EXPECT_FALSE(dialog.options().Recurse);
            EXPECT_EQ(*dialog.options().PluginStates,
                      (TPluginStates{{"old.wcx", false}, {"new.wcx", true}, {"info.WDX", true}}));
        }
    }
}

TEST_F(ScanDialogs, ScanParametersSelectAllAndTheMasterBoxes)
{
    TScanOptions options;
    // Audio and video start off; Select All must turn them on.
    options.Audio = options.Video = false;
    ScanParamsDialog dialog(options, {}, messages);
    auto* descriptions = Child<QListWidget>(&dialog, "lbDescriptions");
    // Seven description kinds are listed.
    ASSERT_EQ(descriptions->count(), 7);
    Click(&dialog, "btnSelAllDesc");
    for (int i = 0; i < 7; ++i)
        EXPECT_EQ(descriptions->item(i)->checkState(), Qt::Checked) << i;
    Child<QCheckBox>(&dialog, "chbExtractDescriptions")->setChecked(false);
    // Clearing the master box disables its list.
    EXPECT_FALSE(descriptions->isEnabled());
    Child<QCheckBox>(&dialog, "chbBrowseInsideArchives")->setChecked(false);
    EXPECT_FALSE(Child<QListWidget>(&dialog, "lbArchives")->isEnabled());
    EXPECT_FALSE(Child<QCheckBox>(&dialog, "chbScanSFX")->isEnabled());
    // Nine archive kinds in all.
    EXPECT_EQ(Child<QListWidget>(&dialog, "lbArchives")->count(), 9) << "the libarchive kinds are listed too";
    Click(&dialog, "bbOk");
    EXPECT_TRUE(dialog.options().Audio && dialog.options().Video);
    // DescActive follows the master box cleared above.
    EXPECT_FALSE(dialog.options().DescActive);
}

TEST_F(ScanDialogs, AddVolumeListsVolumesAndAllowsOkOnlyForAReadyOne)
{
    TVolume gone = Volume(tree.Path("data"), "00000001");
    // A volume that is listed but not ready.
    gone.Ready = false;
    // A file bind-mounted over a file (as containers do with /etc/hosts) is left out.
    TFixedVolumeTable volumes({Volume(tree.Root()), Volume(tree.Path("data/a.txt"), "00000002"), gone});
    AddVolumeDialog dialog(volumes, {}, {}, messages, {});
    auto* list = Child<QComboBox>(&dialog, "cbDrivesList");
    // Two entries: the tree root and the volume that is not ready; the volume at a file is
    // dropped.
    ASSERT_EQ(list->count(), 2);
    EXPECT_EQ(list->itemText(0), "Removable Disk (" + QString::fromStdString(tree.Root()) + ")");
    EXPECT_EQ(Text(&dialog, "lbVolumeLabel"), "USB");
    // 4000 bytes rounded to two decimals of gigabytes shows 0.00.
    EXPECT_EQ(Text(&dialog, "lbDiskSpace"), "0.00 Gb / 0.00 Gb Free");
    EXPECT_EQ(Text(&dialog, "lbFileSystem"), "vfat");
    EXPECT_TRUE(Child<QPushButton>(&dialog, "bbOk")->isEnabled());
    ASSERT_TRUE(dialog.selectedVolume());
    // Entry 1 is the volume that is not ready: its label shows "none", OK is disabled and nothing
    // is selected.
    list->setCurrentIndex(1);
    EXPECT_EQ(Text(&dialog, "lbVolumeLabel"), "none");
    EXPECT_FALSE(Child<QPushButton>(&dialog, "bbOk")->isEnabled());
    EXPECT_FALSE(dialog.selectedVolume());
}

TEST_F(ScanDialogs, RetryInTheInsertVolumeWindowFindsAVolumeMountedLater)
{
    // The table starts empty, so locating the disk has to ask for it.
    TFixedVolumeTable volumes({});
    // A disk object whose serial matches the Volume helper's default, recorded at /media/usb.
    TOwnedObject owner(NewObject("/media/usb", okDisk, true));
    owner->SetDisplayName("USB (/media/usb)");
    owner->SetSerialNumber("1234ABCD");
    owner->SetDriveType(dtRemovable);
    owner->SetVolumeLabel("USB");
    int asked = 0;
    QString heading, driveType;
    const auto ask = [&](const TInsertVolumeRequest& request) {
        ++asked;
        InsertVolumeDialog dialog;
        dialog.fill(request, messages);
        heading = Text(&dialog, "lbInsertVolume");
        driveType = Text(&dialog, "lbDriveType");
        // Runs once the dialog's loop is up: lists a matching volume at the tree root, then
        // presses Retry.
        QTimer::singleShot(0, &dialog, [&] {
            volumes.Volumes().push_back(Volume(tree.Root()));
            Click(&dialog, "btnRetry");
        });
        dialog.exec();
        return dialog.answer();
    };
    // One question; after Retry the volume is found at the tree root, not at the recorded
    // /media/usb.
    const TLocateResult found = LocateVolume(volumes, *owner, ask);
    EXPECT_EQ(found.Status, TLocateStatus::Found);
    EXPECT_EQ(found.Volume.MountPoint, tree.Root());
    EXPECT_EQ(asked, 1);
    // The heading quotes the disk's display name, and the drive type is shown in capitals.
    EXPECT_EQ(heading, "Please insert the volume \"USB (/media/usb)\" into a drive:");
    EXPECT_EQ(driveType, "REMOVABLE");
}

// Every name of the dialogs' sections of the English file exists once in its dialog, and applying
// the file leaves every text as built in.
TEST_F(ScanDialogs, TheEnglishFileNamesTheDialogsControlsAndRestatesTheirTexts)
{
    // The built-in English file must carry its header for the comparison to mean anything.
    const TLanguageFile english = EnglishLanguage();
    ASSERT_TRUE(english.HasHeader());
    TFixedVolumeTable volumes({Volume(tree.Root())});
    std::vector<std::unique_ptr<QDialog>> dialogs;
    // All four dialogs are built with default inputs and then each is checked against the English
    // file.
    dialogs.push_back(std::make_unique<AddVolumeDialog>(volumes, TScanOptions{}, TPluginFolders{}, messages,
                                                        std::function<void(QWidget*)>()));
    dialogs.push_back(std::make_unique<ScanParamsDialog>(TScanOptions{}, TPluginFolders{}, messages));
    dialogs.push_back(
        std::make_unique<ScanProgressDialog>(ScanJob{{tree.Root()}, {}, &volumes, {}}, messages));
    dialogs.push_back(std::make_unique<InsertVolumeDialog>());
    for (const auto& dialog : dialogs)
        ExpectLanguageSectionMatches(dialog.get(), english);
}
