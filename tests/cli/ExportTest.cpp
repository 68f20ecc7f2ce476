// The export encoding (unit) and the export, ls and tree commands (end to end).
#include "cli/Export.h"

#include "cli/ExportWriter.h"
#include "cli/Text.h"
#include "core/util/Text.h"
#include "tests/cli/CatalogFixture.h"
#include "tests/cli/CliRunner.h"
#include "tests/support/TempTree.h"

#include <cmath>
#include <cstdio>
#include <gtest/gtest.h>
#include <limits>
#include <nlohmann/json.hpp>

using namespace dexorin;
using namespace dexorin::test;
using nlohmann::json;

// Valid UTF-8 becomes a JSON string. Other bytes become an object holding their Base64 form; for
// example, the one byte FF gives {"base64":"/w=="}. An object cannot be a JSON key, so JsonKey
// marks the encoded form with a "base64:" prefix inside the string instead.
TEST(CliText, JsonKeepsBytesThatAreNotUtf8)
{
    EXPECT_EQ(cli::JsonText("a\"b"), "\"a\\\"b\"");
    EXPECT_EQ(cli::JsonText("\xFF"), "{\"base64\":\"/w==\"}");
    EXPECT_EQ(cli::JsonKey("001"), "\"001\"");
    EXPECT_EQ(cli::JsonKey("\xFF"), "\"base64:/w==\"");
    // A real key that looks like an encoded one is encoded too, so reading back is unambiguous.
    EXPECT_EQ(cli::JsonKey("base64:x"), "\"base64:" + Base64Encode("base64:x") + "\"");
}

// The writer escapes in place what the JSON library escaped: the exports stay byte for byte.
TEST(CliText, JsonStringsEscapeAsTheJsonLibraryDoes)
{
    // Each case is checked against a written literal and also against nlohmann's dump, so the
    // writer and the library must agree exactly.
    const struct {
        std::string Text;
        std::string Expected;
    } cases[] = {
        {"", "\"\""},
        {"plain text", "\"plain text\""},
        {"q\"b\\s/", "\"q\\\"b\\\\s/\""},
        {"\b\f\n\r\t", "\"\\b\\f\\n\\r\\t\""},
        {std::string("\x00\x01\x1f", 3), "\"\\u0000\\u0001\\u001f\""},
        {"del\x7f", "\"del\x7f\""}, // DEL is no control character to JSON
        {"\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80", "\"\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80\""}, // kept as UTF-8
        {"a\x01\"", "\"a\\u0001\\\"\""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(cli::JsonText(c.Text), c.Expected) << c.Text;
        // dump throws on text that is not UTF-8 by default. That is why the invalid cases below
        // are kept out of this loop and compared only with the Base64 form.
        EXPECT_EQ(cli::JsonText(c.Text), json(c.Text).dump()) << c.Text;
    }
    // Not UTF-8 (a stray continuation byte, an overlong form, a surrogate, a cut sequence):
    // the bytes in Base64, as before.
    for (const std::string bad : {"\x80", "\xC0\xAF", "\xED\xA0\x80", "ok\xE2\x82"})
        EXPECT_EQ(cli::JsonText(bad), "{\"base64\":\"" + Base64Encode(bad) + "\"}") << bad;
}

TEST(CliText, WrittenNumbersAndDatesMatchTheirReferenceFormatting)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // The values cover NaN, infinity, negative zero, the smallest subnormal, fractions and values
    // far outside any calendar range. Each is written three ways into one writer, separated by
    // '|', and compared with nlohmann's number output, printf "%.17g" and IsoDateText.
    const double dates[] = {45000.5,
                            45000.0,
                            0.0,
                            -0.0,
                            0.1,
                            -693593.0,
                            2958465.99999,
                            1e20,
                            5e-324,
                            46370.911725640646,
                            25569.0 + 0.25 / 86400.0,
                            -1.5,
                            nan,
                            std::numeric_limits<double>::infinity()};
    for (const double d : dates) {
        cli::TExportWriter out;
        out.JsonNumber(d);
        out << '|';
        out.FullPrecision(d);
        out << '|';
        out.IsoDate(d);
        // "%.17g" needs at most about 25 characters, even for something like
        // -2.2250738585072014e-308, so 40 leaves room.
        char full[40];
        std::snprintf(full, sizeof full, "%.17g", d);
        EXPECT_EQ(out.Take(), json(d).dump() + "|" + full + "|" + cli::IsoDateText(d)) << d;
    }
}

