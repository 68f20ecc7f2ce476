// End-to-end: content hashes in catalogs (scan --hash, the file, export), dupes and verify.
#include "tests/cli/CatalogFixture.h"
#include "tests/cli/CliRunner.h"
#include "tests/support/TempTree.h"

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <gtest/gtest.h>
#include <map>
#include <nlohmann/json.hpp>
#include <sys/stat.h>
#include <sys/time.h>

using namespace dexorin::test;
using nlohmann::json;

namespace {

// A reader of the catalog file that knows nothing but the file's layout: the 653-byte header,
// 517-byte plug-in entries up to "zkcnt!", then records of ten 32-bit lengths, seven texts, the
// 41-byte fixed block, the comment and the information text. Gives each record's name and its
// information lines; fails the test on anything that does not fit the layout.
struct TRecord {
    // The record's first text, whose length is the first of the ten lengths.
    std::string Name;
    // Taken from the tenth length slot, which holds a value rather than a text length.
    std::int32_t Level = 0;
    // The byte at offset 18 of the fixed block.
    std::uint8_t Kind = 0;
    std::vector<std::string> InfoLines;
};

std::vector<TRecord> ReadByLayout(const std::string& bytes)
{
    std::vector<TRecord> records;
    // The first five bytes must be the format's signature.
    EXPECT_EQ(bytes.substr(0, 5), std::string("\x04zkc!", 5));
    // The plug-in list starts right after the 653-byte header and is walked in 517-byte steps
    // until an entry starts with the end marker.
    std::size_t pos = 653;
    while (bytes.compare(pos, 6, "zkcnt!") != 0) {
        pos += 517;
        if (pos >= bytes.size()) {
            ADD_FAILURE() << "no end of the plug-in list";
            return records;
        }
    }
    pos += 6;
    // Each record starts with ten 32-bit integers copied in host byte order.
    while (pos < bytes.size()) {
        std::int32_t lengths[10];
        if (pos + 40 > bytes.size()) break;
        std::memcpy(lengths, bytes.data() + pos, 40);
        pos += 40;
        TRecord r;
        r.Level = lengths[9];
        // need covers the nine text lengths plus the 41 fixed bytes; a record that would run past
        // the end stops the loop, and the check after it then fails.
        std::size_t need = 41;
        for (int i = 0; i < 9; ++i)
            need += static_cast<std::size_t>(lengths[i]);
        if (pos + need > bytes.size()) break;
        r.Name = bytes.substr(pos, static_cast<std::size_t>(lengths[0]));
        // Skips the seven texts; the fixed block follows them.
        for (int i = 0; i < 7; ++i)
            pos += static_cast<std::size_t>(lengths[i]);
        r.Kind = static_cast<std::uint8_t>(bytes[pos + 18]);
        // Past the fixed block comes the comment (slot 7), then the information text (slot 8).
        pos += 41 + static_cast<std::size_t>(lengths[7]);
        const std::string info = bytes.substr(pos, static_cast<std::size_t>(lengths[8]));
        pos += static_cast<std::size_t>(lengths[8]);
        // Splits on CR and LF with any run of them as one break, so "a\r\nb" gives "a" and "b" and
        // no empty line between.
        for (std::size_t start = 0; start < info.size();) {
            std::size_t end = info.find_first_of("\r\n", start);
            if (end == std::string::npos) end = info.size();
            r.InfoLines.push_back(info.substr(start, end - start));
            start = info.find_first_not_of("\r\n", end);
            if (start == std::string::npos) break;
        }
        records.push_back(std::move(r));
    }
    // pos reaches the size only when the records tile the body exactly.
    EXPECT_EQ(pos, bytes.size()) << "records run exactly to the end of the body";
    return records;
}

// Runs the command through the shell and collects its standard output in 512-byte chunks, which
// join back into whole lines.
std::string Shell(const std::string& command)
{
    std::string out;
    FILE* pipe = ::popen(command.c_str(), "r");
    if (!pipe) return out;
    char buffer[512];
    while (std::fgets(buffer, sizeof buffer, pipe))
        out += buffer;
    const int status = ::pclose(pipe);
    // The status follows the output directly, so one comparison checks both: output ending in a
    // newline becomes "...\nexit 0".
    return WIFEXITED(status) ? out + "exit " + std::to_string(WEXITSTATUS(status)) : out + "killed";
}

std::string Ok(const std::vector<std::string>& args, const TCliInput& input = {})
{
    const TCliRun run = RunCli(args, input);
    EXPECT_EQ(run.ExitCode, 0) << run.Err;
    return run.Out;
}

} // namespace

