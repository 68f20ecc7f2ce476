/*
 * Checks how search conditions on size, comment, information values and dates decide for a catalog
 * object. It also checks how short dates are read in a given format, and that the fast paths of
 * mask matching agree with the general matcher. Objects come from the tree builder. Each condition
 * list goes into a TConditionSet with AND or OR and a date format, and Holds is checked case by
 * case. A scoped TZ setting fixes local time, so the date bounds can be traced in hours.
 */
#include "core/search/DateText.h"
#include "core/search/SearchCondition.h"
#include "core/util/Dates.h"
#include "core/util/Format.h"
#include "tests/core/search/CatalogFixture.h"

#include <gtest/gtest.h>

// Conditions and table rows name only the fields a case uses.
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"

#include <cstdlib>
#include <ctime>
#include <string>

namespace dexorin {
namespace {

using test::TreeBuilder;

// Builds a file size condition from a relation, a unit and a value, and leaves the other fields at
// their defaults.
TSearchCondition Size(TRelation r, TUnits u, std::int64_t v)
{
    return {"File Size", ckFileSize, r, u, v};
}
TSearchCondition Comment(std::string text)
{
    TSearchCondition c{"A Word Or A Phrase In Comments", ckComments};
    c.Text = std::move(text);
    return c;
}
TSearchCondition Info(std::string code, TRelation r, std::string text)
{
    // The information code goes in the first field, where the other helpers put the caption.
    TSearchCondition c{std::move(code), ckFileInfo, r};
    c.Text = std::move(text);
    return c;
}

TEST(ConditionTest, EachKindAndBothCombinations)
{
    TreeBuilder b;
    PFileObject song = TreeBuilder::File(b.Root(), "song.mp3", 2048);
    song->SetComment("Live at Leeds");
    song->SetInfo("004", "96");
    song->SetInfo("006", "The Who");
    // 6 << 30 is 6,442,450,944 bytes, beyond the 32-bit range, so the size has to be compared as a
    // 64-bit number.
    PFileObject bare = TreeBuilder::File(b.Root(), "bare", 6LL << 30); // 6 GB, no Info, no comment

    struct Case {
        const char* what;
        PFileObject object;
        TConditionList conditions;
        bool combineWithOr;
        bool expected;
    };
    // 2048 bytes is exactly 2 KB, so "more than 2 KB" fails while "equal" holds. INT64_MAX / 2 GB
    // overflows when scaled to bytes and must saturate, so 6 GB counts as less. An empty comment
    // text never holds, so it sinks an AND list but not an OR list with a true member. Information
    // values compare as whole numbers only when both sides are whole numbers. "96" against "128
    // kbps" therefore compares as text, where '9' > '1'. A missing value fails every relation,
    // even not-equal.
    const Case cases[] = {
        {"no conditions, AND", song, {}, false, true},
        {"no conditions, OR", song, {}, true, true},
        {"more than 1 KB", song, {Size(rlMore, unKBytes, 1)}, false, true},
        {"more than 2 KB", song, {Size(rlMore, unKBytes, 2)}, false, false},
        {"equal to 2 KB", song, {Size(rlEqual, unKBytes, 2)}, false, true},
        {"not equal to 2048", song, {Size(rlNotEqual, unBytes, 2048)}, false, false},
        {"less than 5 GB, 64-bit", bare, {Size(rlLess, unGBytes, 5)}, false, false},
        {"more than 5 GB, 64-bit", bare, {Size(rlMore, unGBytes, 5)}, false, true},
        {"huge value saturates", bare, {Size(rlLess, unGBytes, INT64_MAX / 2)}, false, true},
        {"comment substring", song, {Comment("at Lee")}, false, true},
        {"comment letter case counts", song, {Comment("live")}, false, false},
        {"empty comment text, AND", song, {Size(rlMore, unBytes, 0), Comment("")}, false, false},
        {"empty comment text, OR", song, {Comment(""), Size(rlMore, unBytes, 0)}, true, true},
        {"empty comment text alone, OR", song, {Comment("")}, true, false},
        {"whole numbers compare as numbers: 96 < 128", song, {Info("004", rlLess, "128")}, false, true},
        {"whole numbers: not 96 > 128", song, {Info("004", rlMore, "128")}, false, false},
        {"whole numbers: 96 = 096", song, {Info("004", rlEqual, "096")}, false, true},
        {"a text that is no number compares as text", song, {Info("004", rlMore, "128 kbps")}, false, true},
        {"a decimal is text", song, {Info("004", rlLess, "128.0")}, false, false},
        {"info equal ignoring case", song, {Info("006", rlEqual, "the WHO")}, false, true},
        {"missing info never holds, even not-equal", bare, {Info("004", rlNotEqual, "1")}, false, false},
        {"absent key never holds", song, {Info("005", rlNotEqual, "x")}, false, false},
        {"AND needs all", song, {Comment("Live"), Size(rlLess, unBytes, 10)}, false, false},
        {"OR needs one", song, {Comment("nope"), Size(rlMore, unBytes, 10)}, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const TConditionSet set(c.conditions, c.combineWithOr, "%m/%d/%Y");
        // Holds returns an optional, and every case here expects it to carry a value.
        EXPECT_EQ(set.Holds(*c.object, nullptr), std::optional<bool>(c.expected));
    }
}

// Widths of 11, 72 and 1200 pixels: only 1200 is more than 1000, although "72" > "1000" as text.
TEST(ConditionTest, ImageWidthsCompareAsNumbers)
{
    TreeBuilder b;
    std::vector<PFileObject> images;
    for (const char* width : {"11", "72", "1200"}) {
        images.push_back(TreeBuilder::File(b.Root(), std::string(width) + ".png", 100));
        // The widths are stored as information values under code 023.
        images.back()->SetInfo("023", width);
    }
    // "1000" and all three widths are whole numbers, so the comparison is numeric.
    const TConditionSet set({Info("023", rlMore, "1000")}, false, "%m/%d/%Y");
    EXPECT_EQ(set.Holds(*images[0], nullptr), std::optional<bool>(false));
    EXPECT_EQ(set.Holds(*images[1], nullptr), std::optional<bool>(false));
    EXPECT_EQ(set.Holds(*images[2], nullptr), std::optional<bool>(true));
}

// Sets TZ for one test and restores it after.
class ScopedTimeZone {
public:
    explicit ScopedTimeZone(const char* tz)
    {
        // m_had tells an unset TZ from a set one, so the destructor can unset it again instead of
        // leaving a value behind.
        if (const char* old = std::getenv("TZ")) m_old = old, m_had = true;
        ::setenv("TZ", tz, 1);
        ::tzset();
    }
    ~ScopedTimeZone()
    {
        if (m_had)
            ::setenv("TZ", m_old.c_str(), 1);
        else
            ::unsetenv("TZ");
        ::tzset();
    }

private:
    std::string m_old;
    bool m_had = false;
};

TEST(ConditionTest, DatesAreTypedAndComparedInLocalTime)
{
    const ScopedTimeZone tz("EST5"); // UTC-5 all year
    TreeBuilder b;
    // The parsed text gives midnight of July 3; the stored dates below treat that value as UTC, so
    // adding 5 / 24 of a day gives local midnight.
    const double day = *ParseShortDate("03.07.2021", "%d.%m.%Y");
    PFileObject midnightLocal = TreeBuilder::File(b.Root(), "a");
    midnightLocal->Date = day + 5.0 / 24; // 05:00 UTC is 00:00 in the zone
    PFileObject midnightUtc = TreeBuilder::File(b.Root(), "b");
    midnightUtc->Date = day; // 19:00 of the day before, locally
    PFileObject laterThatDay = TreeBuilder::File(b.Root(), "c");
    // This is one second, 1 / 86400 of a day, past local midnight.
    laterThatDay->Date = day + 5.0 / 24 + 1.0 / 86400;
    PFileObject lastSecond = TreeBuilder::File(b.Root(), "d");
    lastSecond->Date = day + 5.0 / 24 + 1.0 - 1.0 / 86400; // 23:59:59 locally
    PFileObject nextDay = TreeBuilder::File(b.Root(), "e");
    nextDay->Date = day + 5.0 / 24 + 1.0; // 00:00 of the day after

    TSearchCondition sameDay{"File Date", ckFileDate};
    sameDay.DateFrom = sameDay.DateTo = "03.07.2021";
    // From and to name the same day, so the range runs from local 00:00 through 23:59:59 of July
    // 3.
    const TConditionSet set({sameDay}, false, "%d.%m.%Y");
    EXPECT_EQ(set.Holds(*midnightLocal, nullptr), true);
    EXPECT_EQ(set.Holds(*midnightUtc, nullptr), false);
    // The last day is included whole.
    EXPECT_EQ(set.Holds(*laterThatDay, nullptr), true);
    EXPECT_EQ(set.Holds(*lastSecond, nullptr), true);
    EXPECT_EQ(set.Holds(*nextDay, nullptr), false);

    // The injected format decides how the text is read: the same text in US order is March 7.
    const TConditionSet us({sameDay}, false, "%m.%d.%Y");
    // Read month first, the text names March 7, so a file from July 3 falls outside the range.
    EXPECT_EQ(us.Holds(*midnightLocal, nullptr), false);
}

TEST(ConditionTest, ShortDateReading)
{
    struct Case {
        const char* text;
        const char* format;
        bool valid;
        int year, month, day;
    };
    // Leading and trailing spaces are dropped. A two-digit year maps 49 to 2049 and 50 to 1950,
    // under %y and %Y alike. Trailing text, a wrong separator, a missing year and month names all
    // fail.
    const Case cases[] = {
        {"12/31/1999", "%m/%d/%Y", true, 1999, 12, 31},
        {" 1/2/2003 ", "%m/%d/%Y", true, 2003, 1, 2},
        {"29.02.2024", "%d.%m.%Y", true, 2024, 2, 29},
        {"2024-02-29", "%Y-%m-%d", true, 2024, 2, 29},
        {"01/02/49", "%d/%m/%y", true, 2049, 2, 1},
        {"01/02/50", "%d/%m/%Y", true, 1950, 2, 1},
        {"29.02.2023", "%d.%m.%Y", false},
        {"29.02.2000", "%d.%m.%Y", true, 2000, 2, 29}, // divisible by 400: a leap year
        {"29.02.2100", "%d.%m.%Y", false},             // divisible by 100 only: none
        {"31/04/2020", "%d/%m/%Y", false},
        {"13/01/2020", "%m/%d/%Y", false},
        {"12/31/1999x", "%m/%d/%Y", false},
        {"12-31-1999", "%m/%d/%Y", false},
        {"", "%m/%d/%Y", false},
        {"12/31", "%m/%d/%Y", false},
        {"Dec 31 1999", "%b %d %Y", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const std::optional<double> d = ParseShortDate(c.text, c.format);
        ASSERT_EQ(d.has_value(), c.valid);
        if (!d) continue;
        const TDateParts p = DecodeDate(*d);
        EXPECT_EQ(p.Year, c.year);
        EXPECT_EQ(p.Month, c.month);
        EXPECT_EQ(p.Day, c.day);
        EXPECT_EQ(p.Hour, 0);
        // Formatting the parsed date and reading it back gives the same value.
        EXPECT_EQ(ParseShortDate(FormatShortDate(*d, c.format), c.format), d);
    }
}

TEST(ConditionTest, MaskShapesAgreeWithTheGeneralRule)
{
    // The fast paths must decide exactly as MatchesAnyMask does.
    const char* masks[] = {"*.mp3", "song*", "*ong*", "song", "*", "s?ng*", "*.MP3*", "*x*y", "a*", "*b"};
    // The names include an empty one, changed letter case and literal star characters, so the fast
    // paths are tried on edge input.
    const char* names[] = {"song.mp3", "SONG.MP3.bak", "x*.mp3y", "my song", "", "a*b", "*.mp3", "ab"};
    for (const char* mask : masks) {
        const TMaskSet set({mask});
        for (const char* name : names) {
            SCOPED_TRACE(std::string(mask) + " / " + name);
            EXPECT_EQ(set.Matches(name, nullptr), MatchesAnyMask(name, {mask}));
        }
    }
    std::string bad;
    // An unclosed bracket makes the mask invalid; Matches then returns false and reports the bad
    // mask through its second argument.
    EXPECT_FALSE(TMaskSet({"[ab"}).Matches("a", &bad));
    EXPECT_EQ(bad, "[ab");
    EXPECT_TRUE(IsValidMask("[ab]c[!x]"));
    EXPECT_FALSE(IsValidMask("x["));
    // A closing bracket without an opening one does not make a mask invalid.
    EXPECT_TRUE(IsValidMask("a]b"));
}

} // namespace
} // namespace dexorin
