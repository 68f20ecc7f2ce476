/*
 * Exercises the synchronisation of catalogued objects with their media through SynchronizeObjects,
 * and the helpers CompareForSync, SameFileMoved, CorruptedOnMedium and SyncSummary on their own.
 * TSyncFixture keeps the browse fixture's catalog and adds a fake medium with the catalogued USB
 * serial, mounted at a new path. Its callbacks answer existence checks and rescans from that
 * medium. They record each question put to the user in Questions and answer from the queued
 * Answers and Inserts. Each test builds a fresh fixture, sometimes swaps one callback for a
 * hand-built scan or a refusal, runs one sync in tree or contents focus, and then checks the
 * scanned paths, the result counts, the rebuilt objects and the catalog's stats.
 */
#include "core/browse/Sync.h"

#include "core/scan/ContentHash.h"
#include "tests/core/browse/BrowseFixture.h"

#include <gtest/gtest.h>

namespace dexorin {
namespace {

using test::Make;
using test::MakeVolume;
using test::TBrowseFixture;
using test::TFakeMedia;

// The fixture's USB disk (serial 1234ABCD) now mounted under another mount point:
//   /run/media/u/USB/Rock/a.mp3    111 bytes (changed)
//   /run/media/u/USB/Rock/new.mp3    5 bytes (new; b.mp3 is gone)
//   /run/media/u/USB/notes.txt      50 bytes
struct TSyncFixture : TBrowseFixture {
    // Answers the Exists and Rescan callbacks; ScannedPaths and Scans record every rescan, so
    // tests can prove which paths were scanned or that none were.
    TFakeMedia Media;
    // Starts empty; the constructor lists the USB volume, and tests push more volumes or clear the
    // table to leave the medium unmounted.
    TFixedVolumeTable Volumes{{}};
    TScanOptions Options;
    // Each question in the order asked, as "insert <caption>" or "delete <caption>"; tests compare
    // the whole list or its size.
    std::vector<std::string> Questions;
    std::vector<TDeleteAnswer> Answers;       // for the contents-list question, in turn
    std::vector<TInsertVolumeAnswer> Inserts; // for the insert-volume dialog, in turn
    // ConfirmDelete's answer for tree focus; it is read through this at each call, so it may be
    // set after Callbacks() is built.
    bool ConfirmTree = true;

    TSyncFixture()
    {
        // Same serial as the catalogued disk under another mount point, so the sync has to find
        // the disk by serial and map catalog paths onto /run/media/u/USB.
        const TVolume usb = MakeVolume("/run/media/u/USB", dtRemovable, "1234ABCD", "USB");
        Volumes.Volumes().push_back(usb);
        Media.Volume(usb);
        Media.Dir("/run/media/u/USB/Rock");
        Media.File("/run/media/u/USB/Rock/a.mp3", 111);
        Media.File("/run/media/u/USB/Rock/new.mp3", 5);
        Media.File("/run/media/u/USB/notes.txt", 50);
    }

    // The lambdas capture this, so the fixture must outlive the callbacks; the queues are read at
    // call time and consumed front first.
    TSyncCallbacks Callbacks()
    {
        TSyncCallbacks cb;
        cb.Exists = [this](const std::string& p, bool dir) { return Media.Exists(p, dir); };
        cb.Rescan = [this](const std::string& p, const TScanOptions&) { return Media.Scan(p); };
        cb.AskInsertVolume = [this](const TInsertVolumeRequest& q) {
            Questions.push_back("insert " + q.Caption);
            // An empty queue answers Cancel, so a test that queues nothing cancels at the first
            // insert-volume question.
            const auto a = Inserts.empty() ? TInsertVolumeAnswer::Cancel : Inserts.front();
            if (!Inserts.empty()) Inserts.erase(Inserts.begin());
            return a;
        };
        cb.ConfirmDelete = [this](std::string_view caption) {
            Questions.push_back("delete " + std::string(caption));
            return ConfirmTree;
        };
        cb.AskDelete = [this](std::string_view caption) {
            Questions.push_back("delete " + std::string(caption));
            // Same queue rule for deletions: queuing {Yes, Cancel} answers Yes, then Cancel, and
            // Cancel again for every later question.
            const auto a = Answers.empty() ? TDeleteAnswer::Cancel : Answers.front();
            if (!Answers.empty()) Answers.erase(Answers.begin());
            return a;
        };
        return cb;
    }

