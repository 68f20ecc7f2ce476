// The main window's add, synchronise and open-on-media commands on a temporary tree, with a fake
// volume table, a fake desktop and scripted answers.
//
//   <root>/                      the fake volume "DATA", serial 1234ABCD
//   ├── music/
//   │   ├── a.mp3          "alpha"
//   │   ├── b.mp3          "bravo!"
//   │   ├── c.mp3          "c"
//   │   └── live/
//   │       └── d.mp3      "delta"
//   ├── photos/
//   │   └── p.jpg          "p"
//   └── moved/music/...    a copy of music/, where the medium is mounted later

#include "core/browse/CatalogTree.h"
#include "gui/main/MediaCommands.h"
#include "gui/models/CatalogTreeModel.h"
#include "gui/models/ObjectListModels.h"
#include "gui/platform/Sounds.h"
#include "gui/search/SearchPage.h"
#include "tests/gui/FakeXdgOpen.h"
#include "tests/gui/GuiFixture.h"
#include "tests/gui/ScanFakes.h"
#include "tests/gui/Wait.h"
#include "tests/support/TempTree.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QItemSelectionModel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTimer>
#include <QTreeView>
#include <filesystem>

using namespace dexorin;
using namespace dexorin::gui;
using namespace dexorin::gui::test;

namespace {
// Builds the single fake volume entry that the tree is mounted under. Its label and serial are
// fixed, so a volume listed later at another mount point with the same serial stands for the same
// medium. The size is 2^30 bytes in all, with 2^29 free, and the drive type is fixed unless a
// caller passes another one, such as dtCdRom.
TVolume Volume(const std::string& mountPoint, std::uint8_t driveType = dtFixed)
{
    TVolume v;
    v.MountPoint = mountPoint;
    v.Device = "/dev/fake1";
    v.FileSystem = "ext4";
    v.Label = "DATA";
    v.SerialNumber = "1234ABCD";
    v.DriveType = driveType;
    v.TotalBytes = std::int64_t{1} << 30;
    v.FreeBytes = std::int64_t{1} << 29;
    return v;
}

// Each test gets a fresh temporary tree, a volume table holding one volume at the tree root, a
// recording fake desktop and a scripted prompter whose answers and counters the tests read back.
// Open must run before any command, since it creates the window and installs the fakes into its
// scan services.
class ScanCommands : public GuiFixture {
protected:
    dexorin::test::TempTree tree;
    std::shared_ptr<TFixedVolumeTable> volumes;
    // Created with the fixture so that Open can hand it to the window; the double-click test
    // replaces it between rounds so each round starts with empty records.
    std::shared_ptr<FakeDesktop> desktop = std::make_shared<FakeDesktop>();
    ScriptedPrompter answers;
    // Declared after answers, so it is constructed after the prompter it refers to and destroyed
    // before it.
    PrompterScope scope{answers};
    std::vector<QString> folders; // what Add Folder's dialog gives, in turn ("" = Cancel)
    // Counts every call of the folder dialog since the last reset: 1 for a plain add, 3 for two
    // folders under batch addition.
    int folderDialogs = 0;
    std::unique_ptr<MainWindow> w;

    void SetUp() override
    {
        tree.File("music/a.mp3", "alpha").File("music/b.mp3", "bravo!").File("music/c.mp3", "c");
        tree.File("music/live/d.mp3", "delta").File("photos/p.jpg", "p");
        // The only volume's mount point is the tree root, so every folder scanned by Add Folder
        // lies on volume DATA.
        volumes = std::make_shared<TFixedVolumeTable>(std::vector<TVolume>{Volume(tree.Root())});
    }

    // The settings text is written before the window is shown. The services are replaced after
    // Show and before any command, and plug-ins are cleared so scans use none.
    void Open(const std::string& settings = {})
    {
        if (!settings.empty()) WriteSettings(settings);
        w = Show();
        ScanServices& s = w->mediaCommands().services();
        s.Volumes = volumes;
        s.Desktop = desktop;
        s.Plugins = {};
        // Each call hands out the next scripted folder. Once the list runs out it returns an empty
        // string, which stands for Cancel. With two folders scripted, the third call returns empty
        // and batch addition stops, leaving folderDialogs at 3.
        s.ChooseFolder = [this](QWidget*, const QString&) {
            const std::size_t turn = std::size_t(folderDialogs++);
            return turn < folders.size() ? folders[turn] : QString();
        };
        // Any request to insert a missing volume is answered Cancel, so no test blocks on that
        // window.
        s.AskInsertVolume = [](QWidget*, const TInsertVolumeRequest&) { return TInsertVolumeAnswer::Cancel; };
    }

