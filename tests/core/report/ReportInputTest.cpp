/*
 * Tests the report input helpers. They map a depth list item to a depth, split a mask text into
 * masks, turn a size text and unit index into a byte count, and group the columns of a column set
 * into rows under plug-in headings. Each test feeds fixed inputs and compares the result with the
 * expected value.
 */
#include "core/report/ReportInput.h"

#include <gtest/gtest.h>

using namespace dexorin;

TEST(ReportInput, DepthItems)
{
    // Item 0 is the only item that maps below zero. The last list item must reach depth 100.
    EXPECT_EQ(ReportDepthOfItem(0), -1);
    EXPECT_EQ(ReportDepthOfItem(1), 0);
    EXPECT_EQ(ReportDepthOfItem(2), 1);
    EXPECT_EQ(ReportDepthOfItem(kReportDepthItems - 1), 100);
}

TEST(ReportInput, MasksSplitAtSemicolonsAndBars)
{
    using V = std::vector<std::string>;
    // A text that holds nothing but blanks and separators falls back to the single mask "*".
    // Blanks around a mask are trimmed, and empty pieces between separators are dropped.
    EXPECT_EQ(SplitReportMasks(""), V{"*"});
    EXPECT_EQ(SplitReportMasks(" ; | "), V{"*"});
    EXPECT_EQ(SplitReportMasks("*.mp3;*.ogg|*.flac"), (V{"*.mp3", "*.ogg", "*.flac"}));
    EXPECT_EQ(SplitReportMasks(" *.txt ;; "), V{"*.txt"});
}

// Sizes are 64-bit: the number and the unit together must fit, and only digits count.
TEST(ReportInput, SizeLimit)
{
    // Each case gives the text, the unit index and the expected bytes, or nullopt where the text
    // is refused. The units seen here are powers of 1024: unit 1 turns 10 into 10240, and unit 3
    // turns 4 into 4 << 30. Unit 4 is refused. "8589934592" at unit 3 is 2^33 * 2^30 = 2^63, one
    // past INT64_MAX, so it is refused as an overflow. A sign, an exponent and an empty text are
    // refused as non-digits.
    const struct {
        const char* Text;
        int Unit;
        std::optional<std::int64_t> Bytes;
    } cases[] = {
        {"0", 0, 0},
        {"10", 1, 10240},
        {" 3 ", 2, 3 * 1048576LL},
        {"5000000000", 0, 5000000000LL},
        {"4", 3, 4LL << 30},
        {"9223372036854775807", 0, INT64_MAX},
        {"9223372036854775808", 0, std::nullopt},
        {"8589934592", 3, std::nullopt},
        {"", 0, std::nullopt},
        {"-1", 0, std::nullopt},
        {"1e3", 0, std::nullopt},
        {"1", 4, std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ParseReportSize(c.Text, c.Unit), c.Bytes) << c.Text << " unit " << c.Unit;
}

// Internal Info first; a heading before each content plug-in's first column; "-" columns left out.
TEST(ReportInput, ColumnRowsAreGroupedByPlugin)
{
    const TMessageTable messages;
    TColumnSet set(5);
    // Column 1 has "-" in its second field, so it must get no row at all.
    set[0] = {"Name", "Name", kBuiltInFieldType, 80, false, false, true, kColumnName};
    set[1] = {"x", "-", kBuiltInFieldType, 80, false, false, true, kColumnExt};
    set[2] = {"audio.wdx\x11"
              "Artist",
              "Artist",
              0,
              80,
              false,
              false,
              false,
              0};
    set[3] = {"audio.wdx\x11"
              "Album",
              "Album",
              0,
              80,
              false,
              false,
              true,
              1};
    set[4] = {"exif.wdx\x11"
              "Model",
              "Model",
              0,
              80,
              false,
              false,
              false,
              0};
    // The expected rows are: the Internal Info heading, Name, the audio heading, Artist, Album,
    // the exif heading and Model. The heading is the plug-in's name without ".wdx". Checked
    // follows each column's boolean: Artist is off and Album is on. Column holds the index into
    // the set, so row 3 points back to set[2].
    const auto rows = ReportColumnRows(set, messages);
    ASSERT_EQ(rows.size(), 7u);
    EXPECT_TRUE(rows[0].Heading);
    EXPECT_EQ(rows[0].Text, "Internal Info");
    EXPECT_FALSE(rows[1].Heading);
    EXPECT_TRUE(rows[1].Checked);
    EXPECT_EQ(rows[1].Column, 0u);
    EXPECT_TRUE(rows[2].Heading);
    EXPECT_EQ(rows[2].Text, "audio");
    EXPECT_EQ(rows[3].Column, 2u);
    EXPECT_FALSE(rows[3].Checked);
    EXPECT_TRUE(rows[4].Checked);
    EXPECT_EQ(rows[5].Text, "exif");
    EXPECT_EQ(rows[6].Text, "Model");
}
