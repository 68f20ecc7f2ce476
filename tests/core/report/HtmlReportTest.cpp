/*
 * Tests the HTML report writer, which fills a template's $BD marker with one table per listed
 * object, escaped names, sizes, statistics, comments and a closing credit. The fixture builds a
 * small tree with a disk whose name contains markup, a hidden file, an empty folder and a
 * subfolder, and it writes templates into a temporary folder unique to the process. Report() runs
 * WriteReport and reads back the output file, so every check sees the page as written to disk. The
 * tests compare a whole page, then vary depth, masks, size and exclusion limits, template markers
 * and the results scope, and also check link numbering and the templates shipped with the build.
 */
#include "core/report/HtmlReport.h"

#include "core/search/SearchResults.h"
#include "core/settings/Columns.h"
#include "core/util/AtomicFile.h"
#include "core/util/FileIo.h"
#include "core/util/Unicode.h"
#include "tests/core/search/CatalogFixture.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <string>

namespace dexorin {
namespace {

using test::TreeBuilder;
namespace fs = std::filesystem;

// My Catalog
// └─ <b>Disk & Co          disk (a name that must not become markup)
//    ├─ song.mp3           2048 bytes, Artist "A<script>"
//    ├─ .hidden.mp3        10 bytes, hidden
//    ├─ Empty              folder without contents
//    └─ Sub                folder
//       └─ deep.txt        1 byte
class HtmlReportTest : public ::testing::Test {
protected:
    HtmlReportTest()
    {
        disk = TreeBuilder::Add(b.Root(), "<b>Disk & Co", okDisk);
        song = TreeBuilder::File(disk, "song.mp3", 2048);
        // The info under key "006" is shown in the column headed Artist in kTableStart, and here
        // it holds markup that must be escaped.
        song->SetInfo("006", "A<script>");
        TreeBuilder::File(disk, ".hidden.mp3", 10)->Attributes = faHidden;
        TreeBuilder::Add(disk, "Empty", okFolder);
        deep = TreeBuilder::File(TreeBuilder::Add(disk, "Sub", okFolder), "deep.txt", 1);

        // The process id keeps parallel test processes out of each other's folders, and the
        // destructor removes the folder.
        dir = fs::temp_directory_path() / ("dexorin_report_" + std::to_string(::getpid()));
        fs::create_directories(dir);
        request.TemplatePath = (dir / "t.htm").string();
        request.OutputPath = (dir / "out.htm").string();
        request.Title = "My <i>music</i>"; // typed by the user: kept as typed
        request.Comments = "line 1\r\nline 2";
        request.HomePage = "https://example.org/";
        request.Columns = BuildColumnSet(TColumnList::Results, messages, {});
        for (TMySection& c : request.Columns)
            c.Visible = c.ColumnId == kColumnName || c.ColumnId == kColumnSize || c.Key == "006";
        source.Root = b.Root();
        source.RootCaption = "My Catalog";
        source.Selected = disk;
        source.SelectedCaption = "<b>Disk & Co";
        // By default the template holds only the marker, so a page is exactly what $BD produces.
        SetTemplate("<HTML>$BD</HTML>");
    }
    ~HtmlReportTest() override { fs::remove_all(dir); }

    void SetTemplate(const std::string& text)
    {
        ASSERT_TRUE(WriteFileAtomically(request.TemplatePath, text).ok());
    }

    std::string Report()
    {
        const Status s = WriteReport(request, source, messages);
        EXPECT_TRUE(s.ok()) << s.message();
        std::string text;
        EXPECT_TRUE(ReadWholeFile(request.OutputPath, text).ok());
        return text;
    }

    // Counts matches that may overlap, since the search restarts one byte after each match; for
    // example, "aa" occurs twice in "aaa".
    static std::size_t Count(const std::string& text, const std::string& what)
    {
        std::size_t n = 0;
        for (std::size_t p = text.find(what); p != std::string::npos; p = text.find(what, p + 1))
            ++n;
        return n;
    }

