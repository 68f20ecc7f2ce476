/*
 * Resolves where catalog objects live on real media. RealPath and MediaRoot work on tree nodes,
 * ListedObjectLocation on listed rows, and PathOnVolume re-roots a stored path onto a volume's
 * current mount point through an existence callback. LocateVolume matches an owner against a
 * volume table by serial number and drive type, asking for the medium through a callback when none
 * matches. ExecuteObjects and ExploreObjects chain these to open or show items through the
 * callbacks that TOpenLog records. Objects made without a parent are freed with FreeObjectTree at
 * the end of each test.
 */
#include "core/browse/MediaPaths.h"

#include "tests/core/browse/BrowseFixture.h"
#include "tests/support/TempTree.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <set>
#include <unistd.h>

namespace dexorin {
namespace {

using test::Make;
using test::MakeVolume;
using test::TBrowseFixture;

// Objects with a medium path join onto it with that path's own separator; objects in groups
// without one get a catalog path and are their own media root, as Loose is.
TEST(MediaPaths, RealPathAndMediaRoot)
{
    TBrowseFixture f;
    PFileObject loose = Make(f.Music, "Loose", okFolder);
    PFileObject docs = Make(f.Root, "Docs", okFolder);
    docs->SetPath("/home/u/Docs");
    PFileObject sub = Make(docs, "sub dir", okFolder);
    f.Rock->SetDisplayName("Hard"); // paths use Name, never the caption
    // Attaching again gives the objects made here their tree nodes.
    AttachLoadedCatalog(f.Model);

    struct Case {
        PFileObject object;
        std::string path;
        PFileObject mediaRoot;
    } cases[] = {
        {f.Rock, "/media/usb/Rock", f.Usb},      {f.Usb, "/media/usb/", f.Usb},
        {f.Zip, "/media/usb/Live.zip", f.Usb},   {f.Photos, "D:\\Photos", f.Win},
        {f.Music, "My Catalog\\Music", f.Music}, {loose, "My Catalog\\Music\\Loose", loose},
        {sub, "/home/u/Docs/sub dir", docs},     {f.Root, "My Catalog", f.Root},
    };
    for (const Case& c : cases) {
        TTreeNode* node = f.Node(c.object);
        ASSERT_NE(node, nullptr) << c.path;
        EXPECT_EQ(RealPath(node), c.path);
        EXPECT_EQ(MediaRoot(node)->Data, c.mediaRoot) << c.path;
    }
}

// The owner is the disk holding the object, except for a moved file with its own path, which owns
// itself.
TEST(MediaPaths, ListedObjectLocations)
{
    TBrowseFixture f;
    PFileObject moved = Make(f.Music, "moved.txt", okFile);
    moved->SetPath("/media/usb/Rock/moved.txt");
    struct Case {
        PFileObject listedIn;
        PFileObject object;
        std::string path;
        PFileObject owner;
    } cases[] = {
        {f.Rock, f.A, "/media/usb/Rock/a.mp3", f.Usb},
        {f.Usb, f.Zip, "/media/usb/Live.zip", f.Usb},
        {f.Photos, f.P, "D:\\Photos\\p.jpg", f.Win},
        {f.Music, moved, "/media/usb/Rock/moved.txt", moved},
    };
    for (const Case& c : cases) {
        const auto where = ListedObjectLocation(f.Node(c.listedIn), c.object);
        ASSERT_TRUE(where) << c.path;
        EXPECT_EQ(where->Path, c.path);
        EXPECT_EQ(where->Owner, c.owner) << c.path;
    }
}

// The existence callback consults a fixed set instead of the file system and ignores its flag.
TEST(MediaPaths, StoredPathsAreReRootedOnTheCurrentMountPoint)
{
    std::set<std::string> present{"/media/bob/STICK/Photos/2008", "/m/Photos/2008", "/m/2008"};
    // Captures present by reference, so the set must outlive every PathOnVolume call below.
    const TPathExists exists = [&](const std::string& p, bool) { return present.count(p) > 0; };
    PFileObject disk = test::MakeDisk(nullptr, "/media/usb/", "d", dtRemovable, "1");
    PFileObject rootDisk = test::MakeDisk(nullptr, "/", "r", dtFixed, "2");
    PFileObject added = Make(nullptr, "2008", okFolder);
    added->SetPath("/media/alice/USB/Photos/2008");
    struct Case {
        const char* name;
        std::string stored;
        PFileObject owner;
        std::string mount;
        std::optional<std::string> expected;
    } cases[] = {
        {"drive letter", "D:\\Photos\\p.jpg", disk, "/media/win", "/media/win/Photos/p.jpg"},
        {"drive root", "D:\\", disk, "/media/win", "/media/win"},
        {"below a disk", "/media/usb/Rock/a.mp3", disk, "/run/media/u/USB", "/run/media/u/USB/Rock/a.mp3"},
        {"the disk itself", "/media/usb/", disk, "/run/media/u/USB", "/run/media/u/USB"},
        {"not below its disk", "/elsewhere/x", disk, "/mnt", std::nullopt},
        {"disk mounted at /", "/etc/x", rootDisk, "/mnt/old", "/mnt/old/etc/x"},
        {"added folder under a new mount", "/media/alice/USB/Photos/2008/a.jpg", added, "/media/bob/STICK",
         "/media/bob/STICK/Photos/2008/a.jpg"},
        {"the longest ancestor wins", "/media/alice/USB/Photos/2008", added, "/m", "/m/2008"},
        {"no ancestor exists there", "/media/alice/USB/Photos/2008", added, "/nowhere", std::nullopt},
    };
    for (const Case& c : cases) {
        TVolume v = MakeVolume(c.mount, dtRemovable, "1");
        EXPECT_EQ(PathOnVolume(c.stored, *c.owner, v, exists), c.expected) << c.name;
    }
    for (PFileObject o : {disk, rootDisk, added})
        FreeObjectTree(o);
}

TEST(MediaPaths, RealFoldersAsMountPoints)
{
    namespace fs = std::filesystem;
    // The process id keeps concurrent runs from sharing a directory.
    const fs::path mount = fs::temp_directory_path() / ("dexorin-media-" + std::to_string(::getpid()));
    fs::create_directories(mount / "Photos" / "2008");
    std::ofstream(mount / "Photos" / "2008" / "a.jpg") << "x";
    PFileObject added = Make(nullptr, "2008", okFolder);
    added->SetPath("/media/alice/USB/Photos/2008");
    const TVolume v = MakeVolume(mount.string(), dtRemovable, "1");

    const auto path = PathOnVolume("/media/alice/USB/Photos/2008/a.jpg", *added, v, PathExistsOnDisk);
    ASSERT_TRUE(path);
    EXPECT_EQ(*path, (mount / "Photos" / "2008" / "a.jpg").string());
    EXPECT_TRUE(PathExistsOnDisk(*path, false));
    // With the flag true the path must be a directory, so the file fails and the mount folder
    // passes.
    EXPECT_FALSE(PathExistsOnDisk(*path, true));
    EXPECT_TRUE(PathExistsOnDisk(mount.string(), true));
    EXPECT_FALSE(PathExistsOnDisk((mount / "missing").string(), false));
    FreeObjectTree(added);
    fs::remove_all(mount);
}

TEST(MediaPaths, LocateVolumeBySerialInMountPointOrderWithRetrySkipCancel)
{
    PFileObject owner = test::MakeDisk(nullptr, "/media/usb/", "My Stick", dtRemovable, "1234ABCD");
    TVolume notReady = MakeVolume("/media/0", dtRemovable, "1234ABCD");
    notReady.Ready = false;
    TFixedVolumeTable table({MakeVolume("/media/z", dtRemovable, "1234ABCD"), notReady,
                             MakeVolume("/media/b", dtFixed, "1234ABCD"),
                             MakeVolume("/media/c", dtRemovable, "1234abcd")});
    // Two copies: the first mount point in order wins; not ready and other drive types do not count.
    TLocateResult r = LocateVolume(table, *owner, nullptr);
    EXPECT_EQ(r.Status, TLocateStatus::Found);
    EXPECT_EQ(r.Volume.MountPoint, "/media/c");

    TFixedVolumeTable empty({});
    std::vector<TInsertVolumeRequest> asked;
    r = LocateVolume(empty, *owner, [&](const TInsertVolumeRequest& q) {
        asked.push_back(q);
        // The prompt makes the medium appear before answering Retry, so the second look finds
        // /media/late after a single question.
        empty.Volumes().push_back(MakeVolume("/media/late", dtRemovable, "1234ABCD"));
        return TInsertVolumeAnswer::Retry;
    });
    EXPECT_EQ(r.Status, TLocateStatus::Found);
    EXPECT_EQ(r.Volume.MountPoint, "/media/late");
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0].Caption, "My Stick");
    EXPECT_EQ(asked[0].VolumeLabel, "LABEL");
    EXPECT_EQ(asked[0].SerialNumber, "1234ABCD");
    EXPECT_EQ(asked[0].DriveTypeText, "REMOVABLE");