TEST(CliHashes, ScanStoresHashesThatALayoutReaderExportAndSha256sumAccept)
{
    TempTree tree;
    tree.File("data/a.txt", "alpha").File("data/sub/b c.txt", "bravo").File("data/back\\slash", "x");
    TempTree out;
    const std::string xxhCat = out.Path("x.zkc");
    const std::string shaCat = out.Path("s.zkc");
    // --hash without a value gives the default algorithm, checked below against xxhsum -H128.
    Ok({"scan", "-q", "--hash", xxhCat, tree.Path("data")});
    Ok({"scan", "-q", "--hash", "sha256", shaCat, tree.Path("data")});
    // The "=" form, placed after the positional arguments, must give a catalog the same size as
    // the two-word form.
    Ok({"scan", "-q", out.Path("s2.zkc"), tree.Path("data"), "--hash=sha256"});
    EXPECT_EQ(ReadFileBytes(out.Path("s2.zkc")).size(), ReadFileBytes(shaCat).size()) << "the same hashes";
    // An unsupported algorithm is a usage error, exit 2.
    EXPECT_EQ(RunCli({"scan", "-q", "--hash=md5", out.Path("m.zkc"), tree.Path("data")}).ExitCode, 2);

    // The hash is one more information line of the file's record.
    const std::string expected = Shell("xxhsum -H128 '" + tree.Path("data/a.txt") + "'");
    // xxhsum prints the digest, a space, then the path; without the program the rest of the test
    // is skipped.
    if (expected.find("exit 0") == std::string::npos) GTEST_SKIP() << "xxhsum is not installed";
    // Records keyed by name; equal names would overwrite one another, and the scanned names here
    // are unique.
    std::map<std::string, TRecord> byName;
    for (TRecord& r : ReadByLayout(ReadFileBytes(xxhCat)))
        byName[r.Name] = std::move(r);
    ASSERT_TRUE(byName.count("a.txt"));
    EXPECT_EQ(byName["a.txt"].InfoLines,
              std::vector<std::string>{"hash=xxh128:" + expected.substr(0, expected.find(' '))});
    EXPECT_TRUE(byName["sub"].InfoLines.empty()) << "folders have no hash";

    const json doc = json::parse(Ok({"export", xxhCat}));
    int found = 0;
    // a.txt is looked for among the children of the root's first child.
    for (const json& c : doc["root"]["children"][0]["children"])
        if (c["name"] == "a.txt") {
            // substr(5) drops "hash=", leaving "xxh128:<digest>" as the JSON value.
            EXPECT_EQ(c["info"]["hash"], byName["a.txt"].InfoLines[0].substr(5));
            ++found;
        }
    EXPECT_EQ(found, 1);
    EXPECT_NE(Ok({"export", "--format", "csv", shaCat}).find("hash=sha256:"), std::string::npos);

    // sha256sum -c accepts the list on the medium, a name with a backslash included, and finds a
    // changed file.
    const std::string list = out.Path("list");
    // The list goes to a file that sha256sum can read back.
    Ok({"export", "--format", "sha256sum", "-o", list, shaCat});
    // The medium lists its entries in its own order: the lines are compared sorted.
    EXPECT_EQ(Shell("sha256sum -c '" + list + "' | LC_ALL=C sort"),
              tree.Path("data/a.txt") + ": OK\n" + tree.Path("data/back\\slash") + ": OK\n" +
                  tree.Path("data/sub/b c.txt") + ": OK\nexit 0");
    // An escaped line starts with a backslash, whichever place the medium's order gives it.
    EXPECT_NE(("\n" + ReadFileBytes(list)).find("\n\\"), std::string::npos) << "the backslash is escaped";
    // Same length, one byte changed: sha256sum -c must report the file as FAILED.
    tree.File("data/a.txt", "alpHa");
    EXPECT_NE(Shell("sha256sum -c --quiet '" + list + "' 2>&1").find("a.txt: FAILED"), std::string::npos);
    // A catalog holding only xxh128 hashes cannot give a SHA-256 list: nothing on standard output,
    // exit 0, and a count of the files lacking one on standard error.
    const TCliRun xxhList = RunCli({"export", "--format", "sha256sum", xxhCat});
    EXPECT_EQ(xxhList.ExitCode, 0);
    EXPECT_EQ(xxhList.Out, "");
    EXPECT_NE(xxhList.Err.find("3 files have no SHA-256 hash"), std::string::npos) << xxhList.Err;
}