// A cell is quoted only when it holds a comma, a double quote, CR or LF; quotes inside are
// doubled. With Prefix, a leading "=" gets an apostrophe, and that apostrophe goes inside the
// quotes when the cell is quoted anyway ("=a,b" becomes "\"'=a,b\""). Bytes that are not UTF-8
// pass through unchanged.
TEST(CliText, CsvCellsQuoteOnlyWhatNeedsIt)
{
    const struct {
        std::string Text;
        bool Prefix;
        std::string Expected;
    } cases[] = {
        {"", false, ""},
        {"plain", false, "plain"},
        {"a,b", false, "\"a,b\""},
        {"say \"hi\"", false, "\"say \"\"hi\"\"\""},
        {"\"", false, "\"\"\"\""},
        {"cr\rlf\n", false, "\"cr\rlf\n\""},
        {"=1+1", true, "'=1+1"},
        {"=a,b", true, "\"'=a,b\""},
        {"\xFF\xFE"
         "bytes",
         false,
         "\xFF\xFE"
         "bytes"},
    };
    for (const auto& c : cases) {
        cli::TExportWriter out;
        out.CsvCell(c.Text, c.Prefix);
        EXPECT_EQ(out.Take(), c.Expected) << c.Text;
    }
}

// Dates are day counts from 1899-12-30 at midnight. 45000.5 is noon on its day, and 25569 lands on
// 1970-01-01. Adding 0.25/86400 adds 250 ms, which is the only case here that gets a ".250" part.
TEST(CliText, IsoDatesAreUtcWithMillisecondsOnlyWhenPresent)
{
    EXPECT_EQ(cli::IsoDateText(45000.5), "2023-03-15T12:00:00Z");
    EXPECT_EQ(cli::IsoDateText(0.0), "1899-12-30T00:00:00Z");
    EXPECT_EQ(cli::IsoDateText(25569.0 + 0.25 / 86400.0), "1970-01-01T00:00:00.250Z");
}

namespace {
// Scans the "children" array for the first child whose name is a plain string equal to name; names
// stored as Base64 objects never match. Returns nullptr when nothing matches.
const json* FindChild(const json& object, const std::string& name)
{
    for (const json& c : object["children"])
        if (c["name"].is_string() && c["name"] == name) return &c;
    return nullptr;
}
} // namespace

