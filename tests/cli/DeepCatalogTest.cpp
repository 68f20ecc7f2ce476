// End-to-end: a valid catalog nested far deeper than any stack allows recursion for goes through
// every command that reads the tree.
#include "core/catalog/Catalog.h"
#include "tests/cli/CliRunner.h"
#include "tests/support/TempTree.h"

#include <gtest/gtest.h>

using namespace dexorin;
using namespace dexorin::test;

namespace {

// "My Catalog" > folder "top" > 45,000 nested folders "d" > "leaf.txt".
void WriteDeepCatalog(const std::string& path, int levels)
{
    TCatalog catalog;
    catalog.New();
    PFileObject root = NewObject("My Catalog", okCatalog, true);
    catalog.Objects.push_back(root);
    PFileObject folder = NewObject("top", okFolder, true);
    folder->SetPath("/media/top");
    AppendChild(root, folder);
    for (int i = 0; i < levels; ++i) {
        PFileObject next = NewObject("d", okFolder, true);
        AppendChild(folder, next);
        folder = next;
    }
    PFileObject leaf = NewObject("leaf.txt", okFile, false);
    leaf->Size = 4;
    AppendChild(folder, leaf);
    catalog.RecomputeStats();
    const Status st = catalog.SaveToFile(path, *root, 7);
    ASSERT_TRUE(st.ok()) << st.message();
}

} // namespace

TEST(CliDeepCatalog, EveryCommandReadsACatalogNestedTensOfThousandsOfLevels)
{
    TempTree out;
    const std::string cat = out.Path("deep.zkc");
    WriteDeepCatalog(cat, 45000);
    const std::vector<std::vector<std::string>> commands = {
        {"info", cat},
        {"tree", "--depth", "3", cat},
        {"ls", cat, "top"},
        {"search", cat, "leaf.txt"},
        {"export", cat, "-o", out.Path("deep.json")},
        // A whole report writes every folder's full path: limited, so the output stays small.
        {"report", "--depth", "3", cat, "-o", out.Path("deep.html")},
    };
    TCliInput slow;
    slow.DeadlineSeconds = 120;
    for (const auto& args : commands) {
        const TCliRun run = RunCli(args, slow);
        EXPECT_EQ(run.ExitCode, 0) << args[0] << ": " << run.Err.substr(0, 300);
        if (args[0] == "search") {
            EXPECT_NE(run.Out.find("\\leaf.txt\t"), std::string::npos);
        }
    }
}

// A path 40 folders deep resolves at once, whether it names a folder, a file or nothing: each
// level is looked up once, exact captions first, never by trying the failed readings again.
TEST(CliDeepCatalog, FortyLevelPathsResolveAtOnce)
{
    TempTree out;
    const std::string cat = out.Path("deep.zkc");
    WriteDeepCatalog(cat, 40);
    std::string folder = "top";
    for (int i = 0; i < 40; ++i)
        folder += "/d";
    TCliInput quick;
    quick.DeadlineSeconds = 5;
    const struct {
        std::vector<std::string> Args;
        int Exit;
    } cases[] = {
        {{"show", cat, folder + "/leaf.txt"}, 0},
        {{"show", cat, folder + "/LEAF.TXT"}, 0},
        {{"show", cat, folder + "/missing.txt"}, 1},
        {{"show", cat, "top/D/d/d/d/d/d/d/d/d/d/d/d/d/d/d/d/d/d/d/d/d/d/d/d/d/d/d/d/d/d/d/d/d/d/x"}, 1},
        {{"ls", cat, folder}, 0},
        {{"ls", cat, folder + "/nope"}, 1},
        {{"comment", cat, folder + "/leaf.txt", "deep"}, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.Args));
        const TCliRun run = RunCli(c.Args, quick);
        EXPECT_EQ(run.ExitCode, c.Exit) << run.Err.substr(0, 300);
    }
    const TCliRun shown = RunCli({"show", cat, folder + "/leaf.txt"}, quick);
    EXPECT_NE(shown.Out.find("deep"), std::string::npos) << shown.Out;
}
