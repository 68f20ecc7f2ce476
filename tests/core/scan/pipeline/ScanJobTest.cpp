// A scan job: the steps and the scanner set up once, its observer told in order, and a walk on
// the worker that can be paused and aborted while its steps are busy.
#include "core/scan/pipeline/ScanJob.h"

#include "tests/support/TempTree.h"

#include <atomic>
#include <gtest/gtest.h>
#include <thread>

using namespace dexorin;

namespace {

// Records each folder the walk enters together with the file count at that moment, and counts end
// notices, so the tests can check the order and that the end is told once.
class Recorder : public IScanObserver {
public:
    std::vector<std::string> Folders;
    std::vector<std::int32_t> FilesSoFar;
    int Ends = 0;
    void FolderEntered(const TScanProgress& progress) override
    {
        Folders.push_back(progress.CurrentPath);
        FilesSoFar.push_back(progress.FileCount);
    }
    void ScanEnded() override { ++Ends; }
};

// Turns on description reading and link handling, so the .url shortcut is read by a step and
// counted as a link.
TScanOptions WithDescriptions()
{
    TScanOptions options;
    options.DescActive = true;
    options.Links = true;
    return options;
}

} // namespace

TEST(ScanJob, TellsItsObserverEachFolderInOrderAndTheEndOnce)
{
    test::TempTree tree;
    tree.File("top/a.txt", "alpha")
        .File("top/sub/b.txt", "bravo!")
        .File("top/site.url", "[InternetShortcut]\nURL=http://x/\n");
    TFixedVolumeTable volumes({});
    TScanJob job({{tree.Path("top")}, WithDescriptions(), {}}, volumes);
    Recorder recorder;
    job.SetObserver(&recorder);
    job.Run();

    EXPECT_EQ(recorder.Folders, (std::vector<std::string>{tree.Path("top"), tree.Path("top/sub")}));
    ASSERT_EQ(recorder.FilesSoFar.size(), 2u);
    EXPECT_EQ(recorder.FilesSoFar[0], 0) << "told before the folder's entries are read";
    EXPECT_EQ(recorder.Ends, 1);
    // The three files are a.txt, b.txt and the shortcut; only the shortcut counts as a link.
    EXPECT_EQ(job.Statistics().FileCount, 3);
    EXPECT_EQ(job.Statistics().LinkCount, 1);
    EXPECT_TRUE(job.Failure().empty());
    EXPECT_TRUE(job.Unreadable().empty());
    const TOwnedObjects items = job.TakeItems();
    ASSERT_EQ(items.size(), 1u);
    // The one top item holds a.txt, the folder sub and site.url; b.txt sits one level further
    // down.
    EXPECT_EQ(items[0]->ChildCount(), 3u);
    EXPECT_TRUE(job.TakeItems().empty()) << "handed over once";
}

// A job dropped while its walk is held inside a step aborts the walk, waits for it and only then
// frees the steps.
TEST(ScanJob, AJobAbortedOrDestroyedWhileAStepRunsEndsCleanly)
{
    test::TempTree tree;
    for (int i = 0; i < 20; ++i)
        tree.File("top/f" + std::to_string(i) + ".url", "[InternetShortcut]\nURL=http://x/\n");
    TFixedVolumeTable volumes({});
    for (const bool abortFirst : {true, false}) {
        SCOPED_TRACE(abortFirst ? "aborted, then destroyed" : "destroyed while paused");
        // The recorder is declared outside the job's block, so it still exists when the job's
        // destruction reports the end.
        Recorder recorder;
        std::atomic<bool> held{false};
        {
            TScanJob job({{tree.Path("top")}, WithDescriptions(), {}}, volumes);
            job.SetObserver(&recorder);
            TFSScanner& scanner = job.Scanner();
            // The original step is copied out before the hook is replaced. The wrapper captures
            // that copy by value, because calling the member from inside would call the wrapper
            // itself.
            auto step = scanner.ExtractionHook;
            scanner.ExtractionHook = [&, step](const std::string& path, TFileObject& file,
                                               TSearchStat& stats) {
                // Only the first file to reach the step pauses, from inside the worker, and blocks
                // there; later files go straight on to the original step.
                if (!held.exchange(true)) {
                    scanner.Pause();
                    scanner.WaitWhilePaused();
                }
                step(path, file, stats);
            };
            ASSERT_TRUE(job.Start());
            // Spins until the worker is inside the step, so the abort or destruction that follows
            // lands while a step is busy.
            while (!held.load())
                std::this_thread::yield();
            EXPECT_TRUE(job.Paused());
            EXPECT_TRUE(job.Progress().Active);
            if (abortFirst) {
                job.Abort();
                EXPECT_TRUE(job.WaitForEnd(std::chrono::seconds(30)));
                // The walk was aborted while the first of 20 files was held, so it stops before
                // counting them all.
                EXPECT_LT(job.Statistics().FileCount, 20);
            }
        }
        EXPECT_EQ(recorder.Ends, 1);
    }
}
