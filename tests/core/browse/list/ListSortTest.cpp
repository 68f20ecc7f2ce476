/*
 * Checks that SortByKey keeps containers ahead of files in a fixed order and sorts the files by
 * the chosen column, with caption order breaking ties. It also covers Info values that hold whole
 * numbers, and the path column, which SortOrder reads from texts passed beside the list. The
 * fixture builds one listing, and each case sorts its own copy of the root's child list. The
 * summary tests check where ListedObjectsText switches units, how it reads its formats from a
 * TMessageTable, and how FormatFloat rounds. A test that changes the global format settings puts
 * the old ones back before it returns.
 */
#include "core/browse/list/ListSort.h"

#include "core/browse/list/ListSummary.h"
#include "core/util/Format.h"
#include "tests/core/search/CatalogFixture.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace dexorin {
namespace {

using test::TreeBuilder;

// Turns a list into its captions in order, so a whole ordering can be checked with one EXPECT_EQ.
std::vector<std::string> Captions(const TObjectList& list)
{
    std::vector<std::string> out;
    for (PFileObject o : list)
        out.emplace_back(ObjectCaption(*o));
    return out;
}

// One listing with every kind, sizes beyond 32 bits, names with and without extensions and an
// information value in three letter cases.
class ListSortTest : public ::testing::Test {
protected:
    // The children are added in no sorted order, so no case can pass just by keeping the order in
    // which they were built.
    ListSortTest()
    {
        PFileObject r = b.Root();
        TreeBuilder::File(r, "c.mp3", 10)->SetInfo("006", "beta");
        TreeBuilder::Add(r, "b folder", okFolder);
        TreeBuilder::File(r, "b.txt", 5000000000LL)->SetInfo("006", "Alpha");
        TreeBuilder::Add(r, "Zeta", okGroup);
        TreeBuilder::File(r, "C2.mp3", 10); // no Info list at all
        TreeBuilder::Add(r, "x.zip", okArchive, 10);
        TreeBuilder::File(r, "a.TXT", (1LL << 32) + 1)->SetInfo("006", "alpha");
        TreeBuilder::Add(r, "Disk", okDisk);
        PFileObject noext = TreeBuilder::File(r, "noext", 7);
        noext->SetInfo("001", "x"); // has a list, not this key
        TreeBuilder::Add(r, "A folder", okFolder);
        TreeBuilder::Add(r, "alpha", okGroup);
        // Children->at(0) is c.mp3, the first child added, so it is the one with the archive
        // attribute. In the attributes case this puts it after the read-only noext, and both come
        // after the files with no attributes.
        r->Children->at(0)->Attributes = faArchive;
        noext->Attributes = faReadOnly;
    }
    TreeBuilder b;
};

TEST_F(ListSortTest, KindFirstThenColumnWithCaptionTies)
{
    // Every case expects these containers in this order at the front, whatever the key or
    // direction.
    const std::vector<std::string> head{"alpha", "Zeta", "Disk", "A folder", "b folder", "x.zip"};
    struct Case {
        TMySortType key;
        std::vector<std::string> files; // after the containers, which never change order
    };
    // Sizes show how ties break. Ascending: noext (7), c.mp3 and C2.mp3 (10 each, by caption),
    // a.TXT (2^32+1), b.txt (5,000,000,000). Descending reverses the sizes but keeps c.mp3 before
    // C2.mp3. The "-4" key is expected to give the same order as size descending.
    const Case cases[] = {
        {{kColumnName, false}, {"a.TXT", "b.txt", "c.mp3", "C2.mp3", "noext"}},
        {{kColumnName, true}, {"noext", "C2.mp3", "c.mp3", "b.txt", "a.TXT"}},
        {{kColumnSize, false}, {"noext", "c.mp3", "C2.mp3", "a.TXT", "b.txt"}},
        {{kColumnSize, true}, {"b.txt", "a.TXT", "c.mp3", "C2.mp3", "noext"}},       // tie stays ascending
        {{std::string("-4"), true}, {"b.txt", "a.TXT", "c.mp3", "C2.mp3", "noext"}}, // key read as text
        {{kColumnExt, false}, {"noext", "c.mp3", "C2.mp3", "a.TXT", "b.txt"}},
        {{kColumnExt, true}, {"a.TXT", "b.txt", "c.mp3", "C2.mp3", "noext"}},
        {{kColumnAttributes, false}, {"a.TXT", "b.txt", "C2.mp3", "noext", "c.mp3"}},
        // Information column: no Info list ranks nowhere (placed first); a missing key is "".
        // Ascending ignores case ("alpha" = "Alpha", then captions); descending is by byte code.
        {{std::string("006"), false}, {"C2.mp3", "noext", "a.TXT", "b.txt", "c.mp3"}},
        {{std::string("006"), true}, {"C2.mp3", "c.mp3", "a.TXT", "b.txt", "noext"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.files));
        // A copy, so each case starts from the fixture's unsorted order.
        TObjectList list = *b.Root()->Children;
        SortByKey(list, c.key);
        std::vector<std::string> expected = head;
        expected.insert(expected.end(), c.files.begin(), c.files.end());
        EXPECT_EQ(Captions(list), expected);
    }
}

// Whole numbers order as numbers, before values that are not numbers, in both directions.
TEST(ListSortInfo, WholeNumbersOrderAsNumbers)
{
    TreeBuilder b;
    // Each caption carries its own value, so the expected order below can be read straight from
    // the captions.
    for (const char* width : {"72", "n/a", "1200", "9", "10", "5x"})
        TreeBuilder::File(b.Root(), std::string("w") + width, 1)->SetInfo("023", width);
    TObjectList list = *b.Root()->Children;
    SortByKey(list, {std::string("023"), false});
    // 9 < 10 < 72 < 1200 are compared as numbers, not as text. The values that are not numbers
    // follow: "5x" before "n/a" by byte code.
    EXPECT_EQ(Captions(list), (std::vector<std::string>{"w9", "w10", "w72", "w1200", "w5x", "wn/a"}));
    SortByKey(list, {std::string("023"), true});
    // Descending is the exact reverse, and the values that are not numbers now come first.
    EXPECT_EQ(Captions(list), (std::vector<std::string>{"wn/a", "w5x", "w1200", "w72", "w10", "w9"}));
}

TEST_F(ListSortTest, PathColumnUsesTheGivenTexts)
{
    TreeBuilder other;
    PFileObject x = TreeBuilder::File(other.Root(), "x", 1);
    PFileObject y = TreeBuilder::File(other.Root(), "y", 1);
    PFileObject z = TreeBuilder::File(other.Root(), "z", 1);
    // SortOrder gets a const list and returns positions into it. The captions x, y and z play no
    // part: only the path texts decide.
    const TObjectList list{x, y, z};
    const std::vector<std::string_view> paths{"My Catalog\\b", "my catalog\\A", "My Catalog\\B"};
    // Ascending ignores case, so "my catalog\A" (index 1) comes first. "b" (0) and "B" (2) are
    // equal and stay in index order. Descending gives 0, 2, 1, and that tie still keeps index
    // order.
    EXPECT_EQ(SortOrder(list, &paths, {kColumnPath, false}), (std::vector<std::size_t>{1, 0, 2}));
    EXPECT_EQ(SortOrder(list, &paths, {kColumnPath, true}), (std::vector<std::size_t>{0, 2, 1}));
}

TEST(ListSummaryTest, UnitsAreUsedOnlyAboveTheirThreshold)
{
    const TMessageTable messages;
    struct Case {
        std::int64_t count;
        double total;
        const char* expected;
    };
    // A unit is used only when the total is strictly above its threshold: 1024 stays "1024.00
    // Bytes" and 1025 becomes "1.00 Kb". Gb is the largest unit, so 5.5 * 2^40 bytes shows as
    // 5632.00 Gb.
    const Case cases[] = {
        {0, 0, "Listed Objects: 0 (0.00 Bytes)"},
        {1, 1024, "Listed Objects: 1 (1024.00 Bytes)"},
        {2, 1025, "Listed Objects: 2 (1.00 Kb)"},
        {3, 1048576, "Listed Objects: 3 (1024.00 Kb)"},
        {4, 1073741824, "Listed Objects: 4 (1024.00 Mb)"},
        {1234567, 1073741825, "Listed Objects: 1,234,567 (1.00 Gb)"},
        {5, 5.5 * 1099511627776.0, "Listed Objects: 5 (5632.00 Gb)"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ListedObjectsText(c.count, c.total, messages), c.expected);
}

TEST(ListSummaryTest, FormatsComeFromTheMessageTable)
{
    TMessageTable messages;
    messages.Set("STR_LISTEDOBJECTS", "%s objets, %s");
    messages.Set("STR_FORMATKB", "0.0 'Ko'");
    TFormatSettings fs = FormatSettings();
    const TFormatSettings saved = fs;
    fs.ThousandSeparator = ' ';
    fs.DecimalSeparator = ',';
    SetFormatSettings(fs);
    // 2048 + 512 = 2560 bytes, and 2560 / 1024 = 2.5. The "0.0 'Ko'" pattern with a comma as
    // decimal separator turns this into "2,5 Ko". The count gets a space as thousands separator.
    EXPECT_EQ(ListedObjectsText(12345, 2048 + 512, messages), "12 345 objets, 2,5 Ko");
    // EXPECT_EQ does not return on failure, so this line always runs and the settings are
    // restored.
    SetFormatSettings(saved);
}

TEST(ListSummaryTest, FloatPatternsRoundAndKeepPlainText)
{
    EXPECT_EQ(FormatFloat("#,##0", 0), "0");
    // 999999.6 rounds up to a whole million before the separators are inserted.
    EXPECT_EQ(FormatFloat("#,##0", 999999.6), "1,000,000");
    // A pattern with no digit placeholders comes back unchanged.
    EXPECT_EQ(FormatFloat("no number", 3), "no number");
}

} // namespace
} // namespace dexorin
