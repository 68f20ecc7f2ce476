/*
 * Tests text formatting and date helpers: size texts by unit, two-decimal numbers, attribute
 * strings, durations, file-name and list splitting, wildcard masks, backslash path helpers, and
 * conversions between dates, Unix time and FILETIME. As the expected values show, a date is a
 * double counting days from 1899-12-30, with the time of day as the fraction.
 */
#include "core/util/Format.h"

#include "core/util/Dates.h"

#include <cmath>
#include <gtest/gtest.h>
#include <string>
#include <vector>

using namespace dexorin;

TEST(Format, SizeTextThresholdsAndUnits)
{
    // Units 0, 1 and 2 show plain numbers with thousands separators for smaller sizes and switch
    // to Kb, Mb or Gb with two decimals above; exactly 1,024 in unit 0 and exactly 1 Gb in unit 2
    // still print plain, unit 3 prints bytes without separators, and a negative size stays plain.
    struct Case {
        int unit;
        std::int64_t size;
        const char* text;
    } cases[] = {
        {0, 1024, "1,024"},
        {0, 1025, "1.00 Kb"},
        {1, 500000, "500,000"},
        {1, 3145728, "3.00 Mb"},
        {2, 1073741824, "1,073,741,824"},
        {2, 1073741825 * 1536LL / 1024, "1.50 Gb"},
        {3, 0, "0 bytes"},
        {3, 5000000000LL, "5000000000 bytes"},
        {0, -5000, "-5,000"},
        {0, 512 * 1024 + 1, "512.00 Kb"},
    };
    // The last case is 524,289 bytes, which is 512.00098 Kb and prints as 512.00 Kb.
    for (const Case& c : cases)
        EXPECT_EQ(SizeText(c.unit, c.size), c.text) << c.unit << " " << c.size;
}

TEST(Format, TwoDecimalsHasNoForcedLeadingZero)
{
    // Values below one get no leading zero.
    EXPECT_EQ(FormatTwoDecimals(0.5), ".50");
    EXPECT_EQ(FormatTwoDecimals(1234.567), "1,234.57");
}

TEST(Format, AttributesAndDurations)
{
    // 0x01 and 0x02 set the first and third places; 0x10 alone sets none.
    EXPECT_EQ(AttributeString(0x01 | 0x02), "R-H-");
    EXPECT_EQ(AttributeString(0x10), "----");
    EXPECT_EQ(AttributeString(0x27), "RAHS");
    // 3725 seconds is 1 h 2 min 5 s; hours have no upper limit, so 360000 seconds show as 100
    // hours.
    EXPECT_EQ(FormatDuration(3725), "01:02:05");
    EXPECT_EQ(FormatDuration(360000), "100:00:00");
    EXPECT_EQ(FormatDuration(59), "00:00:59");
    EXPECT_EQ(FormatDuration(0), "00:00:00");
}

TEST(Format, SplitFileNameAndList)
{
    // Only the last dot starts the extension, and only a dot inside the final path component
    // counts.
    EXPECT_EQ(SplitFileName("report.final.txt").Base, "report.final");
    EXPECT_EQ(SplitFileName("report.final.txt").Extension, "txt");
    EXPECT_EQ(SplitFileName("noext").Base, "noext");
    EXPECT_EQ(SplitFileName("noext").Extension, "");
    EXPECT_EQ(SplitFileName("dir.d/file").Extension, "");
    EXPECT_EQ(SplitFileName("dir/a.b.c").Base, "dir/a.b");
    // Both ; and | separate items, empty items are dropped, and spaces around items are kept.
    EXPECT_EQ(SplitList("a;b||c|"), (std::vector<std::string>{"a", "b", "c"}));
    EXPECT_TRUE(SplitList(";;").empty());
    EXPECT_TRUE(SplitList("").empty());
    EXPECT_EQ(SplitList(" a ; b"), (std::vector<std::string>{" a ", " b"}));
}

// A leading dot marks a hidden file and starts no extension; only a later dot does.
TEST(Format, LeadingDotsBelongToTheName)
{
    struct Case {
        const char* Path;
        const char* Base;
        const char* Extension;
    };
    for (const Case& c : std::initializer_list<Case>{{".hidden_note", ".hidden_note", ""},
                                                     {".config.bak", ".config", "bak"},
                                                     {"..double", "..double", ""},
                                                     {"...", "...", ""},
                                                     {"dir.d/.profile", "dir.d/.profile", ""},
                                                     {"dir/.tar.gz", "dir/.tar", "gz"},
                                                     {"trailing.", "trailing", ""}}) {
        SCOPED_TRACE(c.Path);
        const TSplitName split = SplitFileName(c.Path);
        EXPECT_EQ(split.Base, c.Base);
        EXPECT_EQ(split.Extension, c.Extension);
        // ExtensionDot finds no dot exactly when the base is the whole path; "trailing." has a
        // dot, so its base differs from the path although the extension is empty.
        EXPECT_EQ(ExtensionDot(c.Path) == std::string_view::npos, split.Base == c.Path);
    }
}