    void Run(const char* action)
    {
        // Refreshes the command states first, so the action reflects the current selection and
        // focus when it is triggered.
        w->updateCommandStates();
        Child<QAction>(w.get(), action)->trigger();
    }

    // Scripts exactly one folder and resets the counter, so calling it twice in a row, as the
    // duplicate-folder test does, starts each add afresh.
    void AddFolder(const char* relative)
    {
        folders = {QString::fromStdString(tree.Path(relative))};
        folderDialogs = 0;
        Run("actAddFolder");
    }

    // The object behind the catalog's root node; valid only after Open.
    [[nodiscard]] TFileObject& Root() const { return *w->browse().RootNode()->Data; }
    // Direct children's captions in stored order; an object without a children list gives an empty
    // vector.
    [[nodiscard]] std::vector<std::string> Captions(const TFileObject& o) const
    {
        std::vector<std::string> out;
        if (o.Children)
            for (const TFileObject* c : *o.Children)
                out.emplace_back(ObjectCaption(*c));
        return out;
    }
    // Paths use backslash separators and start at the root caption, as in "My
    // Catalog\\music\\live".
    [[nodiscard]] TTreeNode* Node(const char* path) const
    {
        return FindNodeByPath(path, '\\', w->browse().Tree);
    }

    // Selects node and every row of its contents, with the focus on the contents list.
    void SelectAllRows(TTreeNode* node)
    {
        // The command states are refreshed twice: once after the node is selected, so the list
        // shows its contents, and again after the rows are selected, so commands see the row
        // selection.
        w->selectNode(node);
        auto* files = Child<QTreeView>(w.get(), "lbFiles");
        w->updateCommandStates();
        files->setFocus();
        files->selectAll();
        w->updateCommandStates();
    }
};
} // namespace

TEST_F(ScanCommands, AddFolderAttachesTheScannedTreeAndCountsIt)
{
    Open();
    AddFolder("music");
    // Exactly one object is attached at the root, captioned after the scanned folder.
    ASSERT_EQ(Captions(Root()), std::vector<std::string>{"music"});
    const TFileObject& music = *(*Root().Children)[0];
    EXPECT_EQ(music.Kind, okFolder);
    // Four entries: a.mp3, b.mp3, c.mp3 and the subfolder live.
    EXPECT_EQ(Captions(music).size(), 4u);
    const TCatalogStats& stats = w->browse().Catalog.Stats;
    // The counts include the subfolder: four files (a, b, c, d) and two folders (music and live).
    EXPECT_EQ(stats.FileCount, 4u);
    EXPECT_EQ(stats.FolderCount, 2u);
    // Sizes are the byte lengths of the contents: "alpha" 5 + "bravo!" 6 + "c" 1 + "delta" 5 = 17.
    EXPECT_EQ(stats.TotalSize, 5 + 6 + 1 + 5);
    EXPECT_TRUE(w->browse().Catalog.Modified);
    EXPECT_NE(Node("My Catalog\\music\\live"), nullptr);
    EXPECT_EQ(folderDialogs, 1) << "no batch addition by default";
}

TEST_F(ScanCommands, TheSameFolderAddedTwiceGetsANumberedCaption)
{
    Open();
    AddFolder("music");
    AddFolder("music");
    // The second copy is attached beside the first with a " (1)" suffix instead of replacing it,
    // so the file count doubles to 8.
    EXPECT_EQ(Captions(Root()), (std::vector<std::string>{"music", "music (1)"}));
    EXPECT_EQ(w->browse().Catalog.Stats.FileCount, 8u);
}