    // The tree node of the given object is the selection's node; rows stand for the contents-list
    // selection and matter only in contents focus.
    TSyncResult Sync(TFocus focus, PFileObject node, std::vector<PFileObject> rows = {})
    {
        TBrowseSelection sel;
        sel.Focus = focus;
        sel.Node = Node(node);
        sel.SelectedItems = std::move(rows);
        return SynchronizeObjects(Model, sel, Volumes, Options, Callbacks());
    }

    // Matches ObjectCaption, so a display name such as "Hard" finds the object even though its
    // name on the medium differs; returns nullptr when no child matches.
    PFileObject ChildCaptioned(PFileObject parent, std::string_view caption)
    {
        for (PFileObject c : *parent->Children)
            if (ObjectCaption(*c) == caption) return c;
        return nullptr;
    }
};

TEST(Sync, TreeModeReplacesTheNodeWithAFreshScanUnderTheNewMountPoint)
{
    TSyncFixture f;
    // The display name and comment set here must survive the rescan: the fresh folder is looked up
    // by caption "Hard", though the medium calls it Rock.
    f.Rock->SetDisplayName("Hard");
    f.Rock->SetComment("my rock");
    f.A->SetComment("old a");
    f.B->SetComment("old b");
    AttachLoadedCatalog(f.Model);
    const TSyncResult r = f.Sync(TFocus::Tree, f.Rock);

    // Only Rock's path, mapped onto the new mount point, is scanned, not the whole disk.
    EXPECT_EQ(f.Media.ScannedPaths, (std::vector<std::string>{"/run/media/u/USB/Rock"}));
    EXPECT_TRUE(r.AnyVolumeFound);
    EXPECT_EQ(r.Replaced, 1u);
    PFileObject fresh = f.ChildCaptioned(f.Usb, "Hard");
    ASSERT_NE(fresh, nullptr);
    EXPECT_NE(fresh, f.Rock);
    EXPECT_EQ(fresh->Comment(), "my rock");
    EXPECT_EQ(f.ChildCaptioned(fresh, "a.mp3")->Comment(), "old a");
    EXPECT_EQ(f.ChildCaptioned(fresh, "new.mp3")->Comment(), "");
    // The change paths start from the caption "Hard", not from the name on the medium.
    EXPECT_EQ(r.Changes.Added, std::vector<std::string>{"Hard/new.mp3"});
    EXPECT_EQ(r.Changes.Removed, std::vector<std::string>{"Hard/b.mp3"});
    EXPECT_EQ(r.Changes.Changed, std::vector<std::string>{"Hard/a.mp3"}); // 100 -> 111 bytes
    // The old node leaves the tree and the change selects the node of the fresh copy in its place.
    EXPECT_EQ(f.Node(f.Rock), nullptr);
    EXPECT_EQ(r.Change.Select, f.Node(fresh));
    EXPECT_EQ(f.Model.Removed.Count(), 1u);
    EXPECT_TRUE(f.StatsConsistent());
    EXPECT_TRUE(f.Catalog.Modified);
}

TEST(Sync, KeepCommentsDecidesTheDiskCaption)
{
    for (bool keep : {true, false}) {
        TSyncFixture f;
        f.Options.KeepCommentsOnSync = keep;
        // The whole disk is synchronised in tree focus, so the disk object itself is replaced.
        f.Sync(TFocus::Tree, f.Usb);
        const TTreeNode* music = f.Node(f.Music);
        // Still one disk under Music: the old disk is taken out rather than kept beside the new
        // one.
        ASSERT_EQ(music->Children.size(), 1u);
        // Synchronising never numbers the caption: the old disk leaves first.
        EXPECT_EQ(music->Children[0]->Text, keep ? "USB (/media/usb)" : "USB (/run/media/u/USB)");
        EXPECT_EQ(music->Children[0]->Data->Kind, okDisk);
        EXPECT_TRUE(f.StatsConsistent());
    }
}

TEST(Sync, TreeModeMissingObjectIsDeletedOnlyWhenConfirmed)
{
    for (bool yes : {true, false}) {
        TSyncFixture f;
        // With Rock's folder gone from the medium, tree focus asks ConfirmDelete once with caption
        // "Rock"; the node goes only when the answer is true.
        f.Media.Remove("/run/media/u/USB/Rock");
        f.ConfirmTree = yes;
        f.Sync(TFocus::Tree, f.Rock);
        EXPECT_EQ(f.Questions, (std::vector<std::string>{"delete Rock"}));
        EXPECT_EQ(f.Media.Scans, 0); // never an empty scan
        EXPECT_EQ(f.Node(f.Rock) == nullptr, yes);
        EXPECT_TRUE(f.StatsConsistent());
    }
}

// Each case starts with an empty volume table, so the USB serial cannot be found and the
// insert-volume question is asked.
TEST(Sync, InsertVolumeAnswers)
{
    struct Case {
        const char* name;
        std::vector<TInsertVolumeAnswer> answers;
        bool mountOnRetry;
        int scans;
        bool modified;
    } cases[] = {
        {"cancel", {TInsertVolumeAnswer::Cancel}, false, 0, false},
        {"skip", {TInsertVolumeAnswer::Skip}, false, 0, false},
        {"retry after inserting", {TInsertVolumeAnswer::Retry}, true, 1, true},
    };
    for (const Case& c : cases) {
        TSyncFixture f;
        f.Volumes.Volumes().clear();
        f.Inserts = c.answers;
        TSyncCallbacks cb = f.Callbacks();
        // Replaces the fixture's recording callback, so Questions stays empty here; for Retry it
        // mounts the medium before answering, so the next lookup finds it.
        cb.AskInsertVolume = [&](const TInsertVolumeRequest&) {
            if (c.mountOnRetry)
                f.Volumes.Volumes().push_back(MakeVolume("/run/media/u/USB", dtRemovable, "1234ABCD"));
            return c.answers.front();
        };
        TBrowseSelection sel;
        sel.Focus = TFocus::Tree;
        sel.Node = f.Node(f.Rock);
        const TSyncResult r = SynchronizeObjects(f.Model, sel, f.Volumes, f.Options, cb);
        EXPECT_EQ(f.Media.Scans, c.scans) << c.name;
        EXPECT_EQ(f.Catalog.Modified, c.modified) << c.name;
        // AnyVolumeFound follows Modified here because only the retry case ever finds the volume
        // and replaces Rock.
        EXPECT_EQ(r.AnyVolumeFound, c.modified) << c.name;
    }
}

// Only what changed the catalog marks it modified: finding the medium alone does not.
TEST(Sync, OnlyAReplacementOrADeletionMarksTheCatalogModified)
{
    struct Case {
        const char* Name;
        bool Cancelled; // the re-scan gives nothing back
        bool Missing;   // the object is gone from its medium
        bool Modified;
    } cases[] = {
        {"replaced", false, false, true},
        {"re-scan cancelled", true, false, false},
        {"deleted as missing", false, true, true},
    };
    for (const Case& c : cases) {
        TSyncFixture f;
        if (c.Missing) f.Media.Remove("/run/media/u/USB/Rock");
        TSyncCallbacks cb = f.Callbacks();
        // A rescan that returns nullptr stands for a cancelled scan: the volume is found, yet
        // nothing is replaced or marked modified.
        if (c.Cancelled) cb.Rescan = [](const std::string&, const TScanOptions&) { return nullptr; };
        TBrowseSelection sel;
        sel.Focus = TFocus::Tree;
        sel.Node = f.Node(f.Rock);
        const TSyncResult r = SynchronizeObjects(f.Model, sel, f.Volumes, f.Options, cb);
        EXPECT_TRUE(r.AnyVolumeFound) << c.Name;
        // Exactly one of Replaced or Deleted counts Rock in the modifying cases: replaced when
        // present, deleted when missing.
        EXPECT_EQ(r.Replaced + r.Deleted, c.Modified ? 1u : 0u) << c.Name;
        EXPECT_EQ(f.Catalog.Modified, c.Modified) << c.Name;
    }
}

TEST(Sync, TwoCopiesWithOneSerialUseTheFirstMountPoint)
{
    TSyncFixture f;
    // Listed after the USB volume with the same serial, yet this copy is the one whose path is
    // scanned.
    const TVolume copy = MakeVolume("/media/a-copy", dtRemovable, "1234ABCD");
    f.Volumes.Volumes().push_back(copy);
    f.Media.Volume(copy);
    f.Media.Dir("/media/a-copy/Rock");
    f.Sync(TFocus::Tree, f.Rock);
    EXPECT_EQ(f.Media.ScannedPaths, (std::vector<std::string>{"/media/a-copy/Rock"}));
}

TEST(Sync, ContentsModeReplacesEachSelectedObjectByItsOwnScan)
{
    TSyncFixture f;
    f.Notes->SetComment("keep me");
    // Replacing Rock moves notes.txt up the list, yet each selected object is handled once.
    const TSyncResult r = f.Sync(TFocus::Contents, f.Usb, {f.Notes, f.Rock, f.Music});
    EXPECT_EQ(f.Media.ScannedPaths,
              (std::vector<std::string>{"/run/media/u/USB/Rock", "/run/media/u/USB/notes.txt"}));
    EXPECT_EQ(r.Replaced, 2u);
    // USB keeps Rock, notes.txt and Live.zip: replacement swaps objects without adding or losing
    // any.
    EXPECT_EQ(f.Usb->ChildCount(), 3u); // Live.zip stays
    EXPECT_EQ(f.ChildCaptioned(f.Usb, "notes.txt")->Comment(), "keep me");
    EXPECT_NE(f.ChildCaptioned(f.Usb, "Rock"), f.Rock);
    EXPECT_TRUE(f.StatsConsistent());
    EXPECT_TRUE(r.Change.ListChanged);
}

TEST(Sync, ContentsModeDeletionAnswers)
{
    using A = TDeleteAnswer;
    struct Case {
        const char* name;
        std::vector<A> answers;
        std::size_t questions;
        std::size_t deleted;
    } cases[] = {
        {"yes to all asks once", {A::YesToAll}, 1, 3},
        {"no to all asks once", {A::NoToAll}, 1, 0},
        {"yes and no ask each time", {A::Yes, A::No, A::Yes}, 3, 2},
        {"cancel ends the loop", {A::Yes, A::Cancel}, 2, 1},
    };
    for (const Case& c : cases) {
        TSyncFixture f;
        // With a.mp3 removed, b.mp3 absent from the medium and gone.mp3 only in the catalog, all
        // three selected rows are missing and offered for deletion.
        f.Media.Remove("/run/media/u/USB/Rock/a.mp3");
        PFileObject gone = Make(f.Rock, "gone.mp3", okFile, 7);
        // Adding gone.mp3 by hand leaves the stored stats stale, so they are recomputed before the
        // sync checks them.
        f.Catalog.RecomputeStats();
        f.Answers = c.answers;
        const TSyncResult r = f.Sync(TFocus::Contents, f.Rock, {f.A, f.B, gone});
        EXPECT_EQ(f.Questions.size(), c.questions) << c.name;
        EXPECT_EQ(r.Deleted, c.deleted) << c.name;
        // Rock holds a.mp3, b.mp3 and gone.mp3 before the sync, so each deletion takes one from
        // three.
        EXPECT_EQ(f.Rock->ChildCount(), 3 - c.deleted) << c.name;
        // Missing objects are asked about, never rescanned.
        EXPECT_EQ(f.Media.Scans, 0) << c.name;
        EXPECT_TRUE(f.StatsConsistent()) << c.name;
    }
}

TEST(Sync, DirectlyAddedFileUsesItsOwnPathAndIdentity)
{
    TSyncFixture f;
    PFileObject shot = Make(f.Music, "x.jpg", okFile, 3);
    // The file carries its own path, drive type and serial, so the sync looks up the CAM00001
    // volume rather than the disk above it and maps /media/cam onto /run/media/CAM.
    shot->SetPath("/media/cam/DCIM/x.jpg");
    shot->SetDriveType(dtRemovable);
    shot->SetSerialNumber("CAM00001");
    shot->SetComment("holiday");
    f.Catalog.RecomputeStats();
    const TVolume cam = MakeVolume("/run/media/CAM", dtRemovable, "CAM00001");
    f.Volumes.Volumes().push_back(cam);
    f.Media.Volume(cam);
    f.Media.Dir("/run/media/CAM/DCIM");
    f.Media.File("/run/media/CAM/DCIM/x.jpg", 9);
    f.Sync(TFocus::Contents, f.Music, {shot});
    EXPECT_EQ(f.Media.ScannedPaths, (std::vector<std::string>{"/run/media/CAM/DCIM/x.jpg"}));
    PFileObject fresh = f.ChildCaptioned(f.Music, "x.jpg");
    ASSERT_NE(fresh, nullptr);
    // The size comes from the new scan (3 becomes 9) while the comment stays.
    EXPECT_EQ(fresh->Size, 9);
    EXPECT_EQ(fresh->Comment(), "holiday");
    EXPECT_TRUE(f.StatsConsistent());
}

TEST(Sync, CatalogMadeOnWindowsFindsItsDiskBySerial)
{
    TSyncFixture f;
    // The disk above Photos is found through serial CAFE0001 at /mnt/win, wherever the catalog
    // first recorded it.
    const TVolume win = MakeVolume("/mnt/win", dtFixed, "CAFE0001");
    f.Volumes.Volumes().push_back(win);
    f.Media.Volume(win);
    f.Media.Dir("/mnt/win/Photos");
    f.Media.File("/mnt/win/Photos/p.jpg", 10);
    f.Sync(TFocus::Tree, f.Photos);
    EXPECT_EQ(f.Media.ScannedPaths, (std::vector<std::string>{"/mnt/win/Photos"}));
}

TEST(Sync, AnArchiveIsLookedForAsAFile)
{
    TSyncFixture f;
    // Live.zip exists on the medium as a plain file, so it is rescanned rather than offered for
    // deletion.
    f.Media.File("/run/media/u/USB/Live.zip", 70);
    f.Sync(TFocus::Tree, f.Zip);
    EXPECT_TRUE(f.Questions.empty()); // not offered for deletion
    EXPECT_EQ(f.Media.ScannedPaths, (std::vector<std::string>{"/run/media/u/USB/Live.zip"}));
    EXPECT_TRUE(f.StatsConsistent());
}

TEST(Sync, ObjectsInsideArchivesAndGroupsArePassedOver)
{
    TSyncFixture f;
    // The first sync selects an object inside the archive, and the second a group; neither
    // resolves to a medium, so nothing is asked or changed.
    const TSyncResult a = f.Sync(TFocus::Contents, f.Zip, {f.Live});
    const TSyncResult b = f.Sync(TFocus::Tree, f.Music);
    EXPECT_FALSE(a.AnyVolumeFound);
    EXPECT_FALSE(b.AnyVolumeFound);
    EXPECT_TRUE(f.Questions.empty());
    EXPECT_FALSE(f.Catalog.Modified);
}

} // namespace
} // namespace dexorin

