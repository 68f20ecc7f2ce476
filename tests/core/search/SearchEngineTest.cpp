#include "core/search/SearchEngine.h"

#include "core/search/DateText.h"
#include "core/util/Dates.h"
#include "tests/core/search/CatalogFixture.h"

#include <gtest/gtest.h>

// Conditions and table rows name only the fields a case uses.
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"

#include <chrono>
#include <cstdlib>
#include <future>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace dexorin {
namespace {

using test::TreeBuilder;

std::vector<std::string> Names(const TSearchResults& r)
{
    std::vector<std::string> names;
    for (std::size_t i = 0; i < r.size(); ++i)
        names.emplace_back(r.Object(i)->Name());
    return names;
}

// My Catalog
// └─ Disk1                       disk
//    ├─ top.mp3                  100 bytes
//    ├─ Music                    folder
//    │  ├─ song.MP3              2048
//    │  ├─ readme.TXT.bak        10
//    │  ├─ a b.ogg               5
//    │  └─ pack.zip              archive (found as a file, and searched as a container)
//    │     └─ inner.mp3          1
//    └─ song folder              folder (matches "song", found only when folders are asked for)
//       └─ notes                 no extension
class SearchTreeTest : public ::testing::Test {
protected:
    SearchTreeTest()
    {
        PFileObject disk = TreeBuilder::Add(b.Root(), "Disk1", okDisk);
        TreeBuilder::File(disk, "top.mp3", 100);
        PFileObject music = TreeBuilder::Add(disk, "Music", okFolder);
        TreeBuilder::File(music, "song.MP3", 2048);
        TreeBuilder::File(music, "readme.TXT.bak", 10);
        TreeBuilder::File(music, "a b.ogg", 5);
        PFileObject zip = TreeBuilder::Add(music, "pack.zip", okArchive);
        inner = TreeBuilder::File(zip, "inner.mp3", 1);
        TreeBuilder::File(TreeBuilder::Add(disk, "song folder", okFolder), "notes");
        b.BuildTree(tree);
    }

    TSearchOutcome Search(std::string_view filename, bool recurse, std::string_view lookIn = "My Catalog",
                          TConditionList conditions = {}, bool combineWithOr = false,
                          TKindSet kinds = kFindFiles)
    {
        TSearchParams p{MasksOfFilenameField(filename), combineWithOr, recurse, kinds};
        TSearchEngine engine(std::move(p), std::move(conditions), "%m/%d/%Y");
        return engine.Run(SearchStartOf(tree, lookIn));
    }