TEST_F(ScanCommands, BatchAdditionRepeatsUntilTheFolderDialogIsCancelled)
{
    // With batch addition on, the folder dialog reopens after each scan: music, photos, and then
    // an empty answer that ends the loop.
    Open("[Scan]\nBatchAddition=1\n");
    folders = {QString::fromStdString(tree.Path("music")), QString::fromStdString(tree.Path("photos"))};
    Run("actAddFolder");
    EXPECT_EQ(folderDialogs, 3);
    EXPECT_EQ(Captions(Root()), (std::vector<std::string>{"music", "photos"}));
}

TEST_F(ScanCommands, CancelThenYesAttachesNothingAndLeavesTheCatalogAsItWas)
{
    Open();
    ScanHold hold;
    // Runs with the progress dialog before the scan. The zero-delay timer, with the dialog as
    // context, fires once the dialog's event loop runs, waits up to 10 s for the hold to be
    // reached, and then rejects the dialog the way Cancel would.
    w->mediaCommands().services().BeforeScan = [&](ScanProgressDialog& dialog) {
        hold.Install(dialog);
        QTimer::singleShot(0, &dialog, [&dialog, &hold] {
            WAIT_TRUE_FOR(hold.Reached(), 10000);
            dialog.reject();
        });
    };
    // Yes to the abort question discards the scan.
    answers.AbortAnswer = true;
    AddFolder("music");
    EXPECT_EQ(answers.AbortQuestions, 1);
    EXPECT_TRUE(Captions(Root()).empty());
    // The stats equal a default-constructed value and Modified stays false, so nothing at all was
    // attached.
    EXPECT_EQ(w->browse().Catalog.Stats, TCatalogStats{});
    EXPECT_FALSE(w->browse().Catalog.Modified);
}

TEST_F(ScanCommands, CancelThenNoGoesOnAndAttachesEverything)
{
    Open();
    ScanHold hold;
    bool pausedWhileAsked = false;
    w->mediaCommands().services().BeforeScan = [&](ScanProgressDialog& dialog) {
        hold.Install(dialog);
        // Records, at the moment the question is asked, whether the walk is paused and the clock
        // stopped.
        answers.OnAbortQuestion = [&] {
            pausedWhileAsked = dialog.scanner().Paused() && !dialog.clockRunning();
        };
        QTimer::singleShot(0, &dialog, [&dialog, &hold] {
            WAIT_TRUE_FOR(hold.Reached(), 10000);
            dialog.reject();
        });
    };
    AddFolder("music");
    EXPECT_EQ(answers.AbortQuestions, 1);
    EXPECT_TRUE(pausedWhileAsked);
    // After No, the scan runs to its end and all four files are attached.
    EXPECT_EQ(w->browse().Catalog.Stats.FileCount, 4u);
}

TEST_F(ScanCommands, SyncReplacesAFolderWithItsFreshScan)
{
    Open();
    AddFolder("music");
    // The tree changes after the add: one file appears and one disappears.
    tree.File("music/new.mp3", "new");
    ASSERT_TRUE(tree.Remove("music/a.mp3"));
    w->selectNode(Node("My Catalog\\music"));
    // Focus on the folder tree makes the selected folder node the target of Sync, as opposed to
    // the rows of the list used by SelectAllRows.
    Child<QTreeView>(w.get(), "tvFolders")->setFocus();
    Run("actSync");
    // Still exactly one child, so the fresh scan replaces the folder rather than being added
    // beside it.
    ASSERT_EQ(Captions(Root()), std::vector<std::string>{"music"});
    std::vector<std::string> files = Captions(*(*Root().Children)[0]);
    // Sorted because the order of the fresh children is not asserted.
    std::sort(files.begin(), files.end());
    EXPECT_EQ(files, (std::vector<std::string>{"b.mp3", "c.mp3", "live", "new.mp3"}));
    // b, c, new and live/d give 4 files.
    EXPECT_EQ(w->browse().Catalog.Stats.FileCount, 4u);
}