TEST(CliHashes, DupesGroupsAcrossCatalogsAndTheLibraryLargestWasteFirst)
{
    TempTree tree;
    // 3000 bytes of one letter, stored as one copy in the first tree and two in the second.
    const std::string big(3000, 'B');
    tree.File("one/big1", big)
        .File("one/small1", "same")
        .File("one/alone", "alone")
        .File("one/empty1")
        .File("two/big2", big)
        .File("two/deep/big3", big)
        .File("two/small2", "same")
        .File("two/looksame", "SAME")
        .File("two/empty2");
    TempTree home;
    home.Dir("data").Dir("cache");
    TCliInput library;
    // Library settings and indexes go to the test's own folders.
    library.Env = {"XDG_DATA_HOME=" + home.Path("data"), "XDG_CACHE_HOME=" + home.Path("cache")};
    const std::string a = home.Path("a.zkc");
    const std::string b = home.Path("b.zkc");
    Ok({"scan", "-q", "--hash", a, tree.Path("one")});
    Ok({"scan", "-q", "--hash", b, tree.Path("two")});
    Ok({"library", "add", a, b}, library);

    // Groups are separated by a blank line, largest first; each line is catalog, path and size
    // with a thousands separator, tab-separated. "SAME" matches "same" in size only, so looksame
    // joins no group, nor do alone and the empty files.
    const std::string groups = a + "\tMy Catalog\\one\\big1\t3,000\n" + b +
                               "\tMy Catalog\\two\\big2\t3,000\n" + b +
                               "\tMy Catalog\\two\\deep\\big3\t3,000\n\n" + a +
                               "\tMy Catalog\\one\\small1\t4\n" + b + "\tMy Catalog\\two\\small2\t4\n";
    EXPECT_EQ(Ok({"dupes", a, b}), groups);
    EXPECT_EQ(Ok({"dupes", "--library"}, library), groups);
    // --min-size 1K drops the 4-byte group, leaving the text up to and including the first group's
    // last newline.
    EXPECT_EQ(Ok({"dupes", "--min-size", "1K", a, b}), groups.substr(0, groups.find("\n\n") + 1));
    const json j = json::parse(Ok({"dupes", "--json", a, b}));
    ASSERT_EQ(j.size(), 2u);
    // Every copy but one counts as wasted: 2 × 3000 = 6000.
    EXPECT_EQ(j[0]["wasted"], 6000);
    EXPECT_EQ(j[0]["files"].size(), 3u);
    EXPECT_EQ(j[1]["files"][1]["path"], "My Catalog\\two\\small2");

    // Without hashes, equal sizes are only a guess, listed as such when asked for.
    const std::string plain = home.Path("plain.zkc");
    Ok({"scan", "-q", plain, tree.Path("two")});
    // Without hashes no groups are given unless --by-size is asked for.
    EXPECT_EQ(Ok({"dupes", plain}), "");
    const std::string guess = Ok({"dupes", "--by-size", plain});
    EXPECT_EQ(guess.substr(0, guess.find('\n')), "# unverified: equal sizes, no hashes");
    EXPECT_NE(guess.find("looksame"), std::string::npos) << guess;
    // Neither catalogs nor --library is a usage error.
    EXPECT_EQ(RunCli({"dupes"}).ExitCode, 2);
}