    TreeBuilder b;
    TTree tree;
    PFileObject inner = nullptr;
};

TEST_F(SearchTreeTest, MasksScopeAndRecursion)
{
    struct Case {
        const char* filename;
        bool recurse;
        const char* lookIn;
        std::vector<std::string> expected;
    };
    const Case cases[] = {
        {"",
         true,
         "My Catalog",
         {"top.mp3", "song.MP3", "readme.TXT.bak", "a b.ogg", "pack.zip", "inner.mp3", "notes"}},
        {"mp3", true, "My Catalog", {"top.mp3", "song.MP3", "inner.mp3"}}, // no wildcard: contained, any case
        {"txt", true, "My Catalog", {"readme.TXT.bak"}},
        {"*.mp3;*.ogg", true, "My Catalog", {"top.mp3", "song.MP3", "a b.ogg", "inner.mp3"}},
        {"*.ogg|*.mp3", true, "My Catalog", {"top.mp3", "song.MP3", "a b.ogg", "inner.mp3"}},
        {"*.mp3; *.ogg", true, "My Catalog", {"top.mp3", "song.MP3", "inner.mp3"}}, // " *.ogg" fits nothing
        {"song", true, "My Catalog", {"song.MP3"}},         // the folder "song folder" is not found
        {"*.zip", true, "My Catalog", {"pack.zip"}},        // the archive is a file on its medium
        {"s?ng.mp[0-9]", true, "My Catalog", {"song.MP3"}}, // sets and "?"
        {"", false, "My Catalog\\Disk1", {"top.mp3"}},      // without recursion: direct files only
        {"", false, "My Catalog", {}},
        {"notes", true, "My Catalog\\Nowhere", {"notes"}}, // an unknown scope searches from the root
        {"", true, "My Catalog\\Disk1\\Music\\pack.zip", {"inner.mp3"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.filename) + " in " + c.lookIn);
        const TSearchOutcome out = Search(c.filename, c.recurse, c.lookIn);
        EXPECT_EQ(out.End, TSearchEnd::Complete);
        EXPECT_EQ(Names(out.Results), c.expected);
    }
}

TEST_F(SearchTreeTest, ResultsCarryTheirContainerPath)
{
    const TSearchOutcome out = Search("*.mp3", true);
    ASSERT_EQ(out.Results.size(), 3u);
    EXPECT_EQ(out.Results.PathOf(0), "My Catalog\\Disk1");
    EXPECT_EQ(out.Results.PathOf(1), "My Catalog\\Disk1\\Music");
    EXPECT_EQ(out.Results.Object(2), inner);
    EXPECT_EQ(out.Results.PathOf(2), "My Catalog\\Disk1\\Music\\pack.zip");
    EXPECT_EQ(out.VisitedCount, 4u); // Disk1, Music, pack.zip, song folder
}

TEST_F(SearchTreeTest, KindsChooseWhatIsFound)
{
    const TSearchCondition over1k{"", ckFileSize, rlMore, unBytes, 1000};
    struct Case {
        const char* what;
        const char* filename;
        TKindSet kinds;
        TConditionList conditions;
        std::vector<std::string> expected;
    };
    const Case cases[] = {
        {"folders by name", "song", kFindFiles | KindBit(okFolder), {}, {"song.MP3", "song folder"}},
        {"folders only", "*", KindBit(okFolder), {}, {"Music", "song folder"}},
        {"disks by caption", "disk*", KindBit(okDisk), {}, {"Disk1"}},
        {"archives only", "", KindBit(okArchive), {}, {"pack.zip"}},
        {"an archive's size counts", "", kFindFiles, {over1k}, {"song.MP3", "pack.zip"}},
    };
    b.Root()->Children->at(0)->Children->at(1)->Children->at(3)->Size = 53'000'000; // pack.zip
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const TSearchOutcome out = Search(c.filename, true, "My Catalog", c.conditions, false, c.kinds);
        EXPECT_EQ(out.End, TSearchEnd::Complete);
        EXPECT_EQ(Names(out.Results), c.expected);
    }
}

TEST_F(SearchTreeTest, ObjectsOfKindsThatDoNotExistAreNeverFound)
{
    // Kinds past the last one name no bit, whatever kinds are asked for.
    PFileObject disk = b.Root()->Children->at(0);
    TreeBuilder::Add(disk, "kind38", static_cast<TObjectKind>(38));
    TreeBuilder::Add(disk, "kind100", static_cast<TObjectKind>(100));
    const TSearchOutcome out = Search("kind*", true, "My Catalog", {}, false, ~TKindSet{0});
    EXPECT_EQ(out.End, TSearchEnd::Complete);
    EXPECT_EQ(Names(out.Results), std::vector<std::string>{});
}

TEST_F(SearchTreeTest, ResultsSortByPathAndLoseRemovedObjects)
{
    TSearchOutcome out = Search("", true, "My Catalog", {}, false, KindBit(okFile));
    out.Results.Sort({kColumnPath, true});
    EXPECT_EQ(Names(out.Results), (std::vector<std::string>{"notes", "inner.mp3", "a b.ogg", "readme.TXT.bak",
                                                            "song.MP3", "top.mp3"}));
    EXPECT_EQ(out.Results.PathOf(0), "My Catalog\\Disk1\\song folder");
    EXPECT_EQ(out.Results.Remove(inner), 1u);
    EXPECT_EQ(out.Results.size(), 5u);
    EXPECT_EQ(out.Results.PathOf(1), "My Catalog\\Disk1\\Music");
}