// The user learns what a sync changed, and a file renamed on the medium is still the file the
// comment was written for; a second sync finds nothing new.
TEST_F(ScanCommands, SyncShowsWhatChangedAndARenamedFileKeepsItsComment)
{
    Open();
    AddFolder("music");
    TFileObject& folder = *(*Root().Children)[0];
    // The comment is set on b.mp3 before the file is renamed on disk.
    for (PFileObject o : *folder.Children)
        if (o->Name() == "b.mp3") o->SetComment("the loud one");
    ASSERT_TRUE(tree.Remove("music/a.mp3"));
    tree.File("music/new.mp3", "new");
    // The rename keeps the file's content and size, changing only its name.
    std::filesystem::rename(tree.Path("music/b.mp3"), tree.Path("music/bee.mp3"));
    w->selectNode(Node("My Catalog\\music"));
    Child<QTreeView>(w.get(), "tvFolders")->setFocus();
    Run("actSync");
    // Each sync leaves one report with the prompter.
    ASSERT_EQ(answers.Reports.size(), 1u);
    // One line each for added, removed and moved objects, giving the count and the paths, with the
    // move written as old -> new.
    EXPECT_EQ(answers.Reports[0], QStringLiteral("Added 1: music/new.mp3\nRemoved 1: music/a.mp3\n"
                                                 "Moved 1: music/b.mp3 -> music/bee.mp3"));
    const TFileObject& fresh = *(*Root().Children)[0];
    const auto bee = std::find_if(fresh.Children->begin(), fresh.Children->end(),
                                  [](PFileObject o) { return o->Name() == "bee.mp3"; });
    ASSERT_NE(bee, fresh.Children->end());
    // The comment follows the object to its new name.
    EXPECT_EQ((*bee)->Comment(), "the loud one");

    // The node is looked up again because the sync put a fresh tree in place of the one added
    // first.
    w->selectNode(Node("My Catalog\\music"));
    Child<QTreeView>(w.get(), "tvFolders")->setFocus();
    Run("actSync");
    ASSERT_EQ(answers.Reports.size(), 2u);
    EXPECT_EQ(answers.Reports[1], QStringLiteral("Nothing has changed"));
}

// A search that starts while a sync runs waits for it: it reads the tree the sync left, never
// the one being replaced.
TEST_F(ScanCommands, ASearchStartedDuringASyncReadsTheTreeItLeaves)
{
    Open();
    AddFolder("music");
    tree.File("music/new.mp3", "new");
    // The search is started from the before-scan hook, so it begins while the sync is under way;
    // start() returning true means it was accepted.
    w->mediaCommands().services().BeforeScan = [&](ScanProgressDialog&) {
        Child<QLineEdit>(w.get(), "edSearchFileName")->setText(QStringLiteral("new.mp3"));
        Child<QCheckBox>(w.get(), "chbSearchRecurse")->setChecked(true);
        EXPECT_TRUE(w->searchPage()->start());
    };
    w->selectNode(Node("My Catalog\\music"));
    Child<QTreeView>(w.get(), "tvFolders")->setFocus();
    Run("actSync");
    // Waits up to 10 s for the search to end. Its single result, new.mp3, exists only in the tree
    // the sync leaves.
    WAIT_TRUE_FOR(!w->searchPage()->running(), 10000);
    EXPECT_EQ(w->resultsModel()->rowCount(), 1);
}

TEST_F(ScanCommands, ACancelledRescanLeavesTheCatalogUnmodified)
{
    Open();
    AddFolder("music");
    // Modified is cleared after the add, so any change made by the cancelled rescan would show.
    w->browse().Catalog.Modified = false;
    // Keeps the attached object so its identity can be compared: a cancelled rescan must leave the
    // very same object in place.
    const PFileObject before = (*Root().Children)[0];
    ScanHold hold;
    w->mediaCommands().services().BeforeScan = [&](ScanProgressDialog& dialog) {
        hold.Install(dialog);
        QTimer::singleShot(0, &dialog, [&dialog, &hold] {
            WAIT_TRUE_FOR(hold.Reached(), 10000);
            dialog.reject();
        });
    };
    answers.AbortAnswer = true;
    w->selectNode(Node("My Catalog\\music"));
    Child<QTreeView>(w.get(), "tvFolders")->setFocus();
    Run("actSync");
    EXPECT_EQ((*Root().Children)[0], before);
    EXPECT_FALSE(w->browse().Catalog.Modified);
}