    TFixedVolumeTable none({});
    // Skip and Cancel answers end the search with the matching status.
    for (auto [answer, status] : {std::pair{TInsertVolumeAnswer::Skip, TLocateStatus::Skip},
                                  std::pair{TInsertVolumeAnswer::Cancel, TLocateStatus::Cancel}})
        EXPECT_EQ(LocateVolume(none, *owner, [a = answer](const TInsertVolumeRequest&) { return a; }).Status,
                  status);
    EXPECT_EQ(DriveTypeText(dtCdRom), "CDROM");
    EXPECT_EQ(DriveTypeText(7), "none");
    FreeObjectTree(owner);
}

// Copies of one identity (tmpfs and overlay mounts share theirs): the one that still holds the
// owner's stored path wins, and an owner stored without a serial number is found by that path.
TEST(MediaPaths, LocateVolumePrefersTheVolumeStillHoldingTheStoredPath)
{
    // Two RAM-disk volumes share one serial number; only the second holds the data folder at the
    // stored path.
    test::TempTree tree;
    tree.Dir("first/data").Dir("second/data");
    const std::string stored = tree.Path("second/data");
    TFixedVolumeTable table({MakeVolume(tree.Path("first"), dtRamDisk, "5EA1ED00"),
                             MakeVolume(tree.Path("second"), dtRamDisk, "5EA1ED00"),
                             MakeVolume(tree.Path("other"), dtFixed, "0000FFFF")});
    struct Case {
        const char* what;
        std::string serial;
        std::uint8_t driveType;
        std::string path;
        std::optional<std::string> mountPoint; // nullopt: not found
    };
    const Case cases[] = {
        {"same identity, stored path present", "5EA1ED00", dtRamDisk, stored, tree.Path("second")},
        {"same identity, stored path gone", "5EA1ED00", dtRamDisk, tree.Path("gone/data"),
         tree.Path("first")},
        {"no serial, stored path present", "", 0, stored, tree.Path("second")},
        {"no serial, stored path gone", "", 0, tree.Path("gone/data"), std::nullopt},
        {"another identity at the stored path", "12345678", dtRamDisk, stored, std::nullopt},
    };
    for (const Case& c : cases) {
        PFileObject owner = Make(nullptr, "data", okFolder);
        owner->SetPath(c.path);
        owner->SetSerialNumber(c.serial);
        owner->SetDriveType(c.driveType);
        const TLocateResult r = LocateVolume(table, *owner, nullptr);
        EXPECT_EQ(r.Status == TLocateStatus::Found, c.mountPoint.has_value()) << c.what;
        // The mount point is compared only for cases expected to be found.
        if (c.mountPoint && r.Status == TLocateStatus::Found) {
            EXPECT_EQ(r.Volume.MountPoint, *c.mountPoint) << c.what;
            // Found where it was scanned, it keeps its path.
            if (c.path == stored) {
                EXPECT_EQ(PathOnVolume(c.path, *owner, r.Volume, PathExistsOnDisk), stored);
            }
        }
        FreeObjectTree(owner);
    }
}

