// End-to-end: the library command, searches answered from indexes, and search --library.
#include "tests/cli/CatalogFixture.h"
#include "tests/cli/CliRunner.h"
#include "tests/support/TempTree.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <sstream>

using namespace dexorin::test;
using nlohmann::json;

namespace {

// Data, cache and settings folders of the test's own.
class CliLibrary : public ::testing::Test {
protected:
    // Creates the data, cache and settings folders before each test.
    void SetUp() override { m_tree.Dir("data").Dir("cache").Dir("config"); }

    // Points all three XDG folders at the test's own, so the library, its indexes and settings
    // stay inside the temporary tree.
    TCliRun Run(const std::vector<std::string>& args) const
    {
        TCliInput input;
        input.Env = {"XDG_DATA_HOME=" + m_tree.Path("data"), "XDG_CACHE_HOME=" + m_tree.Path("cache"),
                     "XDG_CONFIG_HOME=" + m_tree.Path("config")};
        return RunCli(args, input);
    }
    std::string Ok(const std::vector<std::string>& args) const
    {
        const TCliRun run = Run(args);
        EXPECT_EQ(run.ExitCode, 0) << run.Err;
        return run.Out;
    }
    // Deleting the cache removes the search indexes, so searches must load the catalogs; the
    // folder is recreated empty.
    void DropIndexes() const
    {
        std::filesystem::remove_all(m_tree.Path("cache"));
        std::filesystem::create_directories(m_tree.Path("cache"));
    }

    TempTree m_tree;
};

TEST_F(CliLibrary, SearchGivesTheSameAnswerFromTheIndexAsFromTheCatalog)
{
    const std::string cat = m_tree.Path("cat.zkc");
    WriteFixtureCatalog(cat);
    // Masks, kinds, sizes, dates and options; the two marked ones are answered from the catalog
    // even with an index, and must still agree.
    const std::vector<std::vector<std::string>> queries = {
        {},
        {"*.txt"},
        {"*.mp3;*.txt|inner"},
        {"SONG"},
        {"--kinds", "archive,disk"},
        {"Music", "--folders"},
        {"--size", ">3K"},
        {"--size", "<11", "--or", "--size", ">4000"},
        {"--date", "2000-01-01,"},
        {"--no-subfolders", "--kinds", "group"},
        {"--comment", "tunes", "--folders"}, // answered by the catalog
        {"*", "--json"},                     // a hit has a comment: answered by the catalog
        {"*.tar", "--json"},
    };
    // Recorded before the library exists, so these answers come from the catalog itself.
    std::vector<std::string> fromCatalog;
    for (const auto& q : queries) {
        std::vector<std::string> args = {"search", cat};
        args.insert(args.end(), q.begin(), q.end());
        fromCatalog.push_back(Ok(args));
    }
    Ok({"library", "add", cat});
    // library add builds the index under cache/dexorin/index.
    EXPECT_TRUE(std::filesystem::is_directory(m_tree.Path("cache/dexorin/index")));
    for (std::size_t i = 0; i < queries.size(); ++i) {
        std::vector<std::string> args = {"search", cat};
        args.insert(args.end(), queries[i].begin(), queries[i].end());
        EXPECT_EQ(Ok(args), fromCatalog[i]) << "query " << i;
    }
}

TEST_F(CliLibrary, SearchesEveryCatalogOfTheLibraryNamingTheCatalogOnEachLine)
{
    const std::string one = m_tree.Path("one.zkc"), two = m_tree.Path("two.zkc");
    WriteFixtureCatalog(one);
    WriteFixtureCatalog(two);
    const std::string single = Ok({"search", one, "*.txt"});
    Ok({"library", "add", one, two});

    // Each line of the single-catalog answer is prefixed by the catalog path and a tab, catalogs
    // in the order added.
    std::string expected;
    for (const std::string& cat : {one, two}) {
        std::istringstream lines(single);
        for (std::string line; std::getline(lines, line);)
            expected += cat + "\t" + line + "\n";
    }
    EXPECT_EQ(Ok({"search", "--library", "*.txt"}), expected);
    // Without their indexes the catalogs are loaded: the same lines.
    DropIndexes();
    EXPECT_EQ(Ok({"search", "--library", "*.txt"}), expected);

    const json found = json::parse(Ok({"search", "--library", "*.mp3", "--json"}));
    ASSERT_EQ(found.size(), 2u);
    EXPECT_EQ(found[0]["catalog"], one);
    EXPECT_EQ(found[1]["catalog"], two);
    EXPECT_EQ(found[1]["name"], "song.mp3");

    // A catalog path together with --library, or no catalog at all, is a usage error.
    EXPECT_EQ(Run({"search", "--library", one, "*.txt"}).ExitCode, 2);
    EXPECT_EQ(Run({"search"}).ExitCode, 2);
}

TEST_F(CliLibrary, ALibrarySearchPassesOverACatalogItCannotReadAndSaysSo)
{
    const std::string one = m_tree.Path("one.zkc"), broken = m_tree.Path("broken.zkc"),
                      two = m_tree.Path("two.zkc");
    for (const std::string& cat : {one, broken, two})
        WriteFixtureCatalog(cat);
    Ok({"library", "add", one, broken, two});
    // Damaged after it was indexed, and its index gone: only loading it could answer.
    m_tree.File("broken.zkc", "not a catalog");
    DropIndexes();
    const TCliRun run = Run({"search", "--library", "song.mp3"});
    // Exit 3 with the other catalogs' results and two error lines, the first naming the broken
    // catalog in quotes.
    EXPECT_EQ(run.ExitCode, 3) << run.Err;
    EXPECT_EQ(run.Out,
              one + "\t" + Ok({"search", one, "song.mp3"}) + two + "\t" + Ok({"search", two, "song.mp3"}));
    ASSERT_EQ(run.ErrLines().size(), 2u) << run.Err;
    EXPECT_NE(run.ErrLines()[0].find("'" + broken + "'"), std::string::npos) << run.Err;
    // JSON output stays one whole document.
    const TCliRun json = Run({"search", "--library", "song.mp3", "--json"});
    EXPECT_EQ(json.ExitCode, 3);
    EXPECT_EQ(json::parse(json.Out).size(), 2u);
    // A mask the engine refuses is still the user's error, not a catalog's.
    EXPECT_EQ(Run({"search", "--library", "song[.mp3"}).ExitCode, 1);
}

TEST_F(CliLibrary, ListsCatalogsAndKeepsAMissingOneListed)
{
    const std::string one = m_tree.Path("one.zkc"), two = m_tree.Path("two.zkc");
    WriteFixtureCatalog(one);
    WriteFixtureCatalog(two);
    Ok({"library", "add", one, two});
    // A catalog moved away is reported as missing, one line; once it is back, update reports
    // nothing.
    std::filesystem::rename(two, two + ".away");
    EXPECT_EQ(Ok({"library", "update"}), "missing\t" + two + "\n");
    // Unchanged: nothing to say.
    std::filesystem::rename(two + ".away", two);
    EXPECT_EQ(Ok({"library", "update"}), "");

    std::filesystem::remove(two);
    Ok({"library", "update"});
    const json list = json::parse(Ok({"library", "list", "--json"}));
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list[0]["path"], one);
    EXPECT_EQ(list[0]["caption"], "My Catalog");
    // Counts every object below the root, hence one less than the fixture's total.
    EXPECT_EQ(list[0]["objects"], kFixtureObjects - 1); // every object below the root
    EXPECT_EQ(list[0]["missing"], false);
    EXPECT_EQ(list[1]["missing"], true);
    const std::string text = Ok({"library", "list"});
    // The text list gives path, caption and object count separated by tabs.
    EXPECT_NE(text.find(one + "\tMy Catalog\t9\t"), std::string::npos) << text;
    EXPECT_TRUE(text.ends_with("\tmissing\n")) << text;
    // A catalog whose medium is away is still answered, from its last index.
    EXPECT_NE(Ok({"search", "--library", "song"}).find(two + "\t"), std::string::npos);

