/*
 * Tests TFSScanner, which walks the given paths and builds a tree of TFileObject under Items(),
 * counting what it records in Statistics. Each test builds a temporary tree and sets Paths,
 * Options, Masks, the volume table and the hooks. It then runs the walk with Run on the calling
 * thread, or with Start and WaitForEnd on a background thread. The checks cover counts, sizes,
 * comments, attribute bits, unreadable marks and the order in which the hooks fire. Pause, Resume
 * and Abort act on the background walk from its own handlers or from the test thread. Descriptor
 * limits, very long and very deep paths, folders moved mid-walk and mounts inside the tree are
 * exercised too.
 */
#include "core/scan/FSScanner.h"

#include "core/util/Dates.h"
#include "tests/core/scan/ScanTestSupport.h"
#include "tests/support/TempTree.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <fcntl.h>
#include <functional>
#include <future>
#include <gtest/gtest.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <unistd.h>

namespace dexorin {
namespace {

using test::Child;
using test::DumpTree;
using test::TempTree;

// Bounds every wait on a background walk, so a hang fails the test instead of blocking it.
constexpr auto kDeadline = std::chrono::seconds(30);
// The files' bytes plus the links' own sizes, the lengths of the texts they hold: "a.txt", "sub",
// "missing" and "..".
constexpr std::int64_t kLinkSizes = 5 + 3 + 7 + 2;
// The standard tree's total is the sparse file's apparent size, 28 bytes of regular file content
// and the 17 bytes of link text (5 + 3 + 7 + 2).
constexpr std::int64_t kStandardTotal = TempTree::kSparseSize + 28 + kLinkSizes;

// A scanner over a fake, empty volume table whose results are freed with it.
struct ScanFixture {
    // at(0) throws std::out_of_range if the scan produced no top-level object.
    explicit ScanFixture(std::vector<TVolume> list = {}) : volumes(std::move(list)), scanner(volumes) {}
    TFileObject& Top() { return *scanner.Items().at(0); }
    // volumes is declared before scanner, so it is built first and destroyed last, outliving the
    // scanner that is given it.
    TFixedVolumeTable volumes;
    TFSScanner scanner;
};

TEST(FSScanner, StandardTreeRecordsEveryEntryWithoutFollowingLinks)
{
    const auto tree = TempTree::MakeStandard();
    // The link's date is moved a day before its target's, so the check below can tell the link's
    // own date from the one it points at.
    tree->Time("link-to-a", TempTree::kATxtDate - 86400); // a day older than its target
    ScanFixture s;
    s.scanner.Paths = {tree->Root()};
    s.scanner.Run();
    const TSearchStat& st = s.scanner.Statistics;
    // Seven folders include the top one. The 17 files include the four links, since links are
    // recorded as files. Running stays set after a synchronous Run; only the aborted background
    // walk below expects it cleared.
    EXPECT_EQ(st.FolderCount, 7);
    EXPECT_EQ(st.FileCount, 17);
    EXPECT_EQ(st.TotalSize, kStandardTotal);
    EXPECT_TRUE(st.Running);

    TFileObject& top = s.Top();
    EXPECT_EQ(top.Kind, okFolder);
    EXPECT_EQ(top.Size, kStandardTotal); // a folder's size is what was recorded below it
    // sub's 9 bytes are 6 in its own file, 1 in deeper and 2 for its "loop" link's text "..".
    EXPECT_EQ(Child(&top, "sub")->Size, 6 + 1 + 2);
    EXPECT_EQ(Child(Child(&top, "sub"), "deeper")->Size, 1);
    EXPECT_EQ(Child(&top, "onlyempty")->Size, 0);

    const PFileObject a = Child(&top, "a.txt");
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->Date, UnixTimeToDate(TempTree::kATxtDate));
    EXPECT_EQ(a->Parent, &top);
    EXPECT_FALSE(a->IsContainer());
    // Links are files of their own: the length of the text they hold is their size, their date
    // is their own, their text is their description; the loop back up is never entered.
    EXPECT_EQ(Child(&top, "link-to-a")->Date, UnixTimeToDate(TempTree::kATxtDate - 86400));
    struct LinkCase {
        PFileObject link;
        std::int64_t size;
        const char* target;
    };
    // Each link's size is the length of its target text; for example, "missing" gives 7. That text
    // becomes its comment, and its attributes are faArchive alone. It is not a container, so
    // neither "link-to-sub" nor "loop" is descended.
    for (const LinkCase c :
         {LinkCase{Child(&top, "link-to-a"), 5, "a.txt"}, LinkCase{Child(&top, "link-to-sub"), 3, "sub"},
          LinkCase{Child(&top, "broken"), 7, "missing"},
          LinkCase{Child(Child(&top, "sub"), "loop"), 2, ".."}}) {
        ASSERT_NE(c.link, nullptr) << c.target;
        EXPECT_EQ(c.link->Kind, okFile) << c.target;
        EXPECT_EQ(c.link->Size, c.size) << c.target;
        EXPECT_EQ(c.link->Comment(), c.target);
        EXPECT_EQ(c.link->Attributes, faArchive) << c.target;
        EXPECT_FALSE(c.link->IsContainer()) << c.target;
    }
    EXPECT_EQ(st.LinkCount, 4);
    // The sparse file counts its apparent size, not the blocks it occupies.
    EXPECT_EQ(Child(&top, "sparse.bin")->Size, TempTree::kSparseSize);
    // Names are bytes, not text.
    EXPECT_NE(Child(&top, "new\nline"), nullptr);
    EXPECT_NE(Child(&top, "bad\xFF\xFEname"), nullptr);
    EXPECT_NE(Child(&top, "\xC3\x9Cn\xC3\xAF"
                          "c\xC3\xB6"
                          "d\xC3\xA9 \xC3\xB1"
                          "ame.txt"),
              nullptr);
}

TEST(FSScanner, AttributesDerivedFromModeAndName)
{
    TempTree tree;
    tree.File("plain", "x")
        .File(".dot", "x")
        .File("ro", "x")
        .Mode("ro", 0444)
        .Fifo("pipe")
        .Dir(".dir")
        .Dir("d");
    ScanFixture s;
    s.scanner.Paths = {tree.Root()};
    s.scanner.Run();
    struct Case {
        const char* name;
        std::uint16_t bits;
    };
    // From these cases: a regular file gets 0x20. A leading dot adds 0x02, for files and folders
    // alike. Mode 0444 (no write bit) adds 0x01. A FIFO gets 0x04 alone, and a folder gets 0x10.
    for (const Case c : {Case{"plain", 0x20}, Case{".dot", 0x22}, Case{"ro", 0x21}, Case{"pipe", 0x04},
                         Case{".dir", 0x12}, Case{"d", 0x10}}) {
        const PFileObject o = Child(&s.Top(), c.name);
        ASSERT_NE(o, nullptr) << c.name;
        EXPECT_EQ(o->Attributes, c.bits) << c.name;
    }
}

TEST(FSScanner, FiltersApplyInsideTheWalk)
{
    const auto tree = TempTree::MakeStandard();
    struct Case {
        const char* what;
        std::function<void(TFSScanner&)> set;
        int files, folders;
        std::int64_t total;
    };
    // Without recursion only the top folder's entries count: the sparse file, 16 bytes of regular
    // files and the link texts 5, 3 and 7. "loop" lies in sub, so its 2 bytes are left out.
    const std::int64_t rootFiles = TempTree::kSparseSize + 16 + 5 + 3 + 7;
    // Masks match case-insensitively. A mask without wildcards matches as a substring, so "B.TX"
    // finds only sub's 6-byte file. Masks never drop folders, which stay at 7. Dropping
    // zero-length files removes two files but no bytes. The hidden folder takes one file and 2
    // bytes with it.
    const Case cases[] = {
        {"defaults", [](TFSScanner&) {}, 17, 7, kStandardTotal},
        {"no recursion", [](TFSScanner& s) { s.Options.Recurse = false; }, 12, 1, rootFiles},
        {"only folders", [](TFSScanner& s) { s.Options.OnlyFolders = true; }, 0, 7, 0},
        {"hidden files", [](TFSScanner& s) { s.Options.IgnoreHiddenFiles = true; }, 16, 7,
         kStandardTotal - 1},
        {"hidden folders", [](TFSScanner& s) { s.Options.IgnoreHiddenFolders = true; }, 16, 6,
         kStandardTotal - 2},
        {"empty folders", [](TFSScanner& s) { s.Options.IgnoreEmptyFolders = true; }, 17, 6, kStandardTotal},
        {"zero files", [](TFSScanner& s) { s.Options.IgnoreZeroFiles = true; }, 15, 7, kStandardTotal},
        {"wildcard mask", [](TFSScanner& s) { s.Masks = {"*.TXT"}; }, 8, 7, 25},
        {"substring mask", [](TFSScanner& s) { s.Masks = {"B.TX"}; }, 1, 7, 6},
    };
    for (const Case& c : cases) {
        ScanFixture s;
        s.scanner.Paths = {tree->Root()};
        c.set(s.scanner);
        s.scanner.Run();
        EXPECT_EQ(s.scanner.Statistics.FileCount, c.files) << c.what;
        EXPECT_EQ(s.scanner.Statistics.FolderCount, c.folders) << c.what;
        EXPECT_EQ(s.scanner.Statistics.TotalSize, c.total) << c.what;
        // The top folder's size always equals TotalSize, because folder sizes add up only what was
        // recorded.
        EXPECT_EQ(s.Top().Size, c.total) << c.what;
    }
}

TEST(FSScanner, FilterEdgeCases)
{
    const auto tree = TempTree::MakeStandard();
    {
        SCOPED_TRACE("no recursion records no sub-folder at all, not even empty");
        ScanFixture s;
        s.scanner.Paths = {tree->Root()};
        s.scanner.Options.Recurse = false;
        s.scanner.Run();
        for (PFileObject c : *s.Top().Children)
            EXPECT_EQ(c->Kind, okFile) << c->Name();
    }
    {
        SCOPED_TRACE("a folder holding only an empty folder is not empty");
        ScanFixture s;
        s.scanner.Paths = {tree->Root()};
        s.scanner.Options.IgnoreEmptyFolders = true;
        s.scanner.Run();
        ASSERT_NE(Child(&s.Top(), "onlyempty"), nullptr);
        // onlyempty is kept because it was not empty when listed, even though its only child is
        // then dropped.
        EXPECT_EQ(Child(Child(&s.Top(), "onlyempty"), "empty"), nullptr);
    }
    {
        SCOPED_TRACE("only folders: every folder has size 0");
        ScanFixture s;
        s.scanner.Paths = {tree->Root()};
        s.scanner.Options.OnlyFolders = true;
        s.scanner.Run();
        EXPECT_EQ(Child(&s.Top(), "sub")->Size, 0);
        // The only-folders walk still records sub's subfolder, though no file is recorded
        // anywhere.
        EXPECT_EQ(Child(&s.Top(), "sub")->ChildCount(), 1u); // deeper
    }
    {
        SCOPED_TRACE("paths given directly are recorded whatever the filters");
        ScanFixture s;
        // Either path, met inside a walk, would be dropped by these filters.
        s.scanner.Paths = {tree->Path(".hiddendir"), tree->Path("empty.dat")};
        s.scanner.Options.IgnoreHiddenFolders = true;
        s.scanner.Options.IgnoreZeroFiles = true;
        s.scanner.Run();
        ASSERT_EQ(s.scanner.Items().size(), 2u);
        EXPECT_EQ(s.scanner.Items()[0]->Name(), ".hiddendir");
        // The hidden folder's one entry is recorded because the filters are applied inside it as
        // usual.
        EXPECT_EQ(s.scanner.Items()[0]->ChildCount(), 1u);
        EXPECT_EQ(s.scanner.Items()[1]->Name(), "empty.dat");
    }
}

TEST(FSScanner, TopLevelObjects)
{
    const auto tree = TempTree::MakeStandard();
    // The volume's mount point is the tree root, so scanning the root yields an okDisk object that
    // carries the table's fields.
    TVolume volume;
    volume.MountPoint = tree->Root();
    volume.Label = "Backup";
    volume.FileSystem = "vfat";
    volume.SerialNumber = "1234ABCD";
    volume.DriveType = dtRemovable;
    volume.TotalBytes = 1000000;
    volume.FreeBytes = 400000;
    ScanFixture s({volume});
    std::vector<std::string> endItems;
    s.scanner.OnEndScanItem = [&](PFileObject item) { endItems.emplace_back(item->Name()); };
    // The trailing slashes stay in Path() but not in Name(). "missing" yields no item, yet
    // OnEndScanItem still fires for it, with its name.
    s.scanner.Paths = {tree->Root() + "/", tree->Path("sub/"), tree->Path("a.txt"), tree->Path("missing")};
    s.scanner.Run();

    ASSERT_EQ(s.scanner.Items().size(), 3u); // the missing path gives no object
    const TFileObject& disk = *s.scanner.Items()[0];
    EXPECT_EQ(disk.Kind, okDisk);
    EXPECT_EQ(disk.Name(), tree->Root());
    EXPECT_EQ(disk.Path(), tree->Root() + "/");
    EXPECT_EQ(disk.DisplayName(), "Backup (" + tree->Root() + ")");
    // A disk's Size is the volume's capacity, while TotalSize gets only the bytes of its entries.
    EXPECT_EQ(disk.Size, 1000000);
    EXPECT_EQ(disk.DiskSize(), 1000000);
    EXPECT_EQ(disk.DiskFree(), 400000);
    EXPECT_EQ(disk.SerialNumber(), "1234ABCD");
    EXPECT_EQ(disk.FileSystem(), "vfat");
    EXPECT_EQ(disk.DriveType(), dtRemovable);
    EXPECT_EQ(disk.Attributes, 0);
    // A disk's date is taken when it is scanned, so it is later than any fixture date.
    EXPECT_GT(disk.Date, UnixTimeToDate(TempTree::kATxtDate)); // now

    const TFileObject& folder = *s.scanner.Items()[1];
    EXPECT_EQ(folder.Kind, okFolder);
    EXPECT_EQ(folder.Name(), "sub");
    EXPECT_EQ(folder.Path(), tree->Path("sub/"));
    // sub and a.txt lie under the volume's mount point, so they take its label, drive type and
    // serial number.
    EXPECT_EQ(folder.VolumeLabel(), "Backup"); // drive fields on every top-level object
    EXPECT_EQ(folder.DriveType(), dtRemovable);
    EXPECT_EQ(folder.Size, 9);

    const TFileObject& file = *s.scanner.Items()[2];
    EXPECT_EQ(file.Kind, okFile);
    EXPECT_EQ(file.Size, 5);
    EXPECT_EQ(file.SerialNumber(), "1234ABCD");

    const TSearchStat& st = s.scanner.Statistics;
    EXPECT_EQ(st.DiskCount, 1);
    // A disk adds its entries to the total, not its capacity.
    EXPECT_EQ(st.TotalSize, kStandardTotal + 9 + 5);
    // The disk adds 6 folders (not itself, which counts in DiskCount) and 17 files. sub adds
    // itself and deeper, plus 3 files (its file, deeper's file and the loop link). a.txt adds 1
    // file.
    EXPECT_EQ(st.FolderCount, 6 + 1 + 1);
    EXPECT_EQ(st.FileCount, 17 + 3 + 1);
    EXPECT_EQ(endItems, (std::vector<std::string>{tree->Root(), "sub", "a.txt", "missing"}));
}

TEST(FSScanner, DiskWithoutLabelIsCaptionedByItsMountPointAlone)
{
    TempTree tree;
    TVolume volume;
    volume.MountPoint = tree.Root();
    ScanFixture s({volume});
    s.scanner.Paths = {tree.Root()};
    s.scanner.Run();
    EXPECT_EQ(s.Top().DisplayName(), "(" + tree.Root() + ")");
}

TEST(FSScanner, EventsComeInOrderAroundTheSteps)
{
    TempTree tree;
    tree.File("f1", "1").File("d/f2", "22");
    ScanFixture s;
    std::vector<std::string> log;
    auto& sc = s.scanner;
    // Extraction runs before OnFindFile, which is why "seen" appears in the F line. The archive
    // step runs after OnFindFile. OnProgress fires on entering each folder, carrying the folder
    // count so far.
    sc.ExtractionHook = [&](const std::string& path, TFileObject& file, TSearchStat&) {
        log.push_back("X " + path);
        file.SetComment("seen");
    };
    sc.OnFindFile = [&](const std::string& dir, PFileObject file) {
        log.push_back("F " + dir + " " + std::string(file->Name()) + " " + std::string(file->Comment()));
    };
    sc.ArchiveHook = [&](const std::string& path, TFileObject&) {
        log.push_back("A " + path);
        TArchiveCounters c;
        c.Tar = 1;
        return c;
    };
    sc.OnProgress = [&](const std::string& dir, const TSearchStat& st) {
        log.push_back("P " + dir + " " + std::to_string(st.FolderCount));
    };
    sc.OnEndScanItem = [&](PFileObject item) { log.push_back("E " + std::string(item->Name())); };
    sc.OnEndScan = [&] { log.push_back("END"); };
    // f1 is met twice: once inside the root's walk, and once as a path given directly.
    sc.Paths = {tree.Root(), tree.Path("f1")};
    sc.Run();

    const std::string r = tree.Root();
    std::vector<std::string> f1 = {"X " + r + "/f1", "F " + r + " f1 seen", "A " + r + "/f1"};
    std::vector<std::string> d = {"P " + r + "/d 2", "X " + r + "/d/f2", "F " + r + "/d f2 seen",
                                  "A " + r + "/d/f2"};
    std::vector<std::string> expected = {"P " + r + " 1"};
    // The listing order of f1 and d is the file system's.
    const bool f1First = Child(&s.Top(), "f1") == s.Top().Children->front();
    for (const auto& part : f1First ? std::vector{f1, d} : std::vector{d, f1})
        expected.insert(expected.end(), part.begin(), part.end());
    // A file given directly passes through extraction and the archive step, without OnFindFile.
    for (const char* line : {"E ", "X /f1", "A /f1", "E f1", "END"}) {
        std::string l = line;
        if (l == "E ")
            l += s.Top().Name();
        else if (l.size() > 2 && l[2] == '/')
            l.insert(2, r);
        expected.push_back(l);
    }
    EXPECT_EQ(log, expected);
    // Archive counters of files in folders count; of files given directly they do not.
    EXPECT_EQ(sc.Statistics.TarCount, 2);
}

TEST(FSScanner, FailingStepsNeverEndTheScan)
{
    TempTree tree;
    for (int i = 0; i < 5; ++i)
        tree.File("f" + std::to_string(i), "x");
    // descript.ion and readme.txt are dangling symlinks, so the description sources in dir and
    // dir/sub fail to open.
    tree.Symlink("dir/descript.ion", "nowhere").File("dir/x", "1").Symlink("dir/sub/readme.txt", "nowhere");
    tree.File("dir/sub/y", "2");
    ScanFixture s;
    s.scanner.ExtractionHook = [](const std::string&, TFileObject&, TSearchStat&) {
        throw std::runtime_error("broken reader");
    };
    s.scanner.ArchiveHook = [](const std::string&, TFileObject&) -> TArchiveCounters {
        throw std::runtime_error("broken archive");
    };
    s.scanner.Paths = {tree.Root()};
    int ends = 0;
    s.scanner.OnEndScan = [&] { ++ends; };
    s.scanner.Run();
    // 5 files, dir/x, the dangling description links, dir/sub/y
    EXPECT_EQ(s.scanner.Statistics.FileCount, 9);
    EXPECT_EQ(s.scanner.Statistics.FolderCount, 3);
    // The exceptions from both hooks are swallowed per file. Every file is still recorded, and
    // OnEndScan fires exactly once.
    EXPECT_EQ(ends, 1);
}

TEST(FSScanner, DescriptionsInTheWalk)
{
    TempTree tree;
    // Read from the expected cases: "plain" never takes its list entry, and "diz" takes its
    // file_id.diz text rather than the list's. "My Dir" takes its own README over the list.
    // Turning ReadMe off also drops the descript.ion texts, as a.txt shows. With Links on,
    // site.url's URL replaces the list's "old".
    tree.File("descript.ion", "a.txt Alpha\n\"My Dir\"   Folder text\nplain Plain folder\nsite.url old\n"
                              "diz Diz folder\n")
        .File("a.txt", "a")
        .File("My Dir/README.txt", "own readme")
        .Dir("plain")
        .File("diz/file_id.diz", "diz text")
        .File("site.url", "[InternetShortcut]\nURL=http://x/\n");
    struct Case {
        const char* what;
        std::function<void(TScanOptions&)> set;
        const char *a, *myDir, *plain, *diz, *site;
        int links;
    };
    const Case cases[] = {
        {"all on", [](TScanOptions&) {}, "Alpha", "own readme", "", "diz text", "http://x/", 1},
        {"no readme", [](TScanOptions& o) { o.ReadMe = false; }, "", "", "", "diz text", "http://x/", 1},
        {"no diz", [](TScanOptions& o) { o.IdDiz = false; }, "Alpha", "own readme", "", "", "http://x/", 1},
        {"no links", [](TScanOptions& o) { o.Links = false; }, "Alpha", "own readme", "", "diz text", "old",
         0},
        {"inactive", [](TScanOptions& o) { o.DescActive = false; }, "", "", "", "", "", 0},
    };
    for (const Case& c : cases) {
        ScanFixture s;
        s.scanner.Paths = {tree.Root()};
        c.set(s.scanner.Options);
        s.scanner.Run();
        const TFileObject& top = s.Top();
        EXPECT_EQ(Child(&top, "a.txt")->Comment(), c.a) << c.what;
        EXPECT_EQ(Child(&top, "My Dir")->Comment(), c.myDir) << c.what;
        EXPECT_EQ(Child(&top, "plain")->Comment(), c.plain) << c.what;
        EXPECT_EQ(Child(&top, "diz")->Comment(), c.diz) << c.what;
        EXPECT_EQ(Child(&top, "site.url")->Comment(), c.site) << c.what;
        EXPECT_EQ(s.scanner.Statistics.LinkCount, c.links) << c.what;
    }
}

TEST(FSScanner, AbortEndsAtTheNextEntryAndEndsOnce)
{
    TempTree tree;
    std::string rel;
    // The tree holds twelve nested folders with one file each, so there are more folders than the
    // abort point allows.
    for (int depth = 0; depth < 12; ++depth) {
        rel += "level" + std::to_string(depth) + "/";
        tree.File(rel + "file", "x");
    }
    ScanFixture s;
    int ends = 0, progress = 0, endItems = 0;
    s.scanner.OnProgress = [&](const std::string&, const TSearchStat&) {
        if (++progress == 5) s.scanner.Abort();
    };
    s.scanner.OnEndScan = [&] { ++ends; };
    s.scanner.OnEndScanItem = [&](PFileObject) { ++endItems; };
    // The same path is given twice. After the abort only the first item exists, and no
    // OnEndScanItem fires, because an aborted item does not end normally.
    s.scanner.Paths = {tree.Root(), tree.Root()};
    ASSERT_TRUE(s.scanner.Start());
    ASSERT_TRUE(s.scanner.WaitForEnd(kDeadline));
    EXPECT_EQ(progress, 5);
    EXPECT_EQ(ends, 1);
    EXPECT_EQ(endItems, 0);
    EXPECT_EQ(s.scanner.Items().size(), 1u);
    EXPECT_FALSE(s.scanner.Statistics.Running);
    EXPECT_LT(s.scanner.Statistics.FolderCount, 13);
    // After an abort the walk is reported as neither running nor active.
    EXPECT_FALSE(s.scanner.Progress().Active);
}

// Pauses the walk from its own handler at the n-th file, so the pause point is exact.
struct PausingScan {
    // Pause is called on the walk's own thread from inside the handler, so the walk stops right
    // after its n-th file. The promise tells the test thread when that has happened. The lambda
    // captures this, so the object must outlive the walk.
    explicit PausingScan(ScanFixture& s, int n) : fixture(s)
    {
        s.scanner.OnFindFile = [this, n](const std::string&, PFileObject) {
            if (++found == n) {
                fixture.scanner.Pause();
                paused.set_value();
            }
        };
    }
    ScanFixture& fixture;
    int found = 0;
    std::promise<void> paused;
};

TEST(FSScanner, PauseThenResumeGivesTheSameCatalog)
{
    const auto tree = TempTree::MakeStandard();
    // This catalog is built without pausing, so the paused one can be compared with it.
    ScanFixture plain;
    plain.scanner.Paths = {tree->Root()};
    plain.scanner.Run();

    ScanFixture s;
    s.scanner.Paths = {tree->Root()};
    PausingScan pausing(s, 4);
    auto pausedAt = pausing.paused.get_future();
    ASSERT_TRUE(s.scanner.Start());
    ASSERT_EQ(pausedAt.wait_for(kDeadline), std::future_status::ready);
    EXPECT_TRUE(s.scanner.Paused());
    // The progress file count matches the pause point of four files.
    EXPECT_EQ(s.scanner.Progress().FileCount, 4); // readable from this thread while paused
    EXPECT_TRUE(s.scanner.Progress().Active);
    s.scanner.Resume();
    ASSERT_TRUE(s.scanner.WaitForEnd(kDeadline));
    EXPECT_EQ(DumpTree(s.Top()), DumpTree(plain.Top()));
    EXPECT_EQ(s.scanner.Statistics.FileCount, plain.scanner.Statistics.FileCount);
    EXPECT_EQ(s.scanner.Statistics.TotalSize, plain.scanner.Statistics.TotalSize);
    EXPECT_EQ(s.scanner.Progress().FileCount, plain.scanner.Statistics.FileCount);
}

TEST(FSScanner, AbortReleasesAPausedWalk)
{
    const auto tree = TempTree::MakeStandard();
    ScanFixture s;
    s.scanner.Paths = {tree->Root()};
    int ends = 0;
    s.scanner.OnEndScan = [&] { ++ends; };
    PausingScan pausing(s, 2);
    auto pausedAt = pausing.paused.get_future();
    ASSERT_TRUE(s.scanner.Start());
    ASSERT_EQ(pausedAt.wait_for(kDeadline), std::future_status::ready);
    // Abort releases a walk blocked in Pause. FileCount 2 shows that no file was recorded after
    // the pause point.
    s.scanner.Abort();
    ASSERT_TRUE(s.scanner.WaitForEnd(kDeadline));
    EXPECT_EQ(ends, 1);
    EXPECT_EQ(s.scanner.Statistics.FileCount, 2);
}

TEST(FSScanner, DestroyingARunningScannerStopsIt)
{
    const auto tree = TempTree::MakeStandard();
    TFixedVolumeTable volumes({});
    {
        TFSScanner scanner(volumes);
        scanner.Paths = {tree->Root()};
        std::promise<void> paused;
        // Clearing the handler after the first call keeps set_value from running twice, which
        // would throw std::future_error.
        scanner.OnFindFile = [&](const std::string&, PFileObject) {
            scanner.Pause();
            scanner.OnFindFile = nullptr;
            paused.set_value();
        };
        ASSERT_TRUE(scanner.Start());
        ASSERT_EQ(paused.get_future().wait_for(kDeadline), std::future_status::ready);
        // The destructor aborts and joins the paused walk, then frees what it built.
    }
}

TEST(FSScanner, AFolderThatCanBeListedButNotEnteredIsMarkedAndReported)
{
    // Mode 0644 lets the folder be listed but, without the search bit, none of its entries can be
    // opened.
    if (TempTree::RunningAsRoot()) GTEST_SKIP() << "root enters folders without the search permission";
    TempTree tree;
    tree.File("listed/a.txt", "abc").File("listed/inner/b.txt", "de").Mode("listed", 0644);
    ScanFixture s;
    s.scanner.Paths = {tree.Root()};
    s.scanner.Run();
    const PFileObject listed = Child(&s.Top(), "listed");
    ASSERT_NE(listed, nullptr);
    EXPECT_EQ(listed->ChildCount(), 0u);
    EXPECT_EQ(listed->ReadProblem(), TReadProblem::FolderNotOpened);
    EXPECT_EQ(s.scanner.Statistics.UnreadableCount, 1);
    ASSERT_EQ(s.scanner.Unreadable.size(), 1u);
    EXPECT_EQ(s.scanner.Unreadable[0].Path, tree.Path("listed"));
    EXPECT_EQ(s.scanner.Unreadable[0].Reason, std::strerror(EACCES));
    EXPECT_TRUE(s.scanner.Unreadable[0].Folder);
}

TEST(FSScanner, UnreadableFoldersAndFilesAreRecordedMarkedAndReported)
{
    if (TempTree::RunningAsRoot()) GTEST_SKIP() << "root reads folders and files of mode 000";
    const auto tree = TempTree::MakeStandard();
    // "locked" is made unreadable and closed.mp3 gets mode 0, so neither can be opened by a
    // non-root user.
    tree->Lock("locked").File("sub/closed.mp3", "abc").Mode("sub/closed.mp3", 0);
    ScanFixture s;
    int extracted = 0;
    s.scanner.ExtractionHook = [&](const std::string&, TFileObject&, TSearchStat&) { ++extracted; };
    s.scanner.Paths = {tree->Root()};
    s.scanner.Run();
    const PFileObject locked = Child(&s.Top(), "locked");
    ASSERT_NE(locked, nullptr);
    EXPECT_EQ(locked->ChildCount(), 0u);
    EXPECT_EQ(locked->Size, 0);
    EXPECT_EQ(locked->ReadProblem(), TReadProblem::FolderNotOpened);
    // A file that cannot be read keeps what stat tells, and no step is run on it.
    const PFileObject closed = Child(Child(&s.Top(), "sub"), "closed.mp3");
    ASSERT_NE(closed, nullptr);
    EXPECT_EQ(closed->Size, 3);
    EXPECT_EQ(closed->ReadProblem(), TReadProblem::FileNotRead);
    EXPECT_EQ(Child(&s.Top(), "a.txt")->ReadProblem(), TReadProblem::None);
    // The eleven readable regular files and the FIFO (the steps check what they open themselves);
    // nothing is read through a link.
    EXPECT_EQ(extracted, 12);

    const TSearchStat& st = s.scanner.Statistics;
    EXPECT_EQ(st.FileCount, 17);
    EXPECT_EQ(st.UnreadableCount, 2);
    ASSERT_EQ(s.scanner.Unreadable.size(), 2u);
    const auto& problems = s.scanner.Unreadable;
    const bool lockedFirst = problems[0].Folder;
    // The two problems are reported in walk order, so which comes first is read from the Folder
    // flag.
    const TUnreadablePath& folder = problems[lockedFirst ? 0 : 1];
    const TUnreadablePath& file = problems[lockedFirst ? 1 : 0];
    EXPECT_EQ(folder.Path, tree->Path("locked"));
    EXPECT_EQ(folder.Reason, std::strerror(EACCES));
    EXPECT_TRUE(folder.Folder);
    EXPECT_EQ(file.Path, tree->Path("sub/closed.mp3"));
    EXPECT_FALSE(file.Folder);
    EXPECT_TRUE(s.scanner.Failure.empty());
}

// The mode bits alone do not decide that a file is unreadable: whoever may read it anyway (root,
// through its capabilities) gets the steps run on it and no mark.
TEST(FSScanner, AFileTheModeBitsRefuseIsReadWhenThePermissionCheckAllows)
{
    if (!TempTree::RunningAsRoot()) GTEST_SKIP() << "only root reads a file of mode 000";
    TempTree tree;
    tree.File("closed.mp3", "abc").Mode("closed.mp3", 0).File("site.url", "[InternetShortcut]\nURL=x\n");
    tree.Mode("site.url", 0);
    ScanFixture s;
    std::vector<std::string> extracted;
    s.scanner.ExtractionHook = [&](const std::string& path, TFileObject&, TSearchStat&) {
        extracted.push_back(path);
    };
    s.scanner.Paths = {tree.Root()};
    s.scanner.Run();
    // The listing order is the file system's, so the paths are sorted before comparing.
    std::sort(extracted.begin(), extracted.end());
    EXPECT_EQ(extracted, (std::vector<std::string>{tree.Path("closed.mp3"), tree.Path("site.url")}));
    EXPECT_EQ(s.scanner.Statistics.UnreadableCount, 0);
    EXPECT_EQ(Child(&s.Top(), "closed.mp3")->ReadProblem(), TReadProblem::None);
    // site.url is still read as a link even with mode 0, because the permission check allows root.
    EXPECT_EQ(Child(&s.Top(), "site.url")->Comment(), "x");
}

// A scan of a /usr-like tree counts each library once: its links add their own sizes, as du
// counts them, never their targets' sizes again.
TEST(FSScanner, LinkedLibrariesAreCountedOnceAsDuCountsThem)
{
    TempTree tree;
    const std::string library(100000, 'L');
    tree.File("lib/libfoo.so.1.2.3", library)
        .Symlink("lib/libfoo.so.1", "libfoo.so.1.2.3")
        .Symlink("lib/libfoo.so", "libfoo.so.1")
        .File("lib/libbar.so.4.0", std::string(5000, 'B'))
        .Symlink("lib/libbar.so.4", "libbar.so.4.0")
        .File("bin/tool", std::string(3000, 'T'))
        .Symlink("bin/tool-alias", "tool")
        .Symlink("bin/lib", "../lib")
        .File("share/doc/tool/README", "read me")
        .Symlink("share/doc/tool/copyright", "../../../lib/libfoo.so.1.2.3");
    // du's apparent total counts folders too: take their sizes off.
    const auto number = [](const std::string& command) {
        FILE* pipe = popen(command.c_str(), "r");
        if (!pipe) return std::int64_t{-1};
        long long total = 0, value = 0;
        while (std::fscanf(pipe, "%lld%*[^\n]", &value) == 1)
            total += value;
        pclose(pipe);
        return static_cast<std::int64_t>(total);
    };
    const std::string root = "'" + tree.Root() + "'";
    // du gives the tree's apparent size in bytes, folders included. find prints each folder's own
    // size, and that is subtracted.
    const std::int64_t du = number("du -s --apparent-size -B1 " + root + " 2>/dev/null");
    const std::int64_t folders = number("find " + root + " -type d -printf '%s\\n'");
    ASSERT_GT(du, 0) << "du did not answer";
    const std::int64_t expected = du - folders;
    // A total below two copies of the library shows that du counted the library's bytes only once.
    ASSERT_LT(expected, 2 * static_cast<std::int64_t>(library.size())); // the fixture itself is sound

    ScanFixture s;
    s.scanner.Paths = {tree.Root()};
    s.scanner.Run();
    EXPECT_EQ(s.scanner.Statistics.TotalSize, expected);
    EXPECT_EQ(s.Top().Size, expected);
    // Four regular files and six links make 10.
    EXPECT_EQ(s.scanner.Statistics.FileCount, 10);
    // 11 is the length of the link text "libfoo.so.1".
    EXPECT_EQ(Child(Child(&s.Top(), "lib"), "libfoo.so")->Size, 11); // "libfoo.so.1"
}

TEST(FSScanner, LinksTakeTheirTextAsDescriptionOnlyWithTheLinksOption)
{
    TempTree tree;
    tree.File("descript.ion", "to-file Old text\n").File("target", "data").Symlink("to-file", "target");
    // The link's text is taken as it stands, with its blank, and not read as a path.
    tree.Symlink("to-url", "https://example.org/a b");
    struct Case {
        const char* what;
        std::function<void(TScanOptions&)> set;
        const char *toFile, *toUrl;
        int links, extracted;
    };
    // Only the two regular files ever reach the extraction step: nothing is read through a link.
    const Case cases[] = {
        {"links on", [](TScanOptions&) {}, "target", "https://example.org/a b", 2, 2},
        {"links off", [](TScanOptions& o) { o.Links = false; }, "Old text", "", 0, 2},
        {"descriptions off", [](TScanOptions& o) { o.DescActive = false; }, "", "", 0, 0},
    };
    for (const Case& c : cases) {
        ScanFixture s;
        c.set(s.scanner.Options);
        int extracted = 0;
        s.scanner.ExtractionHook = [&](const std::string&, TFileObject&, TSearchStat&) { ++extracted; };
        s.scanner.Paths = {tree.Root()};
        s.scanner.Run();
        EXPECT_EQ(Child(&s.Top(), "to-file")->Comment(), c.toFile) << c.what;
        EXPECT_EQ(Child(&s.Top(), "to-url")->Comment(), c.toUrl) << c.what;
        EXPECT_EQ(s.scanner.Statistics.LinkCount, c.links) << c.what;
        EXPECT_EQ(extracted, c.extracted) << c.what;
    }
}

TEST(FSScanner, VanishingFilesAreSkipped)
{
    TempTree tree;
    for (int i = 0; i < 20; ++i)
        tree.File("f" + std::to_string(i), "x");
    ScanFixture s;
    s.scanner.Paths = {tree.Root()};
    // The listing is read ahead; removing the other files after the first is recorded leaves
    // names in the listing that no longer exist.
    s.scanner.OnFindFile = [&](const std::string&, PFileObject file) {
        // On the first file found, every other file is removed. Their names are already listed
        // ahead, so the walk must skip names that no longer exist.
        for (int i = 0; i < 20; ++i)
            if (file->Name() != "f" + std::to_string(i)) tree.Remove("f" + std::to_string(i));
    };
    s.scanner.Run();
    EXPECT_EQ(s.scanner.Statistics.FileCount, 1);
    EXPECT_EQ(s.Top().ChildCount(), 1u);
}

TEST(FSScanner, WalksPathsLongerThanPathMax)
{
    TempTree tree;
    const std::string name(200, 'n');
    int fd = open(tree.Root().c_str(), O_RDONLY | O_DIRECTORY);
    ASSERT_GE(fd, 0);
    // Each level adds 201 characters. With a PATH_MAX of 4096 that gives 25 levels, more than 5000
    // characters in all.
    const int levels = PATH_MAX / 200 + 5;
    // Each level is made relative to the previous descriptor, because open on the full path would
    // fail once it exceeds PATH_MAX.
    for (int i = 0; i < levels; ++i) {
        ASSERT_EQ(mkdirat(fd, name.c_str(), 0755), 0);
        const int next = openat(fd, name.c_str(), O_RDONLY | O_DIRECTORY);
        close(fd);
        ASSERT_GE(next, 0);
        fd = next;
    }
    const int file = openat(fd, "deep.txt", O_WRONLY | O_CREAT, 0644);
    ASSERT_EQ(write(file, "deep", 4), 4);
    close(file);
    close(fd);

    ScanFixture s;
    std::size_t longest = 0;
    s.scanner.OnProgress = [&](const std::string& path, const TSearchStat&) {
        longest = std::max(longest, path.size());
    };
    s.scanner.Paths = {tree.Root()};
    s.scanner.Run();
    // Includes the top folder.
    EXPECT_EQ(s.scanner.Statistics.FolderCount, levels + 1);
    EXPECT_EQ(s.scanner.Statistics.FileCount, 1);
    EXPECT_EQ(s.Top().Size, 4);
    // The path handed to OnProgress is still the full one, longer than PATH_MAX.
    EXPECT_GT(longest, static_cast<std::size_t>(PATH_MAX));
}

// Builds levels folders "d", each holding "x.txt" (one byte) beside the next.
std::string MakeChainWithFiles(TempTree& tree, int levels)
{
    // Every level holds "d" and a one-byte "x.txt". The deepest "d" stays empty, so there are
    // levels files and levels + 1 folders. The loop stops early if a folder cannot be opened.
    // EXPECT is used rather than ASSERT because ASSERT only works in functions returning void.
    std::string rel = "chain";
    tree.Dir(rel);
    int fd = open(tree.Path(rel).c_str(), O_RDONLY | O_DIRECTORY);
    for (int i = 0; i < levels && fd >= 0; ++i) {
        EXPECT_EQ(mkdirat(fd, "d", 0755), 0);
        const int file = openat(fd, "x.txt", O_WRONLY | O_CREAT, 0644);
        EXPECT_EQ(write(file, "x", 1), 1);
        close(file);
        const int next = openat(fd, "d", O_RDONLY | O_DIRECTORY);
        close(fd);
        fd = next;
    }
    EXPECT_GE(fd, 0);
    close(fd);
    return tree.Path(rel);
}

// The depth of the deepest folder below top, counted without recursion.
int Depth(const TFileObject& top)
{
    // The walk follows the last folder child at each level and counts the objects it visits. For a
    // top with a chain of 3 folders below it, the loop visits 4 objects and returns 3.
    int depth = 0;
    for (const TFileObject* o = &top; o; ++depth) {
        const TFileObject* next = nullptr;
        if (o->Children)
            for (PFileObject c : *o->Children)
                if (c->Kind == okFolder) next = c;
        o = next;
    }
    return depth - 1;
}

TEST(FSScanner, FoldersThousandsOfLevelsDeepAreWalked)
{
    TempTree tree;
    constexpr int kLevels = 9000;
    // Thousands of levels would overflow the call stack if each level were a nested call.
    const std::string deepest = tree.NestedDirs("deep", kLevels, "n");
    ScanFixture s;
    s.scanner.Paths = {tree.Path("deep")};
    s.scanner.Run();
    EXPECT_EQ(s.scanner.Statistics.FolderCount, kLevels + 1);
    EXPECT_EQ(Depth(s.Top()), kLevels);
    EXPECT_EQ(s.scanner.Statistics.UnreadableCount, 0);
    // No folder may be lost or reported unreadable at this depth, and the scan must record no
    // failure.
    EXPECT_TRUE(s.scanner.Failure.empty()) << s.scanner.Failure;
}

// With few descriptors the walk closes shallow folders and reopens them on the way back, so
// nothing below them is lost, whatever the order the listing gives files and folders in.
TEST(FSScanner, FewFreeDescriptorsLoseNothing)
{
    TempTree tree;
    constexpr int kLevels = 300;
    const std::string chain = MakeChainWithFiles(tree, kLevels);
    // The soft descriptor limit is lowered to 256 (never raised). Restore's destructor puts the
    // saved limit back even when an ASSERT leaves the test early.
    struct rlimit saved {};
    ASSERT_EQ(getrlimit(RLIMIT_NOFILE, &saved), 0);
    struct rlimit low = saved;
    low.rlim_cur = std::min<rlim_t>(saved.rlim_cur, 256);
    ASSERT_EQ(setrlimit(RLIMIT_NOFILE, &low), 0);
    struct Restore {
        rlimit limit;
        ~Restore() { setrlimit(RLIMIT_NOFILE, &limit); }
    } restore{saved};

    ScanFixture s;
    s.scanner.Paths = {chain};
    s.scanner.Run();
    EXPECT_EQ(s.scanner.Statistics.FolderCount, kLevels + 1);
    EXPECT_EQ(s.scanner.Statistics.FileCount, kLevels);
    EXPECT_EQ(s.Top().Size, kLevels);
    EXPECT_EQ(Depth(s.Top()), kLevels);
    EXPECT_EQ(s.scanner.Statistics.UnreadableCount, 0);
    // Every folder's size is what lies below it.
    const TFileObject* o = &s.Top();
    // Level i's size is kLevels - i: 300 at the top, 299 one level down, and 0 for the deepest
    // folder.
    for (int level = 0; o; ++level) {
        EXPECT_EQ(o->Size, kLevels - level) << "level " << level;
        o = Child(o, "d");
    }
}

// A parked folder whose child was moved away is found again by its path.
TEST(FSScanner, FoldersMovedDuringTheWalkAreFoundAgainOrReported)
{
    TempTree tree;
    constexpr int kLevels = 300;
    const std::string chain = MakeChainWithFiles(tree, kLevels);
    // middle lies 100 levels below the top of the chain.
    std::string middle = chain;
    for (int i = 0; i < 100; ++i)
        middle += "/d";
    struct rlimit saved {};
    ASSERT_EQ(getrlimit(RLIMIT_NOFILE, &saved), 0);
    struct rlimit low = saved;
    low.rlim_cur = std::min<rlim_t>(saved.rlim_cur, 64); // keeps a handful of folders open
    ASSERT_EQ(setrlimit(RLIMIT_NOFILE, &low), 0);
    struct Restore {
        rlimit limit;
        ~Restore() { setrlimit(RLIMIT_NOFILE, &limit); }
    } restore{saved};

    ScanFixture s;
    bool moved = false;
    s.scanner.OnProgress = [&](const std::string& path, const TSearchStat&) {
        // Deep below the middle folder, move it (and everything under it) out of the chain.
        if (!moved && path.size() > middle.size() + 2 * 150) {
            moved = rename(middle.c_str(), tree.Path("moved").c_str()) == 0;
            ASSERT_TRUE(moved) << std::strerror(errno);
        }
    };
    s.scanner.Paths = {chain};
    s.scanner.Run();
    ASSERT_TRUE(moved);
    // Everything listed before the move is recorded, and the walk climbed back to the top.
    EXPECT_EQ(s.scanner.Statistics.FolderCount, kLevels + 1);
    EXPECT_EQ(Depth(s.Top()), kLevels);
    EXPECT_GE(s.scanner.Statistics.FileCount, 100);
    // The folder above the moved one could be reopened by its path: nothing is reported there.
    for (const TUnreadablePath& p : s.scanner.Unreadable)
        EXPECT_GT(p.Path.size(), middle.size()) << p.Path;
}

TEST(FSScanner, MountPointsOfTheVolumeTableAreNotEntered)
{
    const auto tree = TempTree::MakeStandard();
    TVolume inner;
    // sub is listed in the volume table as a mount point, so it is recorded but not entered, and
    // its 9 bytes are missing from the total. With IgnoreEmptyFolders on, it is then dropped as
    // empty.
    inner.MountPoint = tree->Path("sub");
    for (const bool ignoreEmpty : {false, true}) {
        ScanFixture s({inner});
        s.scanner.Paths = {tree->Root()};
        s.scanner.Options.IgnoreEmptyFolders = ignoreEmpty;
        s.scanner.Run();
        const PFileObject sub = Child(&s.Top(), "sub");
        if (ignoreEmpty) {
            EXPECT_EQ(sub, nullptr);
        } else {
            ASSERT_NE(sub, nullptr);
            EXPECT_EQ(sub->ChildCount(), 0u);
        }
        EXPECT_EQ(s.scanner.Statistics.TotalSize, kStandardTotal - 9);
    }
}

TEST(FSScanner, OtherFileSystemsMountedInsideAreNotEntered)
{
    TempTree tree;
    tree.File("before.txt", "1").Dir("inner");
    // Mounting needs privileges the test may lack. MNT_DETACH in the guard unmounts lazily, even
    // if the mount is still busy.
    if (mount("none", tree.Path("inner").c_str(), "tmpfs", 0, nullptr) != 0)
        GTEST_SKIP() << "cannot mount a tmpfs here: " << std::strerror(errno);
    struct Unmount {
        std::string path;
        ~Unmount() { umount2(path.c_str(), MNT_DETACH); }
    } unmount{tree.Path("inner")};
    tree.File("inner/on-tmpfs.txt", "other volume");
    ScanFixture s; // the fake table knows no volumes: only the device number tells
    s.scanner.Paths = {tree.Root()};
    s.scanner.Run();
    const PFileObject inner = Child(&s.Top(), "inner");
    ASSERT_NE(inner, nullptr);
    EXPECT_EQ(inner->ChildCount(), 0u);
    // Only before.txt counts; the tmpfs file is never reached.
    EXPECT_EQ(s.scanner.Statistics.FileCount, 1);
}

TEST(FSScanner, StartAndRunBuildTheSameCatalog)
{
    const auto tree = TempTree::MakeStandard();
    ScanFixture a, b;
    a.scanner.Paths = b.scanner.Paths = {tree->Root()};
    a.scanner.Run();
    bool restarted = true;
    // The first OnProgress overwrites the initial true. Any Start accepted from a handler while
    // the walk runs would leave restarted true.
    b.scanner.OnProgress = [&](const std::string&, const TSearchStat&) { restarted = b.scanner.Start(); };
    b.scanner.OnEndScan = [&] { restarted = restarted || b.scanner.Start(); };
    ASSERT_TRUE(b.scanner.Start());
    ASSERT_TRUE(b.scanner.WaitForEnd(kDeadline));
    EXPECT_FALSE(restarted); // one walk at a time, also from the walk's own handlers
    EXPECT_EQ(DumpTree(a.Top()), DumpTree(b.Top()));
}

} // namespace
} // namespace dexorin
