// End-to-end: catalogs encrypted with a password (".zkp"): writing one, reading it with the password
// from each source, refusing a wrong one, changing it, and what other processes can see of it.
#include "tests/cli/CatalogFixture.h"
#include "tests/cli/CliRunner.h"
#include "tests/support/TempTree.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

using namespace dexorin::test;
using nlohmann::json;

namespace {
// Keys made with the cheapest costs: the tool's tests do not wait for real ones.
constexpr char kCheapKeys[] = "DEXORIN_TEST_CHEAP_KEYS=1";

TCliInput Env(std::vector<std::string> entries)
{
    TCliInput input;
    input.Env = std::move(entries);
    input.Env.emplace_back(kCheapKeys);
    return input;
}

// The fixture catalog, plain, and a ".zkp" copy of it under password.
struct Encrypted {
    TempTree Tree;
    std::string Plain = Tree.Path("cat.zkc");
    std::string Path = Tree.Path("cat.zkp");

    explicit Encrypted(const std::string& password = "Sesame öffne dich")
    {
        WriteFixtureCatalog(Plain);
        const TCliRun run = RunCli({"save-as", Plain, Path}, Env({"DEXORIN_NEW_PASSWORD=" + password}));
        EXPECT_EQ(run.ExitCode, 0) << run.Err;
    }
};

std::string Export(const std::string& catalog, const TCliInput& input = {})
{
    const TCliRun run = RunCli({"export", catalog}, input);
    EXPECT_EQ(run.ExitCode, 0) << run.Err;
    return run.Out;
}
} // namespace

TEST(CliEncrypted, RoundTripKeepsEverythingAndTheFileShowsNoName)
{
    Encrypted e;
    const std::string bytes = ReadFileBytes(e.Path);
    EXPECT_EQ(bytes.substr(0, 5), std::string("\x04zkp!", 5));
    for (const char* name : {"Music", "song.mp3", "inner.txt", "tunes", "Backup", "DATA", "My Catalog"})
        EXPECT_EQ(bytes.find(name), std::string::npos) << name;

    // Names that are not UTF-8, comments with line breaks and archive entries come back as they
    // were, with the password from a descriptor and from the variable.
    const std::string plain = Export(e.Plain);
    TCliRun run = RunCli({"--password-fd", "3", "export", e.Path}, WithFd3("Sesame öffne dich\n"));
    ASSERT_EQ(run.ExitCode, 0) << run.Err;
    EXPECT_EQ(json::parse(run.Out)["root"], json::parse(plain)["root"]);
    run = RunCli({"search", e.Path, "inner.txt"}, WithEnv("DEXORIN_PASSWORD=Sesame öffne dich"));
    ASSERT_EQ(run.ExitCode, 0) << run.Err;
    EXPECT_NE(run.Out.find("pack.tar\\inner.txt"), std::string::npos) << run.Out;

    run = RunCli({"info", "--json", e.Path}, WithEnv("DEXORIN_PASSWORD=Sesame öffne dich"));
    ASSERT_EQ(run.ExitCode, 0) << run.Err;
    const json info = json::parse(run.Out);
    EXPECT_EQ(info["kind"], "password");
    EXPECT_EQ(info["encrypted"], true);
    EXPECT_EQ(info["files"], 5);
}

TEST(CliEncrypted, WithoutTheRightPasswordNothingIsShownOrChanged)
{
    Encrypted e;
    const std::string before = ReadFileBytes(e.Path);
    const struct {
        std::vector<std::string> Args;
        TCliInput Input;
        const char* Says;
    } cases[] = {
        {{"search", e.Path, "*"},
         WithEnv("DEXORIN_PASSWORD=sesame öffne dich"),
         "wrong password, or the file is damaged"},
        {{"--password-fd", "3", "show", e.Path, "Backup"},
         WithFd3("Sesame\n"),
         "wrong password, or the file is damaged"},
        {{"comment", e.Path, "Backup", "x"},
         WithEnv("DEXORIN_PASSWORD=wrong"),
         "wrong password, or the file is damaged"},
        {{"tree", e.Path}, {}, "it needs a password"},
        {{"save-as", e.Path, e.Tree.Path("copy.zkc")}, WithEnv("DEXORIN_PASSWORD="), "wrong password"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Args[0] + " " + c.Args[1]);
        const TCliRun run = RunCli(c.Args, c.Input);
        EXPECT_EQ(run.ExitCode, 1) << run.Err;
        EXPECT_EQ(run.Out, "");
        ASSERT_EQ(run.ErrLines().size(), 1u) << run.Err;
        EXPECT_NE(run.Err.find(c.Says), std::string::npos) << run.Err;
    }
    EXPECT_EQ(ReadFileBytes(e.Path), before);
    EXPECT_EQ(ReadFileBytes(e.Tree.Path("copy.zkc")), "");

    // A damaged file is refused with the same words.
    std::string damaged = before;
    damaged[damaged.size() - 3] ^= 0x01;
    WriteFileBytes(e.Path, damaged);
    const TCliRun run = RunCli({"info", e.Path}, WithEnv("DEXORIN_PASSWORD=Sesame öffne dich"));
    EXPECT_EQ(run.ExitCode, 1);
    EXPECT_NE(run.Err.find("wrong password, or the file is damaged"), std::string::npos) << run.Err;
}