    TreeBuilder b;
    PFileObject disk = nullptr, song = nullptr, deep = nullptr;
    TMessageTable messages;
    TReportRequest request;
    TReportSource source;
    fs::path dir;
};

const char* const kTableStart =
    "<TABLE CLASS=\"TABLE\" WIDTH=\"100%\" BORDER=\"0\" CELLPADDING=\"0\" CELLSPACING=\"1\">\r\n"
    "<TR>\r\n"
    "<TD WIDTH=\"200px\" CLASS=\"CLM_HDR\"> <P CLASS=\"CLM_HDR_TEXT\"> Name </P> </TD>\r\n"
    "<TD WIDTH=\"120px\" CLASS=\"CLM_HDR\"> <P CLASS=\"CLM_HDR_TEXT\"> Size </P> </TD>\r\n"
    "<TD WIDTH=\"80px\" CLASS=\"CLM_HDR\"> <P CLASS=\"CLM_HDR_TEXT\"> Artist </P> </TD>\r\n"
    "</TR>\r\n";

// Builds one data row of three cells with CRLF line ends, in the same form the writer emits.
std::string Row(const std::string& name, const std::string& size, const std::string& artist)
{
    const auto cell = [](const std::string& t) {
        return "<TD CLASS=\"TBL_CELL\"> <P CLASS=\"TBL_TEXT\"> " + t + " </P> </TD>\r\n";
    };
    const std::string first = name.rfind("<A", 0) == 0 ? "<TD CLASS=\"TBL_CELL\"> <P CLASS=\"TBL_TEXT\"> " +
                                                             name + " </P> </TD>\r\n"
                                                       : cell(name);
    return "<TR>\r\n" + first + cell(size) + cell(artist) + "</TR>\r\n";
}

// Sizes get thousands separators. The disk's statistics line shows 2,048 + 10 + 1 = 2,059 bytes,
// and 2,059 / 1,024 gives "2.01 Kb". Empty has link3 but no table, since it has no contents. The
// title is escaped inside TITLE but kept raw in the header.
TEST_F(HtmlReportTest, WholeCatalogMatchesTheExpectedPage)
{
    const std::string expected =
        "<HTML><TITLE>My &lt;i&gt;music&lt;/i&gt; - Dexorin</TITLE>\r\n"
        "<P CLASS=\"REP_HDR\">My <i>music</i></P>\r\n"
        "<P CLASS=\"TBL_HDR\"> <A NAME=\"link1\">My Catalog</A></P>\r\n" +
        std::string(kTableStart) + Row("<A HREF=\"#link2\"> &lt;b&gt;Disk &amp; Co </A>", "0", "") +
        "</TABLE>\r\n<P CLASS=\"TBL_STAT\">Listed Objects: 1 (0.00 Bytes)</P>\r\n"
        "<P CLASS=\"TBL_HDR\"> <A NAME=\"link2\">My Catalog\\&lt;b&gt;Disk &amp; Co</A></P>\r\n" +
        kTableStart + Row("song", "2,048", "A&lt;script&gt;") + Row(".hidden", "10", "") +
        Row("<A HREF=\"#link3\"> Empty </A>", "0", "") + Row("<A HREF=\"#link4\"> Sub </A>", "0", "") +
        "</TABLE>\r\n<P CLASS=\"TBL_STAT\">Listed Objects: 4 (2.01 Kb)</P>\r\n"
        "<P CLASS=\"TBL_HDR\"> <A NAME=\"link4\">My Catalog\\&lt;b&gt;Disk &amp; Co\\Sub</A></P>\r\n" +
        kTableStart + Row("deep", "1", "") +
        "</TABLE>\r\n<P CLASS=\"TBL_STAT\">Listed Objects: 1 (1.00 Bytes)</P>\r\n"
        "<P CLASS=\"CMT_TEXT\">line 1\r\nline 2</P>\r\n"
        "<CENTER><P CLASS=\"TEXT\">This report has been generated by <A "
        "HREF=\"https://example.org/\">Dexorin "
        "1.20</A></P></CENTER></HTML>";
    EXPECT_EQ(Report(), expected);
}

// A name in Latin-1 ("café" with the byte E9) becomes UTF-8, so the page stays valid UTF-8.
TEST_F(HtmlReportTest, NamesThatAreNotUtf8AreWrittenAsUtf8)
{
    TreeBuilder::File(disk, "caf\xE9.mp3", 1);
    request.Title = "Caf\xE9 & <b>";
    const std::string page = Report();
    EXPECT_TRUE(IsValidUtf8(page));
    EXPECT_NE(page.find("caf\xC3\xA9"), std::string::npos);
    // The title is converted to UTF-8 and then escaped, and its ampersand and brackets become
    // entities.
    EXPECT_NE(page.find("<TITLE>Caf\xC3\xA9 &amp; &lt;b&gt; - Dexorin</TITLE>"), std::string::npos);
}

TEST_F(HtmlReportTest, DepthAndLimitationsChooseTablesAndRows)
{
    struct Case {
        const char* what;
        int depth;
        std::vector<std::string> masks;
        bool bigOnly, excludeHidden, excludeEmpty;
        std::size_t tables, rows;
    };
    // With no limits there are 3 tables (root, disk, Sub) and 1 + 4 + 1 = 6 rows. Mask "*.mp3"
    // keeps song and .hidden for 2 rows, and "tx" keeps deep.txt for 1 row.
    const Case cases[] = {
        {"unlimited", -1, {"*"}, false, false, false, 3, 6},
        {"current level only: the selected object", 0, {"*"}, false, false, false, 1, 4},
        {"one level: the root and what is directly in it", 1, {"*"}, false, false, false, 2, 5},
        {"two levels", 2, {"*"}, false, false, false, 3, 6},
        {"*.mp3 drops folder rows, keeps their tables", -1, {"*.mp3"}, false, false, false, 3, 2},
        {"masks test extensions only", -1, {"song*"}, false, false, false, 3, 0},
        {"a word matches within the extension", -1, {"tx"}, false, false, false, 3, 1},
        {"more than 1 MB and no hidden files", -1, {"*"}, true, true, false, 3, 0},
        {"hidden files out", -1, {"*"}, false, true, false, 3, 5},
        {"empty folders out", -1, {"*"}, false, false, true, 3, 5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        request.Depth = c.depth;
        // The limits are reset on every case, so no setting leaks from the case before.
        request.Limits = TReportLimits{};
        request.Limits.Masks = c.masks;
        request.Limits.SizeOn = c.bigOnly;
        request.Limits.SizeRelation = 0;
        request.Limits.SizeValue = 1 << 20;
        request.Limits.ExcludeHidden = c.excludeHidden;
        request.Limits.ExcludeEmptyFolders = c.excludeEmpty;
        const std::string page = Report();
        EXPECT_EQ(Count(page, "CLASS=\"TBL_HDR\""), c.tables);
        EXPECT_EQ(Count(page, "<TR>") - c.tables, c.rows); // minus one heading row per table
    }
    request.Depth = 0;
    // At depth 0 the selected disk heads the page as link1.
    EXPECT_NE(Report().find("<A NAME=\"link1\">&lt;b&gt;Disk &amp; Co</A>"), std::string::npos);
}

TEST_F(HtmlReportTest, TemplateMarkers)
{
    request.Columns.clear(); // no columns: rows are empty
    SetTemplate("a$BDb$BDc");
    const std::string twice = Report();
    EXPECT_EQ(Count(twice, "<TITLE>"), 2u);
    // Each copy of the page has 3 heading rows and 6 data rows, so two copies give 18 rows, all
    // empty.
    EXPECT_EQ(Count(twice, "<TR>\r\n</TR>\r\n"), 2u * (3 + 6)); // heading rows and data rows
    EXPECT_EQ(twice.front(), 'a');
    EXPECT_EQ(twice.back(), 'c');

    SetTemplate("x$xyz $$$BD");
    EXPECT_EQ(Report(), "xz BD"); // "$xy" and "$$$" vanish; the "BD" after them is text

    SetTemplate("<p>no marker</p>");
    EXPECT_EQ(Report(), "<p>no marker</p>");

    // A failed report leaves the previous output alone.
    SetTemplate("broken $B");
    const Status s = WriteReport(request, source, messages);
    EXPECT_FALSE(s.ok());
    std::string kept;
    ASSERT_TRUE(ReadWholeFile(request.OutputPath, kept).ok());
    EXPECT_EQ(kept, "<p>no marker</p>");
    // A template that does not exist also makes the report fail.
    request.TemplatePath = (dir / "missing.htm").string();
    EXPECT_FALSE(WriteReport(request, source, messages).ok());
}

TEST_F(HtmlReportTest, TemplatesAreNamedBeforeTheFirstDot)
{
    fs::create_directories(dir / "folder.htm");
    ASSERT_TRUE(WriteFileAtomically((dir / "Blue.v2.HTM").string(), "$BD").ok());
    ASSERT_TRUE(WriteFileAtomically((dir / "notes.txt").string(), "").ok());
    const std::vector<TReportTemplate> list = ListReportTemplates(dir.string());
    ASSERT_EQ(list.size(), 2u); // Blue.v2.HTM and t.htm; the folder and the text file are not templates
    EXPECT_EQ(list[0].Name, "Blue");
    EXPECT_EQ(list[1].Name, "t");
}

// Results ignore masks and are listed in one table with the container path of each result. The
// total is 2,048 + 1 = 2,049 bytes, shown as "2.00 Kb".
TEST_F(HtmlReportTest, SearchResultsListEveryResultWithItsPath)
{
    TSearchResults results;
    results.Add(song, "My Catalog\\<b>Disk & Co");
    results.Add(deep, "My Catalog\\<b>Disk & Co\\Sub");
    source.Results = &results;
    request.Scope = TReportScope::SearchResults;
    request.Limits.Masks = {"nothing"}; // ignored for results
    request.SearchListSize = {true, 3};
    for (TMySection& c : request.Columns)
        c.Visible = c.ColumnId == kColumnPath || c.ColumnId == kColumnSize;
    const std::string page = Report();
    EXPECT_NE(page.find("<P CLASS=\"TBL_HDR\"> Search Results </P>"), std::string::npos);
    EXPECT_NE(page.find("My Catalog\\&lt;b&gt;Disk &amp; Co\\Sub </P>"), std::string::npos);
    EXPECT_NE(page.find("2048 bytes"), std::string::npos);
    EXPECT_NE(page.find("Listed Objects: 2 (2.00 Kb)"), std::string::npos);
}

// Numbering starts at 2 and runs in pre-order, and only objects with contents get a number, so the
// file f has none. Child k of c gets (5 + k) mod 65,536: k = 65,531 gives 0, and k = 65,533 gives
// 2.
TEST(LinkNumbersTest, PreOrderFromTheContentsWrappingAt65536)
{
    TreeBuilder b;
    PFileObject a = TreeBuilder::Add(b.Root(), "a", okFolder);
    PFileObject a1 = TreeBuilder::Add(a, "a1", okArchive);
    TreeBuilder::File(a, "f");
    PFileObject c = TreeBuilder::Add(b.Root(), "c", okGroup);
    const TLinkNumbers all = NumberObjects(*b.Root(), -1);
    EXPECT_EQ(all.at(a), 2);
    EXPECT_EQ(all.at(a1), 3);
    EXPECT_EQ(all.at(c), 4);
    EXPECT_EQ(all.size(), 3u);
    EXPECT_EQ(NumberObjects(*b.Root(), 1).count(a1), 0u);
    EXPECT_TRUE(NumberObjects(*b.Root(), 0).empty());

    for (int i = 0; i < 65540; ++i)
        TreeBuilder::Add(c, "x", okFolder);
    const TLinkNumbers many = NumberObjects(*b.Root(), -1);
    EXPECT_EQ(many.at((*c->Children)[65531]), 0);
    EXPECT_EQ(many.at((*c->Children)[65533]), 2);
}

} // namespace
} // namespace dexorin

namespace dexorin {
namespace {

TEST(ShippedTemplatesTest, AreListedByName)
{
    // Reads the template folder in the build's binary directory; a folder that does not exist
    // gives an empty list.
    const std::vector<TReportTemplate> list =
        ListReportTemplates(std::string(DEXORIN_BIN_DIR) + "/HTML Templates");
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list[0].Name, "Printable");
    EXPECT_EQ(list[1].Name, "Standard");
    EXPECT_TRUE(ListReportTemplates("/nonexistent folder").empty());
}

TEST(ShippedTemplatesTest, StyleEveryClassAndHoldOneMarker)
{
    const char* const classes[] = {".REP_HDR",      ".CMT_TEXT", ".TBL_HDR",  ".TABLE",    ".CLM_HDR",
                                   ".CLM_HDR_TEXT", ".TBL_CELL", ".TBL_TEXT", ".TBL_STAT", ".TEXT"};
    for (const char* name : {"Standard.htm", "Printable.htm"}) {
        SCOPED_TRACE(name);
        std::string page;
        ASSERT_TRUE(ReadWholeFile(std::string(DEXORIN_BIN_DIR) + "/HTML Templates/" + name, page).ok());
        for (const char* cls : classes)
            EXPECT_NE(page.find(std::string(cls) + " "), std::string::npos) << cls;
        // The first and last '$' coincide, so each template holds only one marker, and it must be
        // $BD.
        EXPECT_EQ(page.find('$'), page.rfind('$'));
        EXPECT_EQ(page.substr(page.find('$'), 3), "$BD");
    }
}

} // namespace
} // namespace dexorin
