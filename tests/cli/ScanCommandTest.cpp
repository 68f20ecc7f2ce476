// End-to-end: scanning temporary trees into catalogs.
#include "core/util/Text.h"
#include "tests/cli/CatalogFixture.h"
#include "tests/cli/CliRunner.h"
#include "tests/support/TempTree.h"

#include <algorithm>
#include <cstdio>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

using namespace dexorin;
using namespace dexorin::test;
using nlohmann::json;

namespace {
// Runs export and parses its output without throwing: a parse failure yields a discarded value,
// and a failing exit is recorded while the caller still gets the value.
json Export(const std::string& catalog)
{
    const TCliRun run = RunCli({"export", catalog});
    EXPECT_EQ(run.ExitCode, 0) << run.Err;
    return json::parse(run.Out, nullptr, false);
}

// Returns the first child whose "name" equals the given value, or null. The value may be a JSON
// object, as for names stored in base64. The pointer refers into the given object and lives only
// as long as that object does.
const json* Child(const json& object, const json& name)
{
    for (const json& c : object["children"])
        if (c["name"] == name) return &c;
    return nullptr;
}

// Uses lstat so that a symbolic link counts as existing even when its target does not.
bool Exists(const std::string& path)
{
    struct stat st {};
    return ::lstat(path.c_str(), &st) == 0;
}

// One TAR member: a GNU long-name record when the name does not fit the header, then the ustar
// header with its checksum and the data blocks.
std::string TarMember(const std::string& name, const std::string& data, char type = '0')
{
    // Builds one 512-byte header: the name truncated to 100 bytes, the mode, size and time as
    // octal text at their ustar offsets, the type byte at 156 and the magic at 257.
    auto header = [](const std::string& field, std::size_t size, char kind) {
        std::string block(512, '\0');
        block.replace(0, std::min<std::size_t>(field.size(), 100), field.substr(0, 100));
        std::snprintf(&block[100], 8, "%07o", 0644);
        std::snprintf(&block[124], 12, "%011llo", static_cast<unsigned long long>(size));
        std::snprintf(&block[136], 12, "%011o", 0);
        block[156] = kind;
        // The literal is split so that "\0" is not read together with "00" as one octal escape;
        // the explicit length 8 keeps the embedded NUL.
        block.replace(257, 8,
                      std::string("ustar\0"
                                  "00",
                                  8));
        // The checksum is summed with its own eight bytes set to spaces; then six octal digits and
        // a NUL are written, which leaves byte 155 a space.
        block.replace(148, 8, 8, ' ');
        unsigned sum = 0;
        for (const char c : block)
            sum += static_cast<unsigned char>(c);
        std::snprintf(&block[148], 8, "%06o", sum);
        return block;
    };
    auto padded = [](std::string bytes) {
        // Rounds up to whole 512-byte blocks: 1 byte becomes 512, 513 becomes 1024, and an empty
        // string stays empty.
        bytes.resize((bytes.size() + 511) / 512 * 512, '\0');
        return bytes;
    };
    std::string member;
    // The long-name record's size counts the trailing NUL: the 608-byte deep name below gives 609,
    // padded to 1024 bytes.
    if (name.size() > 100) member = header("././@LongLink", name.size() + 1, 'L') + padded(name + '\0');
    return member + header(name, data.size(), type) + padded(data);
}
} // namespace

TEST(CliScan, ScansTheHardCasesIntoANewCatalogUnderAGroup)
{
    auto tree = TempTree::MakeStandard();
    TempTree out;
    const std::string catalog = out.Path("scan.zkc");
    // "Backup\\2024" becomes nested groups under the root, as the export checks below confirm.
    const TCliRun run = RunCli({"scan", catalog, tree->Root(), "--group", "Backup\\2024"});
    ASSERT_EQ(run.ExitCode, 0) << run.Err;
    // The summary also when no terminal is there to see it; the progress line only on one.
    EXPECT_TRUE(run.Out.starts_with("Added ") && run.Out.ends_with(" to 'My Catalog\\Backup\\2024'\n"))
        << run.Out;
    EXPECT_EQ(run.Err, "");
    // --quiet drops the summary line too, leaving standard output empty.
    const TCliRun quiet = RunCli({"scan", "--quiet", out.Path("quiet.zkc"), tree->Root()});
    ASSERT_EQ(quiet.ExitCode, 0) << quiet.Err;
    EXPECT_EQ(quiet.Out, "");

    const json doc = Export(catalog);
    const json* group = Child(*Child(doc["root"], "Backup"), "2024");
    ASSERT_NE(group, nullptr);
    EXPECT_EQ((*group)["kind"], "group");
    ASSERT_EQ((*group)["children"].size(), 1u);
    const json& top = (*group)["children"][0];
    EXPECT_EQ(top["kind"], "folder");
    EXPECT_EQ(top["path"], tree->Root());

    // Names are kept byte for byte; links are recorded, never followed.
    EXPECT_NE(Child(top, json({{"base64", Base64Encode("bad\xFF\xFEname")}})), nullptr);
    EXPECT_NE(Child(top, "new\nline"), nullptr);
    const json* sub = Child(top, "sub");
    ASSERT_NE(sub, nullptr);
    // loop is a link, recorded as a plain file entry rather than a folder to descend into.
    EXPECT_EQ((*Child(*sub, "loop"))["kind"], "file");
    // The sparse file is recorded with its apparent size, not the blocks it uses.
    EXPECT_EQ((*Child(top, "sparse.bin"))["size"], TempTree::kSparseSize);
    // Dates are exported as UTC in ISO 8601 form.
    EXPECT_EQ((*Child(top, "a.txt"))["date"], "2020-01-02T03:04:05Z");
}