TEST(CliExport, JsonCarriesEveryField)
{
    TempTree tree;
    const std::string path = tree.Path("cat.zkc");
    WriteFixtureCatalog(path);
    const TCliRun run = RunCli({"export", path});
    ASSERT_EQ(run.ExitCode, 0) << run.Err;
    const json doc = json::parse(run.Out, nullptr, false);
    ASSERT_FALSE(doc.is_discarded()) << run.Out;
    EXPECT_EQ(doc["format"], "dexorin-catalog");
    EXPECT_EQ(doc["author"], "tester");
    EXPECT_EQ(doc["bookmarks"][0]["name"], "fav");

    const json& root = doc["root"];
    EXPECT_EQ(root["kind"], "catalog");
    // The disk's "name" is its mount path, while display_name joins the volume label and the path.
    const json* disk = FindChild(*FindChild(root, "Backup"), "/media/data");
    ASSERT_NE(disk, nullptr);
    EXPECT_EQ((*disk)["kind"], "disk");
    EXPECT_EQ((*disk)["display_name"], "DATA (/media/data)");
    EXPECT_EQ((*disk)["path"], "/media/data/");
    EXPECT_EQ((*disk)["volume_label"], "DATA");
    EXPECT_EQ((*disk)["serial_number"], "1234ABCD");
    EXPECT_EQ((*disk)["file_system"], "ext4");
    EXPECT_EQ((*disk)["drive_type"], 2);
    EXPECT_EQ((*disk)["disk_size"], 8000000000);
    EXPECT_EQ((*disk)["disk_free"], 1000000000);

    const json* music = FindChild(*disk, "Music");
    EXPECT_EQ((*music)["comment"], "tunes");
    EXPECT_EQ((*music)["bookmark"], "fav");
    const json* song = FindChild(*music, "song.mp3");
    EXPECT_EQ((*song)["size"], 4096);
    EXPECT_EQ((*song)["attributes"], 0x20);
    EXPECT_EQ((*song)["date"], "2023-03-15T12:00:00Z");
    EXPECT_EQ((*song)["date_ole"], 45000.5);
    EXPECT_EQ((*song)["comment"], "line one\nline two");
    EXPECT_EQ((*song)["info"], json({{"001", "Stereo"}, {"003", "128"}}));
    // Codes stay codes; the labels a reader wants come once, for the keys that occur.
    EXPECT_EQ(doc["info_labels"],
              json::parse(R"({"001": {"label": "Channel Mode", "name": "audio.channel-mode"},
                                                  "003": {"label": "Duration", "name": "audio.duration"}})"));
    // A file has no children value at all, while an empty folder (checked at the end) has an empty
    // array. This keeps the two apart.
    EXPECT_TRUE((*song)["children"].is_null());
    EXPECT_FALSE(song->contains("volume_label"));

    // The name that is not UTF-8 comes back byte for byte.
    const json& bad = (*music)["children"][1];
    // The name that is not UTF-8 is picked by its position, index 1 in Music's children, because
    // FindChild skips Base64 names.
    EXPECT_EQ(bad["name"], json({{"base64", Base64Encode(kBadName)}}));

    const json* inner = FindChild(*FindChild(*disk, "pack.tar"), "inner.txt");
    EXPECT_EQ((*inner)["in_archive"], true);
    EXPECT_EQ((*FindChild(root, "Empty"))["children"], json::array());
}

TEST(CliExport, CsvHasOneRowPerObjectAndQuotesWhatNeedsIt)
{
    TempTree tree;
    const std::string path = tree.Path("cat.zkc");
    WriteFixtureCatalog(path);
    const std::string out = tree.Path("cat.csv");
    TCliRun run = RunCli({"export", "--format", "csv", "-o", out, path});
    ASSERT_EQ(run.ExitCode, 0) << run.Err;
    EXPECT_EQ(run.Out, "");
    const std::string csv = ReadFileBytes(out);

    // Rows end in CRLF; the comment's own LF stays inside its quoted cell.
    std::size_t rows = 0;
    // Counts CRLF pairs: one header row plus one row per object. The lone LF inside the comment
    // cell is not a row end, so it does not add to the count.
    for (std::size_t at = csv.find("\r\n"); at != std::string::npos; at = csv.find("\r\n", at + 2))
        ++rows;
    EXPECT_EQ(rows, 1u + kFixtureObjects);
    EXPECT_NE(csv.find(",\"a,b \"\"c\"\".txt\","), std::string::npos);
    // The raw name needs no quotes, because it holds no comma, quote or line break.
    EXPECT_NE(csv.find(std::string(",") + kBadName + ","), std::string::npos);
    EXPECT_NE(csv.find("\"line one\nline two\""), std::string::npos);
    EXPECT_NE(csv.find("\"001=Stereo\n003=128\""), std::string::npos);
    // A row starts with the parent's full path, then the kind, then the name.
    EXPECT_NE(csv.find("My Catalog\\Backup\\DATA (/media/data)\\Music,file,song.mp3"), std::string::npos);
}

