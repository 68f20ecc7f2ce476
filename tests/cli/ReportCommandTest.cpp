// End-to-end: HTML reports of the catalog and of search results.
#include "tests/cli/CatalogFixture.h"
#include "tests/cli/CliRunner.h"
#include "tests/support/TempTree.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

using namespace dexorin::test;

namespace {
// True when stat succeeds on the path, so any report file left behind by a failed run counts.
bool Exists(const std::string& path)
{
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0;
}
} // namespace

TEST(CliReport, WritesTheCatalogOrTheSearchResults)
{
    TempTree tree;
    const std::string cat = tree.Path("cat.zkc");
    WriteFixtureCatalog(cat);

    const std::string full = tree.Path("full.html");
    TCliRun run = RunCli({"report", cat, "-o", full, "--title", "My disks"});
    ASSERT_EQ(run.ExitCode, 0) << run.Err;
    std::string html = ReadFileBytes(full);
    EXPECT_NE(html.find("My disks"), std::string::npos);
    // The test looks for each name without its extension, between "> " and " <"; "inner" comes
    // from the entry inside pack.tar.
    EXPECT_NE(html.find("> song <"), std::string::npos);
    EXPECT_NE(html.find("> inner <"), std::string::npos);
    // The fixture holds a file named a,b "c".txt, and its quotes must not appear raw anywhere in
    // the HTML.
    EXPECT_EQ(html.find("a,b \"c\""), std::string::npos) << "names are escaped";

    const std::string found = tree.Path("found.html");
    // --results limits the report to hits of the mask, so the archive entry inner.txt is left out.
    run = RunCli({"report", cat, "-o", found, "--template", "printable", "--results", "*.mp3"});
    ASSERT_EQ(run.ExitCode, 0) << run.Err;
    html = ReadFileBytes(found);
    EXPECT_NE(html.find("> song <"), std::string::npos);
    EXPECT_EQ(html.find("> inner <"), std::string::npos);

    // Columns chosen by name, in the given order: the duration's heading, and no size column.
    const std::string chosen = tree.Path("chosen.html");
    run = RunCli({"report", cat, "-o", chosen, "--results", "*.mp3", "--columns", "name,duration"});
    ASSERT_EQ(run.ExitCode, 0) << run.Err;
    html = ReadFileBytes(chosen);
    EXPECT_NE(html.find("Duration"), std::string::npos);
    // "4,096" is how the song's size is printed in text output, so its absence shows that no size
    // column was written.
    EXPECT_EQ(html.find("4,096"), std::string::npos);

    const std::string part = tree.Path("part.html");
    run = RunCli({"report", cat, "-o", part, "--from", "Backup\\DATA (/media/data)\\pack.tar"});
    ASSERT_EQ(run.ExitCode, 0) << run.Err;
    // --from reports only the subtree under pack.tar, which does not hold the song.
    EXPECT_EQ(ReadFileBytes(part).find("> song <"), std::string::npos);
}

TEST(CliReport, FailuresLeaveNoReportBehind)
{
    TempTree tree;
    const std::string cat = tree.Path("cat.zkc");
    WriteFixtureCatalog(cat);
    tree.File("broken.htm", "<html>$B"); // ends in "$" without two bytes after it
    // Exit 1 for failures met while running (an unknown or malformed template, an unknown scope),
    // 2 for arguments that do not parse.
    const struct {
        std::vector<std::string> Args;
        int Exit;
    } cases[] = {
        {{"--template", "Nope"}, 1},      {{"--template", tree.Path("broken.htm")}, 1},
        {{"--from", "Nowhere"}, 1},       {{"--limit-size", "big"}, 2},
        {{"--columns", "name,widht"}, 2},
    };
    // All cases share one output path, so a file left by any case would make every later check
    // fail.
    const std::string out = tree.Path("out.html");
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.Args));
        std::vector<std::string> args{"report", cat, "-o", out};
        args.insert(args.end(), c.Args.begin(), c.Args.end());
        const TCliRun run = RunCli(args);
        EXPECT_EQ(run.ExitCode, c.Exit) << run.Err;
        EXPECT_EQ(run.ErrLines().size(), 1u) << run.Err;
        EXPECT_FALSE(Exists(out));
    }
    // An output folder that does not exist is a runtime failure with a single error line.
    const TCliRun run = RunCli({"report", cat, "-o", tree.Path("missing/out.html")});
    EXPECT_EQ(run.ExitCode, 1);
    EXPECT_EQ(run.ErrLines().size(), 1u) << run.Err;
}