namespace dexorin {
namespace {
// Renamed children are matched by their names on the medium, so a sync keeps their captions and
// comments; the folder above a re-scanned file takes the file's new size.
TEST(Sync, RenamedChildrenKeepTheirCaptionsAndFoldersTheirSums)
{
    {
        TSyncFixture f;
        // The display name "Anthem" is carried onto the fresh object, which is matched to a.mp3 by
        // its name on the medium.
        f.A->SetDisplayName("Anthem");
        f.A->SetComment("the loud one");
        AttachLoadedCatalog(f.Model);
        f.Sync(TFocus::Tree, f.Rock);
        PFileObject fresh = f.ChildCaptioned(f.Usb, "Rock");
        ASSERT_NE(fresh, nullptr);
        PFileObject anthem = f.ChildCaptioned(fresh, "Anthem");
        ASSERT_NE(anthem, nullptr);
        EXPECT_EQ(anthem->Name(), "a.mp3");
        EXPECT_EQ(anthem->Comment(), "the loud one");
    }
    {
        TSyncFixture f;
        f.Sync(TFocus::Contents, f.Rock, {f.A}); // a.mp3 grew from 100 to 111 bytes
        // Rock held a.mp3 (100) and b.mp3 (200), which makes 300; only a.mp3 is rescanned at 111,
        // so Rock's sum becomes 311.
        EXPECT_EQ(f.Rock->Size, 311);
        EXPECT_TRUE(f.StatsConsistent());
    }
}
} // namespace
} // namespace dexorin