    Ok({"library", "remove", two});
    EXPECT_EQ(json::parse(Ok({"library", "list", "--json"})).size(), 1u);
    // Removing a catalog no longer listed fails with exit 1.
    EXPECT_EQ(Run({"library", "remove", two}).ExitCode, 1);
}

TEST_F(CliLibrary, AScanJoinsTheLibraryUnlessTheSettingsSayOtherwise)
{
    m_tree.File("files/a.mp3", "abc");
    const std::string joined = m_tree.Path("joined.zkc"), apart = m_tree.Path("apart.zkc");
    Ok({"scan", joined, m_tree.Path("files"), "-q"});
    EXPECT_NE(Ok({"search", "--library", "a.mp3"}).find(joined + "\t"), std::string::npos);

    // The settings file turns off joining the library for later scans.
    m_tree.File("config/HOLLOWMERE/Dexorin/Dexorin.ini", "[Catalogs]\nAddToLibrary=0\n");
    Ok({"scan", apart, m_tree.Path("files"), "-q"});
    EXPECT_EQ(Ok({"library", "list"}).find(apart), std::string::npos);
    // A listed catalog's index follows its changes.
    m_tree.File("files/b.mp3", "abc");
    // Scanning one more file into the joined catalog updates its index, so b.mp3 is found and
    // update then has nothing to report.
    Ok({"scan", joined, m_tree.Path("files/b.mp3"), "-q"});
    EXPECT_NE(Ok({"search", "--library", "b.mp3"}).find(joined + "\t"), std::string::npos);
    EXPECT_EQ(Ok({"library", "update"}), "");
}

} // namespace