TEST(CliBrowse, TreeAndListFollowTreePaths)
{
    TempTree tree;
    const std::string path = tree.Path("cat.zkc");
    WriteFixtureCatalog(path);

    TCliRun run = RunCli({"tree", path});
    ASSERT_EQ(run.ExitCode, 0) << run.Err;
    EXPECT_EQ(run.Out, "My Catalog\n"
                       "  Backup\n"
                       "    DATA (/media/data)\n"
                       "      Music\n"
                       "      pack.tar\n"
                       "  Empty\n");
    // A depth of 1 stops after the root's direct children.
    EXPECT_EQ(RunCli({"tree", "--depth", "1", path}).Out, "My Catalog\n  Backup\n  Empty\n");

    // With or without the root's caption, and ignoring case.
    for (const std::string treePath :
         {"My Catalog\\Backup\\DATA (/media/data)\\Music", "backup\\data (/media/data)\\music"}) {
        run = RunCli({"ls", path, treePath});
        ASSERT_EQ(run.ExitCode, 0) << run.Err;
        EXPECT_NE(run.Out.find("song.mp3"), std::string::npos) << run.Out;
        EXPECT_NE(run.Out.find(kBadName), std::string::npos); // bytes as stored
    }
}

TEST(CliBrowse, ListShowsTheListColumnsInTheRequestedOrder)
{
    TempTree tree;
    const std::string path = tree.Path("cat.zkc");
    WriteFixtureCatalog(path);
    const std::string music = "Backup\\DATA (/media/data)\\Music";
    // Runs ls with the extra options and joins, with "|", the text before the first tab of each
    // output line. The first entry is therefore the header, "Name".
    const auto firstColumn = [&](std::vector<std::string> extra) {
        std::vector<std::string> args{"ls", path, music};
        args.insert(args.end(), extra.begin(), extra.end());
        const TCliRun run = RunCli(args);
        EXPECT_EQ(run.ExitCode, 0) << run.Err;
        std::string names;
        for (std::size_t at = 0; at < run.Out.size();) {
            const std::size_t end = run.Out.find('\n', at);
            names += run.Out.substr(at, run.Out.find('\t', at) - at) + "|";
            at = end == std::string::npos ? run.Out.size() : end + 1;
        }
        return names;
    };
    EXPECT_EQ(firstColumn({}), std::string("Name|a,b \"c\".txt|") + kBadName + "|song.mp3|");
    EXPECT_EQ(firstColumn({"--sort", "size", "--desc"}),
              std::string("Name|song.mp3|a,b \"c\".txt|") + kBadName + "|");
    // An info code such as "001" is accepted as a sort key; only the header is checked here.
    EXPECT_EQ(firstColumn({"--sort", "001"}).substr(0, 5), "Name|");
    // An unknown sort key is a usage error, so the exit code is 2.
    EXPECT_EQ(RunCli({"ls", path, music, "--sort", "colour"}).ExitCode, 2);
}

TEST(CliExport, SpreadsheetSafeCsvDefusesFormulaCellsOnlyWhenAsked)
{
    TempTree tree;
    const std::string cat = tree.Path("cat.zkc");
    WriteFixtureCatalog(cat);
    ASSERT_EQ(RunCli({"comment", cat, "Backup\\DATA (/media/data)\\Music", "=HYPERLINK(\"x\")"}).ExitCode, 0);
    const TCliRun plain = RunCli({"export", "--format", "csv", cat});
    const TCliRun safe = RunCli({"export", "--format", "csv", "--spreadsheet-safe", cat});
    ASSERT_EQ(plain.ExitCode, 0) << plain.Err;
    ASSERT_EQ(safe.ExitCode, 0) << safe.Err;
    EXPECT_NE(plain.Out.find(",\"=HYPERLINK(\"\"x\"\")\","), std::string::npos) << plain.Out;
    EXPECT_NE(safe.Out.find(",\"'=HYPERLINK(\"\"x\"\")\","), std::string::npos) << safe.Out;
    // The safe export differs by exactly one byte, the apostrophe, so no other cell was changed.
    EXPECT_EQ(safe.Out.size(), plain.Out.size() + 1); // nothing else changed
}