TEST(CliEncrypted, ChangesKeepTheKeyAndSaveAsChangesThePassword)
{
    Encrypted e("old");
    // A change saved to the file itself needs no new password.
    TCliRun run = RunCli({"comment", e.Path, "Backup", "kept"}, WithEnv("DEXORIN_PASSWORD=old"));
    ASSERT_EQ(run.ExitCode, 0) << run.Err;
    run = RunCli({"show", "--json", e.Path, "Backup"}, WithEnv("DEXORIN_PASSWORD=old"));
    ASSERT_EQ(run.ExitCode, 0) << run.Err;
    EXPECT_EQ(json::parse(run.Out)["comment"], "kept");

    // Saving as the same kind asks for the new password, from the terminal's sources or a descriptor.
    const std::string changed = e.Tree.Path("changed.zkp");
    TCliInput input = WithFd3("new\n");
    input.Env = {"DEXORIN_PASSWORD=old", kCheapKeys};
    run = RunCli({"save-as", "--new-password-fd", "3", e.Path, changed}, input);
    ASSERT_EQ(run.ExitCode, 0) << run.Err;
    EXPECT_EQ(RunCli({"tree", changed}, WithEnv("DEXORIN_PASSWORD=old")).ExitCode, 1);
    EXPECT_EQ(RunCli({"tree", changed}, WithEnv("DEXORIN_PASSWORD=new")).ExitCode, 0);

    // Without a new password nothing is written.
    run = RunCli({"save-as", e.Path, e.Tree.Path("none.zkp")}, Env({"DEXORIN_PASSWORD=old"}));
    EXPECT_EQ(run.ExitCode, 1);
    EXPECT_NE(run.Err.find("no new password"), std::string::npos) << run.Err;
    EXPECT_EQ(ReadFileBytes(e.Tree.Path("none.zkp")), "");

    // A new catalog can be one from the start.
    const std::string fresh = e.Tree.Path("new.zkp");
    ASSERT_EQ(RunCli({"new", fresh}, Env({"DEXORIN_NEW_PASSWORD=pw"})).ExitCode, 0);
    EXPECT_EQ(RunCli({"tree", fresh}, WithEnv("DEXORIN_PASSWORD=pw")).Out, "My Catalog\n");
}

TEST(CliEncrypted, PasswordsAreGoneFromTheEnvironmentOnceRead)
{
    Encrypted e("Sesame");
    const std::string copy = e.Tree.Path("process.txt");
    const struct {
        std::vector<std::string> Args;
        std::vector<std::string> Env;
    } cases[] = {
        {{"search", e.Path, "*"}, {"DEXORIN_PASSWORD=Unique-Secret-3141"}},
        {{"save-as", e.Path, e.Tree.Path("new.zkp")},
         {"DEXORIN_PASSWORD=Sesame", "DEXORIN_NEW_PASSWORD=Unique-Secret-3141"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Args[0]);
        std::vector<std::string> env = c.Env;
        env.push_back("DEXORIN_TEST_PROCESS_COPY=" + copy);
        (void)RunCli(c.Args, Env(env));
        const std::string seen = ReadFileBytes(copy);
        // The copy holds the environment and the arguments as other processes see them.
        ASSERT_NE(seen.find("DEXORIN_TEST_PROCESS_COPY="), std::string::npos);
        ASSERT_NE(seen.find(c.Args[0]), std::string::npos);
        EXPECT_EQ(seen.find("Unique-Secret"), std::string::npos);
        EXPECT_EQ(seen.find("Sesame"), std::string::npos);
    }
}
