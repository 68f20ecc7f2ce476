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