TEST_F(SearchTreeTest, InvalidMaskEndsTheSearchWhereItIsFirstEvaluated)
{
    // "*.mp3" fits top.mp3 before the broken second mask is ever reached; the next file needs it.
    const TSearchOutcome out = Search("*.mp3;[abc", true);
    EXPECT_EQ(out.End, TSearchEnd::Failed);
    EXPECT_NE(out.FailureReason.find("[abc"), std::string::npos);
    EXPECT_EQ(Names(out.Results), (std::vector<std::string>{"top.mp3", "song.MP3"}));
}

TEST_F(SearchTreeTest, InvalidDateEndsTheSearchAtTheFirstFileEvaluated)
{
    TSearchCondition date{"File Date", ckFileDate};
    date.DateFrom = "13/45/2020";
    date.DateTo = "01/01/2030";
    // With OR a size condition that holds first means the date is never read for that file.
    TSearchCondition bigger{"File Size", ckFileSize, rlMore, unBytes, 50};
    const TSearchOutcome out = Search("", true, "My Catalog", {bigger, date}, true);
    EXPECT_EQ(out.End, TSearchEnd::Failed);
    EXPECT_NE(out.FailureReason.find("13/45/2020"), std::string::npos);
    EXPECT_EQ(Names(out.Results), (std::vector<std::string>{"top.mp3", "song.MP3"}));
}

TEST_F(SearchTreeTest, StopKeepsWhatWasFoundSoFar)
{
    TSearchEngine engine({{"*"}, false, true}, {}, "%m/%d/%Y");
    std::stop_source stop;
    engine.OnProgress = [&](const TSearchProgress& p) {
        if (p.CurrentPath == "My Catalog\\Disk1\\Music") stop.request_stop();
    };
    const TSearchOutcome out = engine.Run(SearchStartOf(tree, "My Catalog"), stop.get_token());
    EXPECT_EQ(out.End, TSearchEnd::Stopped);
    EXPECT_EQ(Names(out.Results), (std::vector<std::string>{"top.mp3"}));
}

TEST_F(SearchTreeTest, ProgressIsRelativeToTheWholeTree)
{
    // Five containers in the tree; a search below the root never reaches 100.
    TSearchEngine engine({{"*"}, false, true}, {}, "%m/%d/%Y");
    std::vector<int> percents;
    engine.OnProgress = [&](const TSearchProgress& p) { percents.push_back(p.Percent); };
    (void)engine.Run(SearchStartOf(tree, "My Catalog\\Disk1\\Music"));
    EXPECT_EQ(percents, (std::vector<int>{0, 20}));
}

TEST_F(SearchTreeTest, ThreadWaitsForTheGateAndReportsItsEnd)
{
    TCatalogGate gate;
    std::promise<TSearchOutcome> done;
    auto finished = done.get_future();
    auto edit = gate.LockForEdit(); // an edit in progress when the search starts
    TSearchThread thread(SearchStartOf(tree, "My Catalog"), {{"*.mp3"}, false, true}, {}, "%m/%d/%Y", &gate);
    thread.OnFinished = [&](TSearchOutcome&& o) { done.set_value(std::move(o)); };
    thread.Start();
    EXPECT_EQ(finished.wait_for(std::chrono::milliseconds(0)), std::future_status::timeout);
    edit.unlock();
    ASSERT_EQ(finished.wait_for(std::chrono::seconds(10)), std::future_status::ready);
    const TSearchOutcome out = finished.get();
    EXPECT_EQ(out.Results.size(), 3u);
    thread.Wait();
    EXPECT_FALSE(thread.Running());
    EXPECT_TRUE(gate.TryLockForEdit().owns_lock());
}

TEST_F(SearchTreeTest, ThreadStoppedBeforeItRunsFindsNothing)
{
    std::promise<TSearchOutcome> done;
    auto finished = done.get_future();
    TSearchThread thread(SearchStartOf(tree, "My Catalog"), {{"*"}, false, true}, {}, "%m/%d/%Y", nullptr);
    thread.OnFinished = [&](TSearchOutcome&& o) { done.set_value(std::move(o)); };
    thread.Stop();
    thread.Start();
    ASSERT_EQ(finished.wait_for(std::chrono::seconds(10)), std::future_status::ready);
    const TSearchOutcome out = finished.get();
    EXPECT_EQ(out.End, TSearchEnd::Stopped);
    EXPECT_TRUE(out.Results.empty());
}

