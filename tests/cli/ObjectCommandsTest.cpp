// End-to-end: show one object's fields, set and clear its comment.
#include "tests/cli/CatalogFixture.h"
#include "tests/cli/CliRunner.h"
#include "tests/support/TempTree.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

using namespace dexorin;
using namespace dexorin::test;
using nlohmann::json;

// The path uses "/" separators and a different letter case from the stored "song.mp3", yet it
// still resolves, even though the caption "(/media/data)" holds a "/" of its own.
TEST(CliObject, ShowGivesEveryFieldWithLabelledInformation)
{
    TempTree tree;
    const std::string cat = tree.Path("cat.zkc");
    WriteFixtureCatalog(cat);

    const TCliRun text = RunCli({"show", cat, "Backup/DATA (/media/data)/Music/SONG.MP3"});
    ASSERT_EQ(text.ExitCode, 0) << text.Err;
    EXPECT_NE(text.Out.find("Real path:      /media/data/Music/song.mp3\n"), std::string::npos) << text.Out;
    EXPECT_NE(text.Out.find("Channel Mode (audio.channel-mode): Stereo\n"), std::string::npos) << text.Out;
    EXPECT_NE(text.Out.find("Comment:        line one?line two\n"), std::string::npos) << text.Out;

    // With --json a folder reports its kind, its container path from the root caption as
    // "location", and the bookmark and comment the fixture gave it.
    const TCliRun run = RunCli({"show", "--json", cat, "Backup\\DATA (/media/data)\\Music"});
    ASSERT_EQ(run.ExitCode, 0) << run.Err;
    const json o = json::parse(run.Out);
    EXPECT_EQ(o["kind"], "folder");
    EXPECT_EQ(o["location"], "My Catalog\\Backup\\DATA (/media/data)");
    EXPECT_EQ(o["bookmark"], "fav");
    EXPECT_EQ(o["comment"], "tunes");

    const TCliRun song = RunCli({"show", "--json", cat, "Backup\\DATA (/media/data)\\Music\\song.mp3"});
    const json info = json::parse(song.Out)["info"];
    // The song carries exactly two information values; the second is the duration, its value a
    // string, with key, label and name as separate members.
    ASSERT_EQ(info.size(), 2u);
    EXPECT_EQ(info[1],
              json::parse(R"({"key":"003","label":"Duration","name":"audio.duration","value":"128"})"));

    const TCliRun missing = RunCli({"show", cat, "Backup\\nothing"});
    EXPECT_EQ(missing.ExitCode, 1);
    EXPECT_EQ(missing.ErrLines().size(), 1u);
}

TEST(CliObject, CommentSetsAndClears)
{
    TempTree tree;
    const std::string cat = tree.Path("cat.zkc");
    WriteFixtureCatalog(cat);
    const std::string song = "Backup\\DATA (/media/data)\\Music\\song.mp3";
    // Runs show --json again on each call, so every check reads the comment back from the saved
    // catalog file.
    const auto comment = [&] { return json::parse(RunCli({"show", "--json", cat, song}).Out)["comment"]; };

    ASSERT_EQ(RunCli({"comment", cat, song, "best take"}).ExitCode, 0);
    EXPECT_EQ(comment(), "best take");
    // An empty comment is accepted and clears the field rather than failing.
    ASSERT_EQ(RunCli({"comment", cat, song, ""}).ExitCode, 0);
    EXPECT_EQ(comment(), "");
}