TEST(CliHashes, VerifyReportsEachKindOfDifferenceAndExitsFourUntilTheMediumMatches)
{
    TempTree tree;
    tree.File("data/keep.txt", "keep")
        .File("data/gone.txt", "gone")
        .File("data/grow.txt", "grow")
        .File("data/rot.bin", "0123456789")
        .File("data/sub/locked.txt", "secret");
    TempTree out;
    const std::string cat = out.Path("cat.zkc");
    Ok({"scan", "-q", "--hash", cat, tree.Path("data")});
    // An unchanged medium gives only the summary line, every count at 0.
    EXPECT_EQ(Ok({"verify", cat, "data"}), "Verified '" + tree.Path("data") +
                                               "': 0 missing, 0 new, 0 changed, 0 corrupted, 0 unreadable\n");

    tree.Remove("data/gone.txt");
    tree.File("data/new.txt", "new").File("data/grow.txt", "grown");
    // One flipped byte with the file's date put back: only the hash tells.
    struct stat st {};
    ASSERT_EQ(::stat(tree.Path("data/rot.bin").c_str(), &st), 0);
    // Same length and one byte changed, then the old access and change times are put back.
    tree.File("data/rot.bin", "0123456780");
    const timespec times[2] = {st.st_atim, st.st_mtim};
    ASSERT_EQ(::utimensat(AT_FDCWD, tree.Path("data/rot.bin").c_str(), times, 0), 0);
    // Mode 0 leaves the file unreadable to any user but root.
    tree.Mode("data/sub/locked.txt", 0);
    // Root reads every file: it verifies as an unprivileged user, who may read everything else.
    std::string as;
    // For root, the folders and catalog are opened up so that user 65534, run through setpriv, can
    // read everything but the locked file.
    if (TempTree::RunningAsRoot()) {
        tree.Mode("", 0755);
        out.Mode("", 0755).Mode("cat.zkc", 0644);
        as = "setpriv --reuid=65534 --regid=65534 --clear-groups ";
    }
    // Run through the shell so setpriv can prefix it, with a spelled-out environment and standard
    // error discarded.
    const std::string run = Shell("env HOME=/nonexistent XDG_CONFIG_HOME=/nonexistent LC_ALL=C.UTF-8 " + as +
                                  "'" + CliProgram() + "' verify '" + cat + "' data 2>/dev/null");
    // Lines come as missing, changed, new, corrupted, unreadable, and exit status 4 marks a medium
    // that does not match.
    EXPECT_EQ(run, "missing\tdata/gone.txt\nchanged\tdata/grow.txt\nnew\tdata/new.txt\n"
                   "corrupted\tdata/rot.bin\nunreadable\tdata/sub/locked.txt\n"
                   "Verified '" +
                       tree.Path("data") +
                       "': 1 missing, 1 new, 1 changed, 1 corrupted, 1 unreadable\nexit 4");
    // The catalog must still hold the 8 records of its scan.
    EXPECT_EQ(ReadByLayout(ReadFileBytes(cat)).size(), 8u) << "the catalog is not changed";

    // A path that is not in the catalog exits 1, not 4.
    EXPECT_EQ(RunCli({"verify", cat, "Nowhere"}).ExitCode, 1);
}
