// End-to-end: search by masks, scope and conditions, and stored queries from the settings file.
#include "core/search/StoredQueries.h"
#include "core/settings/IniFile.h"
#include "tests/cli/CatalogFixture.h"
#include "tests/cli/CliRunner.h"
#include "tests/support/TempTree.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

using namespace dexorin;
using namespace dexorin::test;
using nlohmann::json;

namespace {
// The names found, sorted, from the JSON output.
std::vector<std::string> Found(const TCliRun& run)
{
    std::vector<std::string> names;
    const json doc = json::parse(run.Out, nullptr, false);
    if (!doc.is_array()) return {"(not JSON) " + run.Out + run.Err};
    for (const json& r : doc)
        names.push_back(r["name"].is_string() ? r["name"].get<std::string>() : "(bytes)");
    std::sort(names.begin(), names.end());
    return names;
}
} // namespace

TEST(CliSearch, MasksScopeAndConditionsSelectTheRightFiles)
{
    TempTree tree;
    const std::string cat = tree.Path("cat.zkc");
    WriteFixtureCatalog(cat);
    using Names = std::vector<std::string>;
    const struct {
        std::vector<std::string> Args;
        Names Expected;
    } cases[] = {
        // Subfolders by default, archive entries too; archives are found as the files they are.
        {{}, {"(bytes)", "a,b \"c\".txt", "inner.txt", "pack.tar", "song.mp3"}},
        {{"*.tar"}, {"pack.tar"}},
        {{"Music", "--folders"}, {"Music"}},
        {{"--kinds", "archive,disk"}, {"DATA (/media/data)", "pack.tar"}},
        {{"*.txt"}, {"(bytes)", "a,b \"c\".txt", "inner.txt"}},
        {{"*.mp3;*.txt|inner"}, {"(bytes)", "a,b \"c\".txt", "inner.txt", "song.mp3"}},
        {{"SONG"}, {"song.mp3"}}, // a mask also matches as a part of the name, ignoring case
        {{"--in", "Backup\\DATA (/media/data)", "--no-subfolders"}, {"pack.tar"}},
        {{"--in", "Backup\\DATA (/media/data)\\Music", "--no-subfolders"},
         {"(bytes)", "a,b \"c\".txt", "song.mp3"}},
        {{"--in", "Backup\\DATA (/media/data)\\pack.tar"}, {"inner.txt"}},
        // "/" separates when the path holds no "\"; a caption holding "/" is typed as it is.
        {{"--in", "Backup/DATA (/media/data)/Music", "--no-subfolders"},
         {"(bytes)", "a,b \"c\".txt", "song.mp3"}},
        {{"--in", "/my catalog/backup/data (/media/data)/pack.tar/"}, {"inner.txt"}},
        {{"--size", ">3K"}, {"pack.tar", "song.mp3"}},
        {{"--size", ">=4096"}, {"pack.tar", "song.mp3"}},
        {{"--size", "<=0.01k"}, {"(bytes)", "inner.txt"}}, // 10 bytes, decimals and any letter case
        {{"--size", "<11"}, {"(bytes)", "inner.txt"}},
        {{"--size", "!=4096", "--size", ">15"}, {"a,b \"c\".txt", "pack.tar"}},
        {{"--size", "=4096", "--size", "=6", "--or"}, {"inner.txt", "song.mp3"}},
        {{"--comment", "two"}, {"song.mp3"}},
        {{"--comment", "TWO"}, {}}, // letter case counts in comments
        {{"--info", "001=Stereo"}, {"song.mp3"}},
        {{"--info", "003>100"}, {"song.mp3"}},
        {{"--info", "channel-mode=stereo"}, {"song.mp3"}},
        {{"--info", "Duration>=100"}, {"song.mp3"}}, // the audio and the video duration
        {{"--info", "audio.duration<100"}, {}},
        {{"--date", "2023-03-15"},
         {"(bytes)", "a,b \"c\".txt", "inner.txt", "pack.tar", "song.mp3"}}, // whole day
        {{"--date", "2023-03-16,2024-01-01"}, {}},
        {{"--date", "2023-03-15,"}, {"(bytes)", "a,b \"c\".txt", "inner.txt", "pack.tar", "song.mp3"}},
        {{"--date", ",2023-03-14"}, {}},
    };
    for (const auto& c : cases) {
        std::vector<std::string> args{"search", "--json", cat};
        args.insert(args.end(), c.Args.begin(), c.Args.end());
        SCOPED_TRACE(::testing::PrintToString(c.Args));
        const TCliRun run = RunCli(args);
        ASSERT_EQ(run.ExitCode, 0) << run.Err;
        EXPECT_EQ(Found(run), c.Expected);
    }
}

