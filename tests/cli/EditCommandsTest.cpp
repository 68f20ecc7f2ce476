// End-to-end: groups, renaming, removing, moving and bookmarks.
#include "tests/cli/CatalogFixture.h"
#include "tests/cli/CliRunner.h"
#include "tests/support/TempTree.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

using namespace dexorin::test;
using nlohmann::json;

namespace {
// Each test gets its own fixture catalog in a fresh temporary folder, written again in SetUp, so
// an edit made by one test is never seen by another.
class CliEdit : public ::testing::Test {
protected:
    void SetUp() override { WriteFixtureCatalog(m_cat); }

    // Puts the catalog path right after the command word, so {"group", "Backup"} runs as "group
    // <cat> Backup". The vector is taken by value because of that insert. Bookmark commands need
    // the path after their second word, so those tests call RunCli themselves.
    TCliRun Run(std::vector<std::string> args)
    {
        args.insert(args.begin() + 1, m_cat);
        return RunCli(args);
    }
    // ASSERT_EQ in a void helper returns only from the helper: the test still fails, but its next
    // lines keep running.
    void Ok(const std::vector<std::string>& args)
    {
        const TCliRun run = Run(args);
        ASSERT_EQ(run.ExitCode, 0) << run.Err;
    }
    std::string Tree() { return RunCli({"tree", m_cat}).Out; }
    // Parsing with exceptions turned off means output that is not JSON does not throw here.
    json Info() { return json::parse(RunCli({"info", "--json", m_cat}).Out, nullptr, false); }

    // m_tree must stay declared before m_cat, because m_cat's initializer calls m_tree.Path and
    // members are built in declaration order.
    TempTree m_tree;
    std::string m_cat = m_tree.Path("cat.zkc");
};
} // namespace

TEST_F(CliEdit, GroupsRenamesAndMovesKeepTheTreeSortedAndUnique)
{
    // "Backup" already exists under the root, so the new group becomes "Backup (1)". Both appear
    // in the tree checked below.
    Ok({"group", "Backup"}); // taken: made unique
    Ok({"group", "Old", "--in", "Empty"});
    Ok({"rename", "Backup\\DATA (/media/data)", "Photos disk"});
    Ok({"mv", "Backup\\Photos disk", "--to", "Empty\\Old"});
    // The original Backup is left empty once the disk moves away. The files inside Music are not
    // listed, while pack.tar is.
    EXPECT_EQ(Tree(), "My Catalog\n"
                      "  Backup\n"
                      "  Backup (1)\n"
                      "  Empty\n"
                      "    Old\n"
                      "      Photos disk\n"
                      "        Music\n"
                      "        pack.tar\n");
    // A file is named by its folder's path and its caption.
    Ok({"rename", "Empty\\Old\\Photos disk\\Music\\song.mp3", "tune.mp3"});
    // The renamed file is looked for through the folder's new path, which now runs through
    // Empty\Old.
    EXPECT_NE(RunCli({"ls", m_cat, "Empty\\Old\\Photos disk\\Music"}).Out.find("tune.mp3"),
              std::string::npos);
    // Statistics follow the objects, not the renames and moves.
    EXPECT_EQ(Info()["files"], 5);
}

TEST_F(CliEdit, RemovingSubtractsTheWholeSubtree)
{
    // Both paths are removed in one call: Music with everything under it, and inner.txt from
    // inside the archive.
    Ok({"rm", "Backup\\DATA (/media/data)\\Music", "Backup\\DATA (/media/data)\\pack.tar\\inner.txt"});
    const json info = Info();
    EXPECT_EQ(info["folders"], 0);
    EXPECT_EQ(info["files"], 1); // the archive itself
    EXPECT_EQ(info["total_size"], 10240);
    // The only bookmark was on Music, so removing that folder removes the bookmark as well.
    EXPECT_EQ(info["bookmarks"].size(), 0u); // the bookmarked folder went with it
}