TEST(CliScan, OptionFlagsReachTheScanner)
{
    auto tree = TempTree::MakeStandard();
    TempTree out;
    const std::string catalog = out.Path("scan.zkc");
    const TCliRun run = RunCli({"scan", "-q", catalog, tree->Root(), "--ignore-hidden-files",
                                "--ignore-hidden-folders", "--no-recurse", "--ignore-zero-files"});
    ASSERT_EQ(run.ExitCode, 0) << run.Err;
    EXPECT_EQ(run.Err, "");
    const json top = Export(catalog)["root"]["children"][0];
    EXPECT_EQ(Child(top, ".hidden.txt"), nullptr);
    EXPECT_EQ(Child(top, ".hiddendir"), nullptr);
    EXPECT_EQ(Child(top, "empty.dat"), nullptr);
    // With --no-recurse the subfolder itself is absent, not only its contents.
    EXPECT_EQ(Child(top, "sub"), nullptr);
    EXPECT_NE(Child(top, "a.txt"), nullptr);
}

TEST(CliScan, ScanningIntoAnExistingCatalogAddsBesideWhatIsThere)
{
    TempTree tree;
    tree.File("photos/a.jpg", "x").File("music/b.mp3", "yy");
    TempTree out;
    const std::string catalog = out.Path("cat.zkc");
    // The fixture catalog already has a Backup group holding a disk, and both folders are scanned
    // into it beside that disk.
    WriteFixtureCatalog(catalog);
    ASSERT_EQ(
        RunCli({"scan", "-q", catalog, tree.Path("photos"), tree.Path("music"), "-g", "Backup"}).ExitCode, 0);

    // The same folder again would be a second copy: the tool points to sync and changes nothing.
    const std::string before = ReadFileBytes(catalog);
    const TCliRun again = RunCli({"scan", "-q", catalog, tree.Path("photos"), "-g", "Backup"});
    EXPECT_EQ(again.ExitCode, 1);
    ASSERT_EQ(again.ErrLines().size(), 1u) << again.Err;
    EXPECT_NE(again.Err.find("dexorin-cli sync"), std::string::npos) << again.Err;
    EXPECT_EQ(ReadFileBytes(catalog), before);
    // --replace takes the old copy out first.
    tree.File("photos/c.jpg", "zzz");
    ASSERT_EQ(RunCli({"scan", "-q", "--replace", catalog, tree.Path("photos"), "-g", "Backup"}).ExitCode, 0);

    const json info = json::parse(RunCli({"info", "--json", catalog}).Out, nullptr, false);
    // Five files from the fixture plus a.jpg, b.mp3 and the added c.jpg; one fixture folder plus
    // photos and music.
    EXPECT_EQ(info["files"], 5 + 3);
    EXPECT_EQ(info["folders"], 1 + 2);
    const TCliRun tree2 = RunCli({"tree", "--depth", "2", catalog});
    EXPECT_EQ(tree2.Out, "My Catalog\n"
                         "  Backup\n"
                         "    DATA (/media/data)\n" // disks sort before folders
                         "    music\n"
                         "    photos\n"
                         "  Empty\n");
}