TEST_F(ScanCommands, YesToAllDeletesEveryMissingObjectWithOneQuestion)
{
    Open();
    AddFolder("music");
    // All three top-level files go; live/d.mp3 stays on disk.
    for (const char* gone : {"music/a.mp3", "music/b.mp3", "music/c.mp3"})
        ASSERT_TRUE(tree.Remove(gone));
    // The first missing-object question is answered Yes to All, which covers the rest without
    // asking again.
    answers.ToAllAnswer = QMessageBox::YesToAll;
    TTreeNode* music = Node("My Catalog\\music");
    // Selects the rows with the focus on the list, so Sync acts on each row rather than on the
    // folder node.
    SelectAllRows(music);
    // The folder "live" still exists: it is scanned again, the three files are asked about once.
    Run("actSync");
    EXPECT_EQ(answers.ToAllQuestions, 1);
    EXPECT_EQ(Captions(*(*Root().Children)[0]), std::vector<std::string>{"live"});
    // Only d.mp3, under live, is left.
    EXPECT_EQ(w->browse().Catalog.Stats.FileCount, 1u);
}

TEST_F(ScanCommands, ExecuteAndExploreGetPathsOnTheMediumWhereItIsMountedNow)
{
    // A name with shell characters. The check at the end, that no file x appears in moved/music,
    // shows that the command embedded in the name was not run there.
    const std::string odd = "odd name;$(touch x) 'q'.mp3";
    tree.File("music/" + odd, "odd");
    Open();
    AddFolder("music");
    // The medium comes back under another mount point, with the same serial number, without c.mp3.
    tree.File("moved/music/a.mp3", "alpha")
        .File("moved/music/b.mp3", "bravo!")
        .File("moved/music/" + odd, "odd");
    tree.File("moved/music/live/d.mp3", "delta");
    // The table now lists only the moved copy, built by the same helper and so carrying the same
    // serial, at a different mount point.
    volumes->Volumes() = {Volume(tree.Path("moved"))};
    SelectAllRows(Node("My Catalog\\music"));
    // Answers Yes when asked whether to continue past c.mp3, which the moved copy lacks.
    answers.YesNoAnswer = true; // go on after the missing file
    Run("actExecute");
    const std::string base = tree.Path("moved/music/");
    std::vector<std::string> opened = desktop->Opened;
    std::sort(opened.begin(), opened.end());
    // Every row that still exists is opened under the new mount point, including the folder live,
    // while c.mp3 is skipped.
    EXPECT_EQ(opened, (std::vector<std::string>{base + "a.mp3", base + "b.mp3", base + "live", base + odd}));
    ASSERT_EQ(answers.Questions.size(), 1u);
    // The question names the missing file in double quotes.
    EXPECT_TRUE(answers.Questions[0].contains(QLatin1String("\"c.mp3\"")))
        << answers.Questions[0].toStdString();

    Run("actOpeninExplorer");
    bool shownFile = false;
    for (const FakeDesktop::Shown& shown : desktop->ShownInFileManager)
        shownFile |= shown.Folder == base && shown.Item == base + odd;
    EXPECT_TRUE(shownFile) << "a file is shown in its folder, its name passed as it is";
    EXPECT_FALSE(QFileInfo::exists(QString::fromStdString(tree.Path("moved/music/x"))));
}

// With the session's desktop and no program for the type, Execute names the file it could not open.
TEST_F(ScanCommands, ExecuteWithoutAProgramForTheFileNamesIt)
{
    FakeXdgOpen opener(3);
    Open();
    AddFolder("photos");
    // Replaced after the add, so Execute goes through the session's desktop services instead of
    // the recording fake.
    w->mediaCommands().services().Desktop = makeSessionDesktopServices();
    SelectAllRows(Node("My Catalog\\photos"));
    Run("actExecute");
    // The failure arrives later, so this waits up to 10 s for the prompter to record one.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !answers.OpenFailures.empty(); }, 10000));
    // The failure names the file's full path on the medium.
    EXPECT_EQ(answers.OpenFailures, std::vector<QString>{QString::fromStdString(tree.Path("photos/p.jpg"))});
}