namespace dexorin {
namespace {
using test::Make;

// Sets Date after Make, as moved-file pairing compares size and date.
PFileObject MakeFile(PFileObject parent, std::string_view name, std::int64_t size, double date)
{
    PFileObject o = Make(parent, name, okFile, size);
    o->Date = date;
    return o;
}

// A file that vanished and one that appeared are one file moved when nothing else could be it:
// same size and date, and no second candidate on either side.
TEST(Sync, MovedFilesArePairedOnlyWhenTheMatchIsUnambiguous)
{
    struct Case {
        const char* Name;
        std::vector<std::pair<std::string, double>> Gone, Appeared; // name, date; 10 bytes each
        std::vector<std::pair<std::string, std::string>> Moved;
        std::size_t Added, Removed;
    } cases[] = {
        {"renamed", {{"a", 1.0}}, {{"b", 1.0}}, {{"R/a", "R/b"}}, 0, 0},
        {"moved into a new folder", {{"a", 1.0}}, {{"sub/a", 1.0}}, {{"R/a", "R/sub/a"}}, 1, 0},
        {"another date is another file", {{"a", 1.0}}, {{"b", 2.0}}, {}, 1, 1},
        {"two gone, one appeared", {{"a", 1.0}, {"b", 1.0}}, {{"c", 1.0}}, {}, 1, 2},
        {"one gone, two appeared", {{"a", 1.0}}, {{"b", 1.0}, {"c", 1.0}}, {}, 2, 1},
        {"two pairs told apart by date",
         {{"a", 1.0}, {"b", 2.0}},
         {{"c", 2.0}, {"d", 1.0}},
         {{"R/a", "R/d"}, {"R/b", "R/c"}},
         0,
         0},
    };
    for (const Case& c : cases) {
        // Both trees share root "R" and an unchanged file "same", so only the case's own files can
        // show up as added, removed or moved.
        const TOwnedObject oldTop(Make(nullptr, "R", okFolder)), freshTop(Make(nullptr, "R", okFolder));
        TFileObject& old = *oldTop;
        TFileObject& fresh = *freshTop;
        MakeFile(&old, "same", 3, 0.5);
        MakeFile(&fresh, "same", 3, 0.5);
        for (const auto& [name, date] : c.Gone)
            MakeFile(&old, name, 10, date);
        for (const auto& [name, date] : c.Appeared) {
            TFileObject* parent = &fresh;
            std::string leaf = name;
            // A "sub/" name is placed in a new folder "sub" of the fresh tree; that folder counts
            // as one added entry, as the "moved into a new folder" case expects.
            if (name.starts_with("sub/")) {
                parent = Make(&fresh, "sub", okFolder);
                leaf = name.substr(4);
            }
            MakeFile(parent, leaf, 10, date);
        }
        TSyncChanges changes;
        const std::vector<TMovedFile> moved = CompareForSync(old, fresh, "R", changes);
        // Sorted because the order in which CompareForSync reports pairs is not part of what is
        // checked.
        auto sortedMoves = changes.Moved;
        std::sort(sortedMoves.begin(), sortedMoves.end());
        EXPECT_EQ(sortedMoves, c.Moved) << c.Name;
        EXPECT_EQ(moved.size(), c.Moved.size()) << c.Name;
        EXPECT_EQ(changes.Added.size(), c.Added) << c.Name;
        EXPECT_EQ(changes.Removed.size(), c.Removed) << c.Name;
        // Every file keeps its size and none is the same path with another size, so nothing counts
        // as changed.
        EXPECT_TRUE(changes.Changed.empty()) << c.Name;
    }
}

// Synchronising a folder where one file was removed, one added and one renamed: the renamed file
// keeps its caption and comment, and the summary names each.
TEST(Sync, ARenamedFileKeepsItsTextsAndTheSummaryNamesEveryChange)
{
    TSyncFixture f;
    // The dates let b.mp3 (200 bytes, date 2.0) pair with b-renamed.mp3, whereas a.mp3 (100, 1.0)
    // has no candidate and c.mp3 (7, 3.0) matches nothing.
    f.A->Date = 1.0;
    f.B->Date = 2.0;
    f.B->SetDisplayName("Bee");
    f.B->SetComment("second track");
    TSyncCallbacks cb = f.Callbacks();
    // Ignores the path and returns a hand-built Rock, so the medium's own files play no part.
    cb.Rescan = [](const std::string&, const TScanOptions&) {
        PFileObject rock = Make(nullptr, "Rock", okFolder);
        MakeFile(rock, "b-renamed.mp3", 200, 2.0); // a.mp3 is gone
        MakeFile(rock, "c.mp3", 7, 3.0);
        return rock;
    };
    TBrowseSelection sel;
    sel.Focus = TFocus::Tree;
    sel.Node = f.Node(f.Rock);
    const TSyncResult r = SynchronizeObjects(f.Model, sel, f.Volumes, f.Options, cb);

    PFileObject renamed = f.ChildCaptioned(f.ChildCaptioned(f.Usb, "Rock"), "Bee");
    ASSERT_NE(renamed, nullptr);
    EXPECT_EQ(renamed->Name(), "b-renamed.mp3");
    EXPECT_EQ(renamed->Comment(), "second track");
    // One line per kind of change, with its count and paths, in the order shown.
    EXPECT_EQ(SyncSummary(r.Changes),
              (std::vector<std::string>{"Added 1: Rock/c.mp3", "Removed 1: Rock/a.mp3",
                                        "Moved 1: Rock/b.mp3 -> Rock/b-renamed.mp3"}));
    EXPECT_TRUE(f.StatsConsistent());
}

// Content hashes, where both files carry one of the same kind, decide whether a file moved
// (whatever its date) and tell a file that rotted under an unchanged size and date.
TEST(Sync, HashesPairMovedFilesAndTellCorruptedOnes)
{
    // x and y are hashes of one kind and s of another, so the cases separate equal, differing and
    // incomparable hashes.
    const std::string x = HashBytes("x", THashKind::Xxh128), y = HashBytes("y", THashKind::Xxh128);
    const std::string s = HashBytes("x", THashKind::Sha256);
    struct Case {
        const char* Name;
        double FreshDate;
        std::string OldHash, FreshHash;
        bool Moved, Corrupted;
    } cases[] = {
        {"same hash, new date", 2.0, x, x, true, false},   {"other hash, same date", 1.0, x, y, false, true},
        {"other hash, new date", 2.0, x, y, false, false}, {"hash on one side only", 1.0, x, "", true, false},
        {"hashes of other kinds", 1.0, x, s, true, false}, {"no hashes, new date", 2.0, "", "", false, false},
    };
    for (const Case& c : cases) {
        const TOwnedObject old(MakeFile(nullptr, "a", 10, 1.0)),
            fresh(MakeFile(nullptr, "a", 10, c.FreshDate));
        old->SetInfo(kHashInfoKey, c.OldHash);
        fresh->SetInfo(kHashInfoKey, c.FreshHash);
        EXPECT_EQ(SameFileMoved(*old, *fresh), c.Moved) << c.Name;
        EXPECT_EQ(CorruptedOnMedium(*old, *fresh), c.Corrupted) << c.Name;
    }
}

// A synchronisation hashes with the kind the catalog holds: a.mp3 rotted (same size and date,
// another hash) and keeps its catalogued object; b.mp3 was renamed and got a new date, and is
// found by its hash with its comment. Without stored hashes the scan's own setting stands.
TEST(Sync, StoredHashesKeepCorruptedFilesAndFollowRenamedOnes)
{
    const std::string good = HashBytes("good", THashKind::Sha256), bad = HashBytes("bad", THashKind::Sha256);
    const std::string bee = HashBytes("bee", THashKind::Sha256);
    TSyncFixture f;
    f.A->Date = 1.0;
    f.A->SetInfo(kHashInfoKey, good);
    f.A->SetInfo("Artist", "Band");
    f.B->Date = 2.0;
    f.B->SetInfo(kHashInfoKey, bee);
    f.B->SetComment("second track");
    TSyncCallbacks cb = f.Callbacks();
    // Records the hash kind passed to Rescan, which should follow the Sha256 hashes stored in the
    // catalog.
    THashKind asked = THashKind::None;
    cb.Rescan = [&](const std::string&, const TScanOptions& options) {
        asked = options.ContentHashes;
        PFileObject rock = Make(nullptr, "Rock", okFolder);
        // Same size and date as catalogued a.mp3 but another hash, so it counts as corrupted and
        // the catalogued object with its old hash and Artist is kept.
        MakeFile(rock, "a.mp3", 100, 1.0)->SetInfo(kHashInfoKey, bad);
        // New name and date but the same hash as b.mp3, so it is paired as moved and keeps b.mp3's
        // comment.
        MakeFile(rock, "b-renamed.mp3", 200, 5.0)->SetInfo(kHashInfoKey, bee);
        return rock;
    };
    TBrowseSelection sel;
    sel.Focus = TFocus::Tree;
    sel.Node = f.Node(f.Rock);
    const TSyncResult r = SynchronizeObjects(f.Model, sel, f.Volumes, f.Options, cb);
    EXPECT_EQ(asked, THashKind::Sha256);
    EXPECT_EQ(
        SyncSummary(r.Changes),
        (std::vector<std::string>{"Corrupted 1: Rock/a.mp3", "Moved 1: Rock/b.mp3 -> Rock/b-renamed.mp3"}));
    PFileObject rock = f.ChildCaptioned(f.Usb, "Rock");
    ASSERT_NE(rock, nullptr);
    PFileObject kept = f.ChildCaptioned(rock, "a.mp3");
    ASSERT_NE(kept, nullptr);
    EXPECT_EQ(kept->InfoValue(kHashInfoKey), good);
    EXPECT_EQ(kept->InfoValue("Artist"), "Band");
    PFileObject renamed = f.ChildCaptioned(rock, "b-renamed.mp3");
    ASSERT_NE(renamed, nullptr);
    EXPECT_EQ(renamed->Comment(), "second track");
    EXPECT_TRUE(f.StatsConsistent());

    TSyncFixture plain;
    plain.Options.ContentHashes = THashKind::None;
    TSyncCallbacks cbPlain = plain.Callbacks();
    // Preset to another kind, so reading None afterwards shows that Rescan really received None.
    asked = THashKind::Xxh128;
    cbPlain.Rescan = [&](const std::string& p, const TScanOptions& options) {
        asked = options.ContentHashes;
        return plain.Media.Scan(p);
    };
    // Reuses the tree-focus selection with the plain fixture's Rock node.
    sel.Node = plain.Node(plain.Rock);
    (void)SynchronizeObjects(plain.Model, sel, plain.Volumes, plain.Options, cbPlain);
    EXPECT_EQ(asked, THashKind::None);
}

TEST(Sync, SummaryCountsAndShortensItsLists)
{
    // An empty change set yields one line; with a limit of 2, four changed names become "a, b and
    // 2 more".
    EXPECT_EQ(SyncSummary({}), std::vector<std::string>{"Nothing has changed"});
    TSyncChanges changes;
    changes.Changed = {"a", "b", "c", "d"};
    changes.Deleted = {"Old disk"};
    EXPECT_EQ(SyncSummary(changes, 2),
              (std::vector<std::string>{"Changed 4: a, b and 2 more", "Deleted as missing 1: Old disk"}));
}
} // namespace
} // namespace dexorin
