// What the tool prints for names on a terminal: every character shown for what it is.
#include "cli/Text.h"
#include "tests/cli/CliRunner.h"
#include "tests/support/TempTree.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

using namespace dexorin;
using namespace dexorin::test;
using nlohmann::json;

// Expects OneLine to turn each C0 control, DEL and C1 control into one '?' and each
// direction-changing mark, embedding, override or isolate into "<U+XXXX>", and to keep every other
// character; in "\x1b[31m" only ESC becomes '?', so the rest of the sequence stays as the
// printable "[31m".
TEST(CliText, OneLineShowsControlsAndDirectionChangesEscaped)
{
    const std::pair<std::string, std::string> cases[] = {
        {"plain caf\u00e9 \u65e5\u672c", "plain caf\u00e9 \u65e5\u672c"},
        {"tab\tnew\nline\x1b[31m\x7f", "tab?new?line?[31m?"},
        {"evil\u202Etxt.exe", "evil<U+202E>txt.exe"},
        {"\u202A\u202B\u202C\u202D", "<U+202A><U+202B><U+202C><U+202D>"},
        {"\u2066a\u2067b\u2068c\u2069", "<U+2066>a<U+2067>b<U+2068>c<U+2069>"},
        {"marks\u200E\u200F\u061C", "marks<U+200E><U+200F><U+061C>"},
        {"c1\u0085\u009B", "c1??"},                                         // NEL and CSI
        {"bad\xFFname \xE2\x80", "bad\xFFname \xE2\x80"},                   // not UTF-8: kept as it is
        {"near \u2029\u2065\u206A\u200D", "near \u2029\u2065\u206A\u200D"}, // neighbours stay
    };
    // The raw input is streamed after a failure, so the report names the case that broke.
    for (const auto& [text, shown] : cases)
        EXPECT_EQ(cli::OneLine(text), shown) << text;
}

// Scans a tree whose folder and file names carry a right-to-left isolate and override, then
// expects every listing command to print the escaped form and never the raw code point, while
// export keeps the exact names.
TEST(CliText, NamesThatChangeDirectionAreShownEscapedAndExportedExactly)
{
    TempTree source;
    source.File("dir\u2067x/evil\u202Etxt.exe", "MZ");
    TempTree out;
    const std::string catalog = out.Path("cat.zkc");
    ASSERT_EQ(RunCli({"scan", "-q", catalog, source.Root(), "--group", "G"}).ExitCode, 0);
    // The scanned folder sits in the catalog under group G with the last component of the
    // temporary root as its name, so the catalog path to the folder is "G\<that name>\dir…".
    const std::string top = source.Root().substr(source.Root().rfind('/') + 1);
    const std::string folder = "G\\" + top + "\\dir\u2067x";
    const std::string folderShown = "dir<U+2067>x";
    const std::string fileShown = "evil<U+202E>txt.exe";
    // Each command is paired with a substring its output must contain; search prints the folder
    // and file joined by a backslash, each escaped on its own.
    const std::vector<std::pair<std::vector<std::string>, std::string>> commands = {
        {{"ls", catalog, folder}, fileShown},
        {{"tree", catalog}, folderShown},
        {{"search", catalog, "*.exe"}, folderShown + "\\" + fileShown},
        {{"show", catalog, folder + "\\evil\u202Etxt.exe"}, fileShown},
    };
    for (const auto& [args, shown] : commands) {
        SCOPED_TRACE(args[0]);
        const TCliRun run = RunCli(args);
        ASSERT_EQ(run.ExitCode, 0) << run.Err;
        EXPECT_NE(run.Out.find(shown), std::string::npos) << run.Out;
        // Checks that the raw bytes never reach standard output, not only that the escaped text
        // appears.
        EXPECT_EQ(run.Out.find("\u202E"), std::string::npos) << run.Out;
        EXPECT_EQ(run.Out.find("\u2067"), std::string::npos) << run.Out;
    }
    const TCliRun exported = RunCli({"export", catalog});
    ASSERT_EQ(exported.ExitCode, 0) << exported.Err;
    const json doc = json::parse(exported.Out);
    // The three [0] steps lead from the catalog root through group G and the scanned folder to
    // "dir…x"; index 0 works because each of these levels holds a single child.
    const json& dir = doc["root"]["children"][0]["children"][0]["children"][0];
    EXPECT_EQ(dir["name"], "dir\u2067x");
    EXPECT_EQ(dir["children"][0]["name"], "evil\u202Etxt.exe");
}