// A double-click on a file row does what the list's double-click option says: open the file, or
// show it in its folder; either way on the medium, through the desktop.
TEST_F(ScanCommands, DoubleClickOnAFileRowOpensOrShowsItAsTheOptionSays)
{
    // Both values of the double-click option: 0 opens the file, 1 shows it in its folder.
    for (const int action : {0, 1}) {
        SCOPED_TRACE(action);
        // The window is destroyed and the desktop renewed, so each round starts empty and reads
        // its own setting.
        w.reset();
        desktop = std::make_shared<FakeDesktop>();
        Open("[FileList]\nDBClickAction=" + std::to_string(action) + "\n");
        AddFolder("music");
        w->selectNode(Node("My Catalog\\music"));
        auto* files = Child<QTreeView>(w.get(), "lbFiles");
        int row = -1;
        // The row is found by caption, since the order of the list is not assumed.
        for (int r = 0; r < w->contentsModel()->rowCount(); ++r)
            if (ObjectCaption(*w->contentsModel()->objectAt(r)) == "a.mp3") row = r;
        ASSERT_GE(row, 0);
        // The row's rectangle in the first column; its centre, mapped from the viewport into
        // window coordinates, is where the click lands.
        const QRect at = files->visualRect(w->contentsModel()->index(row, 0));
        w->updateCommandStates(); // the listed folder's rows enable the list
        // Through the window, as the platform delivers a user's double-click.
        QTest::mouseDClick(w->windowHandle(), Qt::LeftButton, {},
                           files->viewport()->mapTo(w.get(), at.center()));
        const std::string file = tree.Path("music/a.mp3");
        if (action == 0) {
            EXPECT_EQ(desktop->Opened, std::vector<std::string>{file});
            EXPECT_TRUE(desktop->ShownInFileManager.empty());
        } else {
            ASSERT_EQ(desktop->ShownInFileManager.size(), 1u);
            // The folder is given with a trailing separator, and the item as the full file path.
            EXPECT_EQ(desktop->ShownInFileManager[0].Folder, tree.Path("music/"));
            EXPECT_EQ(desktop->ShownInFileManager[0].Item, file);
            EXPECT_TRUE(desktop->Opened.empty());
        }
    }
}

// Add Volume on an optical disc with every after-scan step on: the sound plays, the disc is
// ejected, the new disk's properties are asked for, and batch addition offers the dialog again.
// Records the sounds started instead of playing them.
class SoundRecorder : public SoundOutput {
public:
    // Becomes the sound output for its lifetime and unregisters on destruction. Copying is
    // deleted, so only one object ever unregisters.
    SoundRecorder() { setSoundOutput(this); }
    ~SoundRecorder() override { setSoundOutput(nullptr); }
    SoundRecorder(const SoundRecorder&) = delete;
    SoundRecorder& operator=(const SoundRecorder&) = delete;
    // Records the file instead of playing it.
    void play(const QString& file) override { Played.append(file); }
    QStringList Played;
};

TEST_F(ScanCommands, AddVolumeRunsTheStepsAfterTheScan)
{
    // The file only needs to exist at the path the settings name.
    tree.File("scan.wav", "RIFF");
    // The volume at the tree root is now reported as an optical drive.
    volumes->Volumes() = {Volume(tree.Root(), dtCdRom)};
    // Turns on the scan sound, ejecting the media, the properties dialog and batch addition.
    Open("[General]\nSnd_Scan=" + tree.Path("scan.wav") +
         "\n[Scan]\nEjectMedia=1\nShowProperties=1\nBatchAddition=1\n");
    SoundRecorder sounds;
    int dialogs = 0;
    int properties = 0;
    // The first dialog is confirmed, the second (batch addition) cancelled; the new disk's
    // Properties dialog in between is closed.
    std::function<void()> answer = [&] {
        auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        if (dialog && dialog->objectName() == QLatin1String("frmProperties")) {
            ++properties;
            dialog->reject();
            return QTimer::singleShot(10, answer);
        }
        if (!dialog || dialog->objectName() != QLatin1String("frmAddVolume"))
            return QTimer::singleShot(10, answer);
        if (dialogs++ == 0) {
            Child<QPushButton>(dialog, "bbOk")->click();
            QTimer::singleShot(10, answer);
        } else {
            dialog->reject();
        }
    };
    QTimer::singleShot(0, answer);
    Run("actAddVolume");
    // Two Add Volume dialogs: one confirmed and one cancelled under batch addition.
    EXPECT_EQ(dialogs, 2);
    ASSERT_EQ(Root().ChildCount(), 1u);
    EXPECT_EQ((*Root().Children)[0]->Kind, okDisk);
    EXPECT_EQ(sounds.Played, QStringList{QString::fromStdString(tree.Path("scan.wav"))});
    // The ejected mount point is the scanned volume's, the tree root.
    EXPECT_EQ(desktop->Ejected, std::vector<std::string>{tree.Root()});
    EXPECT_EQ(properties, 1);
}