// Logs each callback as a string so a test compares the whole call sequence; the insert prompt
// always cancels, existence is looked up in Present and AskContinue answers ContinueAnswer.
struct TOpenLog {
    std::vector<std::string> Events;
    std::set<std::string> Present;
    bool ContinueAnswer = true;

    TOpenOnMedia How()
    {
        TOpenOnMedia how;
        how.AskInsertVolume = [this](const TInsertVolumeRequest& q) {
            Events.push_back("insert " + q.Caption);
            return TInsertVolumeAnswer::Cancel;
        };
        how.Exists = [this](const std::string& p, bool) { return Present.count(p) > 0; };
        how.Open = [this](const std::string& p) { Events.push_back("open " + p); };
        how.Explore = [this](const std::string& folder, const std::string& item) {
            Events.push_back("explore " + folder + " " + item);
        };
        how.ShowCannotExecute = [this] { Events.push_back("cannot"); };
        how.AskContinue = [this](std::string_view caption) {
            Events.push_back("continue? " + std::string(caption));
            return ContinueAnswer;
        };
        return how;
    }
};

TEST(MediaPaths, ExecuteAndExploreFromTheNewMountPoint)
{
    TBrowseFixture f;
    PFileObject c = Make(f.Rock, "c.mp3", okFile, 1);
    TFixedVolumeTable table({MakeVolume("/run/media/USB", dtRemovable, "1234ABCD")});
    TBrowseSelection sel;
    sel.Node = f.Node(f.Rock);
    sel.Focus = TFocus::Contents;
    sel.SelectedItems = {c, f.A, f.B};

    TOpenLog log;
    log.Present = {"/run/media/USB/Rock/a.mp3", "/run/media/USB/Rock/c.mp3", "/run/media/USB/Rock"};
    // b.mp3 is not in Present, so its turn asks whether to continue, and the answer true goes on
    // to c.mp3.
    ExecuteObjects(sel, table, log.How());
    EXPECT_EQ(log.Events, (std::vector<std::string>{"open /run/media/USB/Rock/a.mp3", "continue? b.mp3",
                                                    "open /run/media/USB/Rock/c.mp3"}));

    log.Events.clear();
    sel.SelectedItems = {f.B};
    ExecuteObjects(sel, table, log.How());
    // With the only selected item missing, the command reports that nothing can be executed and
    // does not ask to continue.
    EXPECT_EQ(log.Events, (std::vector<std::string>{"cannot"}));

    log.Events.clear();
    ExploreObjects(sel, table, log.How()); // exploring always asks
    EXPECT_EQ(log.Events, (std::vector<std::string>{"continue? b.mp3"}));

    log.Events.clear();
    sel.SelectedItems = {f.A};
    // Exploring passes the containing folder, with a trailing slash, and the item; with the tree
    // focused, executing opens Rock's own folder.
    ExploreObjects(sel, table, log.How());
    sel.Focus = TFocus::Tree;
    ExecuteObjects(sel, table, log.How());
    EXPECT_EQ(log.Events, (std::vector<std::string>{"explore /run/media/USB/Rock/ /run/media/USB/Rock/a.mp3",
                                                    "open /run/media/USB/Rock"}));

    log.Events.clear();
    log.Present = {"/run/media/USB/Live.zip"};
    TBrowseSelection onDisk;
    onDisk.Node = f.Node(f.Usb);
    onDisk.Focus = TFocus::Contents;
    onDisk.SelectedItems = {f.Zip}; // an archive is a file on its medium
    ExploreObjects(onDisk, table, log.How());
    EXPECT_EQ(log.Events, (std::vector<std::string>{"explore /run/media/USB/ /run/media/USB/Live.zip"}));

    log.Events.clear();
    TFixedVolumeTable none({});
    sel.Focus = TFocus::Contents;
    sel.SelectedItems = {f.A, f.B};
    ExecuteObjects(sel, none, log.How()); // Cancel at the insert question ends the command
    // The insert question names the disk's caption and its stored location.
    EXPECT_EQ(log.Events, (std::vector<std::string>{"insert USB (/media/usb)"}));
}

} // namespace
} // namespace dexorin