// Every refusal must exit with 1, print exactly one error line that names the reason, and leave
// the file byte for byte as it was.
TEST_F(CliEdit, RefusedEditsChangeNothing)
{
    const std::string before = ReadFileBytes(m_cat);
    const struct {
        std::vector<std::string> Args;
        const char* Mentions;
    } cases[] = {
        {{"rm", "My Catalog"}, "root"},
        {{"rm", "Backup\\Nowhere"}, "Nowhere"},
        {{"group", "X", "--in", "Backup\\DATA (/media/data)"}, "groups go under"},
        {{"mv", "Backup", "--to", "Backup"}, "cannot go into"},
        {{"mv", "Empty", "--to", "Backup\\DATA (/media/data)\\Music"}, "cannot go into"},
        {{"bookmark", "rm", "nope"}, "no bookmark"},
        {{"bookmark", "add", "Backup\\DATA (/media/data)\\Music\\song.mp3"}, "not files"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.Args));
        std::vector<std::string> args = c.Args;
        // Bookmark subcommands take the catalog after their second word ("bookmark rm <cat>
        // nope"), so the path goes in at index 2; all other commands take it at index 1.
        args.insert(args.begin() + (args[0] == "bookmark" ? 2 : 1), m_cat);
        const TCliRun run = RunCli(args);
        EXPECT_EQ(run.ExitCode, 1) << run.Err;
        ASSERT_EQ(run.ErrLines().size(), 1u) << run.Err;
        EXPECT_NE(run.Err.find(c.Mentions), std::string::npos) << run.Err;
    }
    EXPECT_EQ(ReadFileBytes(m_cat), before);

    // After protect, an edit with no password source must fail without writing anything. RunCli
    // does not pass on the test's own DEXORIN_PASSWORD and gives the child no terminal to prompt
    // on. The same edit succeeds once the password is supplied.
    ASSERT_EQ(RunCli({"protect", m_cat}, WithEnv("DEXORIN_NEW_PASSWORD=pw")).ExitCode, 0);
    const std::string protectedBytes = ReadFileBytes(m_cat);
    EXPECT_EQ(Run({"group", "New"}).ExitCode, 1);
    EXPECT_EQ(RunCli({"bookmark", "add", m_cat, "Empty"}).ExitCode, 1);
    EXPECT_EQ(ReadFileBytes(m_cat), protectedBytes);
    EXPECT_EQ(RunCli({"group", m_cat, "New"}, WithEnv("DEXORIN_PASSWORD=pw")).ExitCode, 0);
}

TEST_F(CliEdit, BookmarksCanBeAddedRenamedRemovedAndListed)
{
    ASSERT_EQ(RunCli({"bookmark", "add", m_cat, "Backup\\DATA (/media/data)", "--name", "disk"}).ExitCode, 0);
    // The rename finds the existing "fav" by the name "FAV", so bookmark names are matched
    // ignoring case.
    ASSERT_EQ(RunCli({"bookmark", "rename", m_cat, "FAV", "music"}).ExitCode, 0);
    EXPECT_EQ(RunCli({"bookmark", "list", m_cat}).Out,
              "disk\tMy Catalog\\Backup\\DATA (/media/data)\n"
              "music\tMy Catalog\\Backup\\DATA (/media/data)\\Music\n");
    ASSERT_EQ(RunCli({"bookmark", "rm", m_cat, "disk"}).ExitCode, 0);
    EXPECT_EQ(RunCli({"bookmark", "list", m_cat}).Out,
              "music\tMy Catalog\\Backup\\DATA (/media/data)\\Music\n");
    // The name is stored on the object, so it survives saving and loading.
    const json doc = json::parse(RunCli({"export", m_cat}).Out, nullptr, false);
    // The path walked is root, then Backup, then the disk, then Music, which is where the renamed
    // bookmark sits.
    EXPECT_EQ(doc["root"]["children"][0]["children"][0]["children"][0]["bookmark"], "music");
}

TEST_F(CliEdit, TakenNamesAreReportedAndNamesTheListCannotKeepRefused)
{
    const std::string disk = "Backup/DATA (/media/data)";
    // "backup" clashes with "Backup" ignoring case, and the output says which name was actually
    // used.
    EXPECT_EQ(Run({"group", "backup"}).Out,
              "'backup' is already taken in 'My Catalog': added the group 'backup (1)'\n");
    // "fav" already belongs to Music, so adding it to the disk moves it there instead of creating
    // a second one.
    EXPECT_EQ(RunCli({"bookmark", "add", m_cat, disk, "--name", "fav"}).Out,
              "Moved the bookmark 'fav' from 'My Catalog\\Backup\\DATA (/media/data)\\Music' to "
              "'My Catalog\\Backup\\DATA (/media/data)'\n");
    // The disk already carries a bookmark, so a different name renames it: one object holds at
    // most one bookmark.
    EXPECT_EQ(RunCli({"bookmark", "add", m_cat, disk, "--name", "data"}).Out,
              "Renamed the bookmark 'fav' of 'My Catalog\\Backup\\DATA (/media/data)' to 'data'\n");
    for (const auto& args : {std::vector<std::string>{"bookmark", "add", m_cat, disk, "--name", "a=b"},
                             std::vector<std::string>{"bookmark", "rename", m_cat, "data", "a=b"}}) {
        const TCliRun run = RunCli(args);
        // A name containing "=" is a usage error (exit 2), not an ordinary refusal (exit 1),
        // whether it comes in through add or rename.
        EXPECT_EQ(run.ExitCode, 2);
        EXPECT_EQ(run.ErrLines().size(), 1u) << run.Err;
    }
    // The refused attempts left the single bookmark "data" unchanged.
    EXPECT_EQ(RunCli({"bookmark", "list", m_cat}).Out, "data\tMy Catalog\\Backup\\DATA (/media/data)\n");
}