TEST_F(ScanCommands, UnreadableFoldersAreNamedAfterTheScan)
{
    // A process running as root reads locked folders, so the check would not hold.
    if (dexorin::test::TempTree::RunningAsRoot()) GTEST_SKIP() << "root reads every folder";
    tree.Lock("music/live");
    Open();
    AddFolder("music");
    // a, b and c are attached; d lies in the folder that could not be read.
    EXPECT_EQ(w->browse().Catalog.Stats.FileCount, 3u) << "what could be read is attached";
    ASSERT_EQ(answers.Warnings.size(), 1u);
    // One warning, naming the unreadable folder's path.
    EXPECT_TRUE(answers.Warnings[0].contains(QString::fromStdString(tree.Path("music/live"))));
}

// Add File takes several files at once, each a file object of its own, and never repeats.
TEST_F(ScanCommands, AddFileAddsEveryChosenFileOnce)
{
    // Batch addition and properties are both on, to show that neither applies to Add File: one
    // dialog, and no properties.
    Open("[Scan]\nBatchAddition=1\nShowProperties=1\n");
    int fileDialogs = 0;
    w->mediaCommands().services().ChooseFiles = [&](QWidget*) {
        ++fileDialogs;
        return QStringList{QString::fromStdString(tree.Path("music/a.mp3")),
                           QString::fromStdString(tree.Path("photos/p.jpg"))};
    };
    // Records every command the window reports running; none may be actProperties.
    QSignalSpy ran(w.get(), &MainWindow::commandRan);
    Run("actAddFile");
    EXPECT_EQ(fileDialogs, 1);
    // Each chosen file becomes its own object at the root.
    EXPECT_EQ(Captions(Root()), (std::vector<std::string>{"a.mp3", "p.jpg"}));
    EXPECT_EQ(w->browse().Catalog.Stats.FileCount, 2u);
    for (const QList<QVariant>& command : ran)
        EXPECT_NE(command.at(0).toString(), "actProperties") << "no properties after Add File";
}

// Background minimises the program while the scan goes on; the end, or a cancel, brings it back.
TEST_F(ScanCommands, BackgroundMinimisesUntilTheScanEnds)
{
    Open();
    ScanHold hold;
    bool minimised = false;
    w->mediaCommands().services().BeforeScan = [&](ScanProgressDialog& dialog) {
        hold.Install(dialog);
        // After the hold is reached, presses Background and records whether the window got
        // minimised, then resumes the walk so the scan finishes.
        QTimer::singleShot(0, &dialog, [&] {
            WAIT_TRUE_FOR(hold.Reached(), 10000);
            Child<QPushButton>(&dialog, "btnBackground")->click();
            minimised = w->isMinimized();
            dialog.scanner().Resume();
        });
    };
    AddFolder("music");
    EXPECT_TRUE(minimised);
    // The window is restored once the scan has ended.
    EXPECT_FALSE(w->isMinimized());
    EXPECT_EQ(w->browse().Catalog.Stats.FileCount, 4u);

    // Cancelled from its window while in the background, the scan brings the program back too.
    ScanHold second;
    minimised = false;
    // With Yes to abort, the rejection below discards the photos scan.
    answers.AbortAnswer = true;
    w->mediaCommands().services().BeforeScan = [&](ScanProgressDialog& dialog) {
        second.Install(dialog);
        QTimer::singleShot(0, &dialog, [&] {
            WAIT_TRUE_FOR(second.Reached(), 10000);
            Child<QPushButton>(&dialog, "btnBackground")->click();
            minimised = w->isMinimized();
            dialog.reject();
        });
    };
    AddFolder("photos");
    EXPECT_TRUE(minimised);
    EXPECT_FALSE(w->isMinimized());
    // Still 4 files, since photos was not attached.
    EXPECT_EQ(w->browse().Catalog.Stats.FileCount, 4u);
}
