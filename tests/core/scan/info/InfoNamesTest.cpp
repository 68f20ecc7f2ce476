/*
 * Checks lookups between info codes, names and labels: a name ignores case and treats space,
 * underscore and hyphen alike, may match several codes, and an unknown name or code gives nothing
 * or echoes back.
 */
#include "core/scan/info/InfoNames.h"

#include <gtest/gtest.h>

namespace dexorin {
namespace {

TEST(InfoNames, NamesCodesAndLabels)
{
    using Codes = std::vector<std::string_view>;
    EXPECT_EQ(InfoCodesOfName("023"), Codes{"023"});
    EXPECT_EQ(InfoCodesOfName("width"), (Codes{"014", "023"})); // the video and the image width
    EXPECT_EQ(InfoCodesOfName("IMAGE.Width"), Codes{"023"});
    EXPECT_EQ(InfoCodesOfName("Sample Rate"), Codes{"002"});
    EXPECT_EQ(InfoCodesOfName("date_time"), Codes{"028"}); // "Date/Time"
    EXPECT_EQ(InfoCodesOfName("user-comments"), (Codes{"010", "022", "029"}));
    EXPECT_TRUE(InfoCodesOfName("widht").empty());
    EXPECT_TRUE(InfoCodesOfName("032").empty());
    EXPECT_TRUE(InfoCodesOfName("").empty());

    EXPECT_EQ(QualifiedInfoName("016"), "video.audio-codec");
    EXPECT_EQ(InfoKeyLabel("002"), "Sample Rate");
    // A key using the 0x11 separator is shown with a colon in both the label and the name.
    EXPECT_EQ(InfoKeyLabel("exif.wdx\x11Model"), "exif.wdx:Model");
    EXPECT_EQ(InfoKeyName("exif.wdx\x11Model"), "exif.wdx:Model");
    EXPECT_EQ(InfoKeyLabel("999"), "999");
}

} // namespace
} // namespace dexorin