TEST(Format, Masks)
{
    struct Case {
        const char* name;
        const char* mask;
        bool fits;
    } cases[] = {
        {"song.MP3", "*.mp3", true},
        {"readme.TXT.bak", "txt", true},
        {"a.txt", "?.txt", true},
        {"ab.txt", "?.txt", false},
        {"b.txt", "[a-c].txt", true},
        {"d.txt", "[!a-c].txt", true},
        {"b.txt", "[!a-c].txt", false},
        {"x", "*", true},
        {"", "*", true},
        {"aaaaaaaaaaaaaaaaaaaaaaaaaaaaaab", "*a*a*a*a*a*a*a*a*c", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(MatchesAnyMask(c.name, {c.mask}), c.fits) << c.name << " " << c.mask;
    // An empty mask list matches nothing.
    EXPECT_FALSE(MatchesAnyMask("x", {}));
}

TEST(Format, BackslashHelpers)
{
    // Empty input stays empty instead of becoming a lone backslash.
    EXPECT_EQ(IncludeTrailingBackslash(""), "");
    EXPECT_EQ(IncludeTrailingBackslash("C:"), "C:\\");
    EXPECT_EQ(ExcludeTrailingBackslash(""), "");
    EXPECT_EQ(ExcludeTrailingBackslash("C:\\"), "C:");
    EXPECT_EQ(TextBeforeBackslash("x.wdx\\3"), "x.wdx");
    EXPECT_EQ(TextAfterBackslash("x.wdx\\3"), "3");
    // With no backslash, the text before is empty and the text after is the whole string.
    EXPECT_EQ(TextBeforeBackslash("plain"), "");
    EXPECT_EQ(TextAfterBackslash("plain"), "plain");
}

TEST(Dates, ConversionsRoundTrip)
{
    // Unix time 0 falls on day 25569.
    EXPECT_DOUBLE_EQ(UnixTimeToDate(0), 25569.0);
    EXPECT_EQ(DateToUnixTime(UnixTimeToDate(1700000000)), 1700000000);
    // 1601-01-01 plus the Unix epoch offset in FILETIME units is 1970-01-01.
    EXPECT_DOUBLE_EQ(FileTimeToDate(116444736000000000ULL), 25569.0);
    const TDateParts p = DecodeDate(EncodeDate({2024, 2, 29, 13, 45, 30, 0}));
    EXPECT_EQ(p.Year, 2024);
    EXPECT_EQ(p.Month, 2);
    EXPECT_EQ(p.Day, 29);
    EXPECT_EQ(p.Hour, 13);
    EXPECT_EQ(p.Minute, 45);
    EXPECT_EQ(p.Second, 30);
    // Zero is 1899-12-30 at midnight.
    EXPECT_DOUBLE_EQ(EncodeDate({1899, 12, 30}), 0.0);
}

TEST(Dates, CalendarFromTheYear100To9999)
{
    const struct {
        TDateParts Parts;
        double Date;
    } cases[] = {
        {{100, 1, 1}, -657434.0},
        {{1601, 1, 1}, -109205.0},
        {{1899, 12, 29, 6, 0, 0}, -1.25}, // before 1899-12-30 the time stays a positive fraction
        {{1899, 12, 30}, 0.0},
        {{1900, 1, 1}, 2.0},
        {{1969, 12, 31, 12, 0, 0}, 25568.5},
        {{1970, 1, 1}, 25569.0},
        {{2000, 2, 29}, 36585.0},
        {{2100, 3, 1}, 73110.0},
        {{9999, 12, 31}, 2958465.0},
    };
    // Each date must encode to the given double and decode back to the same fields, hours to
    // seconds included.
    for (const auto& c : cases) {
        const TDateParts& p = c.Parts;
        SCOPED_TRACE(std::to_string(p.Year) + "-" + std::to_string(p.Month) + "-" + std::to_string(p.Day));
        EXPECT_DOUBLE_EQ(EncodeDate(p), c.Date);
        const TDateParts back = DecodeDate(c.Date);
        EXPECT_EQ(std::vector<int>({back.Year, back.Month, back.Day, back.Hour, back.Minute, back.Second}),
                  std::vector<int>({p.Year, p.Month, p.Day, p.Hour, p.Minute, p.Second}));
    }
    // The first second after 32-bit Unix time runs out.
    const TDateParts past2038 = DecodeDate(UnixTimeToDate(2147483648));
    EXPECT_EQ(std::vector<int>({past2038.Year, past2038.Month, past2038.Day, past2038.Hour, past2038.Minute,
                                past2038.Second}),
              std::vector<int>({2038, 1, 19, 3, 14, 8}));
    // Values no date can have decode to valid fields (a damaged file may hold any double).
    for (const double odd : {std::nan(""), HUGE_VAL, -HUGE_VAL, 1e20, -1e20}) {
        const TDateParts p = DecodeDate(odd);
        // Every decoded field must land in its normal range even for NaN, infinities and huge
        // values.
        EXPECT_TRUE(p.Month >= 1 && p.Month <= 12 && p.Day >= 1 && p.Day <= 31 && p.Hour >= 0 && p.Hour < 24)
            << odd;
    }
    // Fields beyond their range carry over: 29 February 2100 (no leap year), 31 April, month 13.
    EXPECT_DOUBLE_EQ(EncodeDate({2100, 2, 29}), EncodeDate({2100, 3, 1}));
    EXPECT_DOUBLE_EQ(EncodeDate({2021, 4, 31}), EncodeDate({2021, 5, 1}));
    EXPECT_DOUBLE_EQ(EncodeDate({2023, 13, 1}), EncodeDate({2024, 1, 1}));
}
