// End-to-end: synchronising scanned folders with the machine's own volumes.
#include "CliRunner.h"
#include "support/TempTree.h"

#include <gtest/gtest.h>

using namespace dexorin::test;

TEST(CliSync, RescansKeepsCaptionsAndDeletesOnlyWhenAsked)
{
    TempTree tree;
    tree.File("data/a.txt", "a").Dir("data/sub");
    TempTree out;
    const std::string cat = out.Path("cat.zkc");
    ASSERT_EQ(RunCli({"scan", "-q", cat, tree.Path("data")}).ExitCode, 0);
    ASSERT_EQ(RunCli({"rename", cat, "data", "My data"}).ExitCode, 0);

    // New on the medium: found by the next sync; the caption given by hand stays.
    tree.File("data/sub/new.txt", "new");
    TCliRun run = RunCli({"sync", "--dry-run", cat, "My data"});
    ASSERT_EQ(run.ExitCode, 0) << run.Err;
    EXPECT_EQ(run.Out, "+ My data/sub/new.txt\n"
                       "Would synchronise 1 object: 1 added, 0 removed, 0 changed (nothing saved)\n");
    EXPECT_EQ(RunCli({"search", cat, "new.txt"}).Out, "");
    run = RunCli({"sync", cat, "My data"});
    ASSERT_EQ(run.ExitCode, 0) << run.Err;
    EXPECT_EQ(run.Out, "Synchronised 1 object: 1 added, 0 removed, 0 changed\n");
    EXPECT_EQ(RunCli({"search", cat, "new.txt"}).Out.substr(0, 31), "My Catalog\\My data\\sub\\new.txt\t");

    // Gone from the medium: kept unless deletion is asked for.
    tree.Remove("data/a.txt");
    ASSERT_EQ(RunCli({"sync", cat, "My data\\a.txt"}).ExitCode, 0);
    EXPECT_NE(RunCli({"search", cat, "a.txt"}).Out, "");
    run = RunCli({"sync", cat, "My data\\a.txt", "--delete-missing"});
    ASSERT_EQ(run.ExitCode, 0) << run.Err;
    EXPECT_EQ(run.Out, "Synchronised 0 objects: 0 added, 0 removed, 0 changed; deleted 1 missing\n");
    EXPECT_EQ(RunCli({"search", cat, "a.txt"}).Out, "");

    run = RunCli({"sync", cat, "Nowhere"});
    EXPECT_EQ(run.ExitCode, 1);
    EXPECT_EQ(run.ErrLines().size(), 1u) << run.Err;
}