TEST(CliScan, FailedScanLeavesNoCatalogChanged)
{
    TempTree tree;
    tree.File("a.txt", "a");
    TempTree out;
    const std::string fresh = out.Path("fresh.zkc");
    // A scan that fails on a fresh catalog leaves no catalog file behind.
    TCliRun run = RunCli({"scan", fresh, tree.Path("missing")});
    EXPECT_EQ(run.ExitCode, 1);
    EXPECT_EQ(run.ErrLines().size(), 1u) << run.Err;
    EXPECT_FALSE(Exists(fresh));

    const std::string existing = out.Path("cat.zkc");
    WriteFixtureCatalog(existing);
    // Protected with a password taken from the environment; the failing scans that follow must not
    // change its bytes.
    ASSERT_EQ(RunCli({"protect", existing}, WithEnv("DEXORIN_NEW_PASSWORD=pw")).ExitCode, 0);
    const std::string before = ReadFileBytes(existing);
    run = RunCli({"scan", existing, tree.Root()});
    EXPECT_EQ(run.ExitCode, 1);
    EXPECT_NE(run.Err.find("protected"), std::string::npos) << run.Err;
    // With the password the catalog opens, but the target is a disk, not a group, so the scan
    // still fails.
    run = RunCli({"scan", existing, tree.Root(), "-g", "Backup\\DATA (/media/data)"},
                 WithEnv("DEXORIN_PASSWORD=pw"));
    EXPECT_EQ(run.ExitCode, 1);
    EXPECT_NE(run.Err.find("not a group"), std::string::npos) << run.Err;
    EXPECT_EQ(ReadFileBytes(existing), before);
}

TEST(CliScan, UnreadablePathsAreNamedAndTheExitStatusSaysSo)
{
    if (::geteuid() == 0) GTEST_SKIP() << "root reads every folder";
    auto tree = TempTree::MakeStandard();
    tree->Lock("locked");
    TempTree out;
    const std::string catalog = out.Path("scan.zkc");
    const TCliRun run = RunCli({"scan", catalog, tree->Root()});
    // Exit 3 means the catalog was saved but some paths could not be read.
    EXPECT_EQ(run.ExitCode, 3);
    const std::vector<std::string> lines = run.ErrLines();
    ASSERT_EQ(lines.size(), 2u) << run.Err;
    EXPECT_EQ(lines[0], "dexorin-cli: cannot read '" + tree->Path("locked") + "': Permission denied");
    EXPECT_EQ(lines[1], "dexorin-cli: 1 path could not be read; it is recorded without its contents");
    EXPECT_TRUE(run.Out.starts_with("Added ")) << run.Out; // saved all the same
    // The locked folder is still listed in the catalog, without its contents.
    EXPECT_NE(Child(Export(catalog)["root"]["children"][0], "locked"), nullptr);
}

TEST(CliScan, AFolderThatCanBeListedButNotEnteredIsNamedAndTheExitStatusSaysSo)
{
    if (::geteuid() == 0) GTEST_SKIP() << "root enters every folder";
    TempTree tree;
    // Mode 0644 on a folder grants reading but not searching: its names can be listed but none of
    // them can be opened.
    tree.File("listed/a.txt", "abc").Mode("listed", 0644);
    TempTree out;
    const std::string catalog = out.Path("scan.zkc");
    const TCliRun run = RunCli({"scan", catalog, tree.Root()});
    EXPECT_EQ(run.ExitCode, 3);
    const std::vector<std::string> lines = run.ErrLines();
    ASSERT_EQ(lines.size(), 2u) << run.Err;
    EXPECT_EQ(lines[0], "dexorin-cli: cannot read '" + tree.Path("listed") + "': Permission denied");
    const json doc = Export(catalog);
    const json* listed = Child(doc["root"]["children"][0], "listed");
    ASSERT_NE(listed, nullptr);
    EXPECT_TRUE((*listed)["children"].empty());
}

TEST(CliScan, ArchiveEntriesALimitLeavesOutAreReportedAsUnreadableContent)
{
    // 300 levels of "d/" make a path that lies past the archive limits named in the message.
    std::string deep;
    for (int i = 0; i < 300; ++i)
        deep += "d/";
    TempTree tree;
    // Two zero blocks end the archive after the two members.
    tree.File("deep.tar",
              TarMember(deep + "lost.txt", "x") + TarMember("kept.txt", "y") + std::string(1024, '\0'));
    TempTree out;
    const std::string catalog = out.Path("scan.zkc");
    const TCliRun run = RunCli({"scan", catalog, tree.Root()});
    EXPECT_EQ(run.ExitCode, 3);
    const std::vector<std::string> lines = run.ErrLines();
    ASSERT_EQ(lines.size(), 2u) << run.Err;
    EXPECT_EQ(lines[0],
              "dexorin-cli: cannot read '" + tree.Path("deep.tar") +
                  "': 1 entry lies past the limits of depth, path length or number of entries and is "
                  "left out");
    const json doc = Export(catalog);
    const json* archive = Child(doc["root"]["children"][0], "deep.tar");
    ASSERT_NE(archive, nullptr);
    EXPECT_EQ((*archive)["kind"], "archive");
    // The member within the limits is still catalogued beside the one reported as left out.
    EXPECT_NE(Child(*archive, "kept.txt"), nullptr);
}
