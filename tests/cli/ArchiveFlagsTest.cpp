// End-to-end: the scan flags of the archive kinds listed besides the classic ones.
#include "tests/cli/CliRunner.h"
#include "tests/support/TempTree.h"

#include <cstdlib>
#include <filesystem>
#include <gtest/gtest.h>
#include <map>
#include <nlohmann/json.hpp>

using namespace dexorin::test;
using nlohmann::json;

namespace {
// The kind of each object directly inside the scanned folder, by name.
std::map<std::string, std::string> Kinds(const std::string& catalog)
{
    // Reads the kinds one level below the root's first child in the exported JSON.
    const TCliRun run = RunCli({"export", catalog});
    EXPECT_EQ(run.ExitCode, 0) << run.Err;
    std::map<std::string, std::string> kinds;
    const json doc = json::parse(run.Out);
    for (const json& c : doc["root"]["children"][0]["children"])
        kinds[c["name"].get<std::string>()] = c["kind"].get<std::string>();
    return kinds;
}
} // namespace

TEST(CliArchiveFlags, NewKindsAreListedByDefaultAndEachFlagTurnsItsKindOff)
{
    TempTree media;
    std::filesystem::copy_file(std::string(DEXORIN_TEST_DATA_DIR) + "/archive/sample.7z",
                               media.Path("pack.7z"));
    media.File("src/a.txt", "aaa");
    // bsdtar builds the gzipped tar from src/a.txt; when it is missing, the test is skipped rather
    // than failed.
    if (::system(
            ("bsdtar -c --gzip -f '" + media.Path("back.tar.gz") + "' -C '" + media.Path("src") + "' a.txt")
                .c_str()) != 0)
        GTEST_SKIP() << "bsdtar is not installed (scripts/install-deps.sh installs it)";
    TempTree out;

    const std::string listed = out.Path("listed.zkc");
    // A default scan opens both kinds and lists them as archives.
    ASSERT_EQ(RunCli({"scan", "-q", listed, media.Root()}).ExitCode, 0);
    EXPECT_EQ(Kinds(listed), (std::map<std::string, std::string>{
                                 {"pack.7z", "archive"}, {"back.tar.gz", "archive"}, {"src", "folder"}}));

    const std::string plain = out.Path("plain.zkc");
    // With both flags, the same two files are listed as plain files.
    ASSERT_EQ(RunCli({"scan", "-q", plain, media.Root(), "--no-7z", "--no-tar-compressed"}).ExitCode, 0);
    EXPECT_EQ(Kinds(plain), (std::map<std::string, std::string>{
                                {"pack.7z", "file"}, {"back.tar.gz", "file"}, {"src", "folder"}}));

    // A limit of 0 must make the scan exit non-zero.
    EXPECT_NE(
        RunCli({"scan", "-q", out.Path("bad.zkc"), media.Root(), "--tar-compressed-limit", "0"}).ExitCode, 0);
}