// The gate must hold from the moment Start returns: a worker that joins it late lets an edit in
// first, and New then frees the objects the walk is about to read. That is a race, hence the
// rounds; run under a sanitizer, a walk over freed objects is reported as well.
TEST(SearchGate, AnEditIsRefusedFromStartUntilTheSearchEnds)
{
    constexpr int kFolders = 40, kFiles = 25;
    for (int round = 0; round < 200; ++round) {
        auto b = std::make_unique<TreeBuilder>();
        PFileObject disk = TreeBuilder::Add(b->Root(), "Disk", okDisk);
        for (int d = 0; d < kFolders; ++d) {
            PFileObject folder = TreeBuilder::Add(disk, "f" + std::to_string(d), okFolder);
            for (int f = 0; f < kFiles; ++f)
                TreeBuilder::File(folder, std::to_string(f) + ".txt");
        }
        TTree tree;
        b->BuildTree(tree);
        TCatalogGate gate;
        std::promise<std::size_t> done;
        auto finished = done.get_future();
        TSearchThread thread(tree, "My Catalog", {{"*"}, false, true}, {}, "%m/%d/%Y", &gate);
        thread.OnFinished = [&](TSearchOutcome&& o) { done.set_value(o.Results.size()); };
        thread.Start();

        // Ask at once and then again and again, as a window does on each command, until the edit
        // is granted: never while the walk runs. Then free the catalog as New does.
        TCatalogGate::TEditLock edit;
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (!(edit = gate.TryLockForEdit()) && std::chrono::steady_clock::now() < deadline)
            std::this_thread::yield();
        ASSERT_TRUE(edit.owns_lock()) << "round " << round;
        ASSERT_FALSE(thread.Running()) << "round " << round;
        tree.Clear();
        b.reset();
        edit.unlock();

        ASSERT_EQ(finished.wait_for(std::chrono::seconds(10)), std::future_status::ready);
        EXPECT_EQ(finished.get(), std::size_t{kFolders * kFiles}) << "round " << round;
    }
}

TEST(SearchGate, SearchesCountAndEditsExcludeEachOther)
{
    TCatalogGate gate;
    {
        TCatalogGate::TSearchHold first = gate.JoinSearch();
        TCatalogGate::TSearchHold second = gate.JoinSearch();
        first.Release();
        EXPECT_FALSE(gate.TryLockForEdit()); // one search still holds it
        // Released on another thread than the one that joined.
        std::thread([hold = std::move(second)]() mutable { hold.Release(); }).join();
    }
    TCatalogGate::TEditLock edit = gate.TryLockForEdit();
    ASSERT_TRUE(edit.owns_lock());
    EXPECT_FALSE(gate.TryLockForEdit()); // one edit at a time
    EXPECT_TRUE(gate.EditInProgress());
    TCatalogGate::TSearchHold late = gate.JoinSearch(); // joins at once, walks after the edit
    std::promise<void> walked;
    std::thread worker([&] {
        late.WaitForEdit();
        walked.set_value();
    });
    EXPECT_EQ(walked.get_future().wait_for(std::chrono::milliseconds(0)), std::future_status::timeout);
    edit.unlock();
    worker.join();
    EXPECT_FALSE(gate.TryLockForEdit()); // the late search still holds it
    late.Release();
    EXPECT_TRUE(gate.TryLockForEdit().owns_lock());
}

TEST(SearchEngineTest, DeepTreesDoNotExhaustTheStack)
{
    TreeBuilder b;
    PFileObject o = b.Root();
    for (int i = 0; i < 100000; ++i)
        o = TreeBuilder::Add(o, "d", okFolder);
    TreeBuilder::File(o, "deep.txt");
    TSearchEngine engine({{"deep"}, false, true}, {}, "%m/%d/%Y");
    TSearchStart start{b.Root(), "My Catalog", 1};
    const TSearchOutcome out = engine.Run(start);
    ASSERT_EQ(out.Results.size(), 1u);
    EXPECT_EQ(out.Results.PathOf(0).size(), std::string("My Catalog").size() + 100000 * 2);
}

} // namespace
} // namespace dexorin