TEST(CliSearch, TextOutputNamesTheContainerAndBadSetUpsFail)
{
    TempTree tree;
    const std::string cat = tree.Path("cat.zkc");
    WriteFixtureCatalog(cat);
    const TCliRun run = RunCli({"search", cat, "song*"});
    ASSERT_EQ(run.ExitCode, 0) << run.Err;
    EXPECT_TRUE(run.Out.starts_with("My Catalog\\Backup\\DATA (/media/data)\\Music\\song.mp3\t4,096\t"))
        << run.Out;

    const struct {
        std::vector<std::string> Args;
        int Exit;
    } bad[] = {
        {{"[abc"}, 1},                            // a mask that is not a pattern
        {{"--size", "=>1"}, 2},                   // no such relation
        {{"--size", ">1X"}, 2},                   // no such unit
        {{"--size", ">-1"}, 2},                   // no negative sizes
        {{"--date", "2024-01-01,2023-01-01"}, 2}, // a reversed range
        {{"--info", "widht>1"}, 2},               // no such information name
        {{"--kinds", "files;dirs"}, 2},           // no such kind
        {{"--date", "15.03.2023"}, 2},            // dates are YYYY-MM-DD
        {{"--info", "=x"}, 2},                    // no key
        {{"--in", "Nowhere"}, 1},                 // no such scope
        {{"--query", "Missing"}, 1},              // no such stored query
    };
    for (const auto& c : bad) {
        std::vector<std::string> args{"search", cat};
        args.insert(args.end(), c.Args.begin(), c.Args.end());
        SCOPED_TRACE(::testing::PrintToString(c.Args));
        const TCliRun r = RunCli(args);
        EXPECT_EQ(r.ExitCode, c.Exit) << r.Err;
        EXPECT_EQ(r.ErrLines().size(), 1u) << r.Err;
        EXPECT_EQ(r.Out, "");
    }
}

TEST(CliSearch, StoredQueriesComeFromTheSettingsFile)
{
    TempTree tree;
    const std::string cat = tree.Path("cat.zkc");
    WriteFixtureCatalog(cat);
    TStoredQuery query;
    query.Filename = "*.txt";
    query.Path = "My Catalog\\Backup\\DATA (/media/data)\\Music";
    query.Recurse = false;
    TSearchCondition size;
    size.Kind = ckFileSize;
    size.Code = "File Size";
    size.Relation = rlMore;
    size.Value = 15;
    query.Conditions.push_back(size);
    TIniFile ini;
    ASSERT_TRUE(SaveQuery(ini, "Big texts", query).ok());
    tree.Dir("config/HOLLOWMERE/Dexorin");
    ASSERT_TRUE(ini.SaveToFile(tree.Path("config/HOLLOWMERE/Dexorin/Dexorin.ini")).ok());

    TCliInput input = WithEnv("XDG_CONFIG_HOME=" + tree.Path("config"));
    TCliRun run = RunCli({"search", "--json", cat, "--query", "big TEXTS"}, input);
    ASSERT_EQ(run.ExitCode, 0) << run.Err;
    EXPECT_EQ(Found(run), std::vector<std::string>{"a,b \"c\".txt"});

    // Options on the command line refine the stored set-up.
    run = RunCli({"search", "--json", cat, "--query", "Big texts", "*"}, input);
    ASSERT_EQ(run.ExitCode, 0) << run.Err;
    EXPECT_EQ(Found(run), (std::vector<std::string>{"a,b \"c\".txt", "song.mp3"}));
}

// The default scope is the root itself, whatever its caption: a renamed root is still searched
// whole, by search and by a report of results.
TEST(CliSearch, ARenamedRootIsStillTheDefaultScope)
{
    TempTree tree;
    const std::string cat = tree.Path("cat.zkc");
    WriteFixtureCatalog(cat);
    ASSERT_EQ(RunCli({"rename", cat, "My Catalog", "Home"}).ExitCode, 0);
    const TCliRun run = RunCli({"search", "--json", cat, "*.mp3"});
    ASSERT_EQ(run.ExitCode, 0) << run.Err;
    EXPECT_EQ(Found(run), std::vector<std::string>{"song.mp3"});
    const TCliRun text = RunCli({"search", cat, "*.mp3"});
    EXPECT_TRUE(text.Out.starts_with("Home\\Backup\\")) << text.Out << text.Err;
    const std::string html = tree.Path("found.html");
    const TCliRun report = RunCli({"report", cat, "-o", html, "--results", "*.mp3"});
    ASSERT_EQ(report.ExitCode, 0) << report.Err;
    EXPECT_NE(ReadFileBytes(html).find("> song <"), std::string::npos);
}
