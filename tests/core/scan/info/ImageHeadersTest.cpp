/*
 * Tests the image header readers. ImageFormatForName maps a name's extension to a TImageFormat,
 * and ReadImageHeader reads width and height for that format from a memory source into a
 * TImageResult. Fixtures give the expected sizes, while patched copies and synthetic TIFF
 * directories check each format's signature tests, minimum lengths and 16-bit size truncation.
 * They also check the TIFF tag walk and what StoreImageResult writes into a file object.
 */
#include "core/scan/info/ImageHeaders.h"

#include "core/scan/info/ImageInformation.h"
#include "tests/core/scan/info/InfoTestSupport.h"

#include <gtest/gtest.h>

namespace dexorin {
namespace {

using test::FixtureBytes;

// The caller picks the format, so a case can force a reader whatever the bytes hold.
TImageResult Read(TImageFormat format, const std::vector<std::uint8_t>& bytes)
{
    TMemorySource source(bytes);
    return ReadImageHeader(format, source);
}

struct SizeCase {
    const char* Fixture;
    unsigned Width, Height;
};

TEST(ImageHeaders, FixturesFromRealToolsGiveTheirSizes)
{
    const std::vector<SizeCase> cases = {
        {"screen.gif", 320, 200},
        {"window.pcx", 640, 480},
        {"small.tga", 7, 5},
        {"small.sgi", 7, 5},
        {"small.ras", 7, 5},
        {"little.tif", 7, 5},
        {"big.tiff", 7, 5},
        {"small.bmp", 7, 5},
        {"os2.bmp", 7, 5},
        {"small.ico", 16, 16},
        {"large.ico", 256, 256},
        // 70000 pixels wide: only the low 16 bits are kept (70000 - 65536).
        {"wide.png", 4464, 2},
        {"plain.jpg", 8, 6},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Fixture);
        // The format comes from the fixture's name, the same routing a scan uses.
        const auto r = Read(ImageFormatForName(c.Fixture), FixtureBytes(c.Fixture));
        ASSERT_TRUE(r.Valid);
        EXPECT_EQ(r.Width, c.Width);
        EXPECT_EQ(r.Height, c.Height);
    }
}

TEST(ImageHeaders, ReaderChosenByMaskGroups)
{
    // Case is ignored. "jfif", the metafile types, a name with no dot and a name whose last
    // extension is unknown all give None.
    const std::vector<std::pair<std::string, TImageFormat>> names = {
        {"a.TGA", TImageFormat::Targa},     {"a.vst", TImageFormat::Targa}, {"a.Png", TImageFormat::Png},
        {"a.ras", TImageFormat::SunRaster}, {"a.rgba", TImageFormat::Sgi},  {"a.bw", TImageFormat::Sgi},
        {"a.tif", TImageFormat::Tiff},      {"a.FAX", TImageFormat::Tiff},  {"a.gif", TImageFormat::Gif},
        {"a.dib", TImageFormat::Bitmap},    {"a.cur", TImageFormat::Icon},  {"a.scr", TImageFormat::Pcx},
        {"a.jpe", TImageFormat::Jpeg},      {"a.THM", TImageFormat::Jpeg},  {"a.jfif", TImageFormat::None},
        {"a.emf", TImageFormat::None},      {"a.wmf", TImageFormat::None},  {"tga", TImageFormat::None},
        {"a.tga.bak", TImageFormat::None}};
    for (const auto& [name, format] : names)
        EXPECT_EQ(ImageFormatForName(name), format) << name;
}

TEST(ImageHeaders, HeaderTests)
{
    // Overwrites bytes at offset at in a copy of the fixture. The fixture must be at least at +
    // bytes.size() bytes long.
    auto patched = [](const char* fixture, std::size_t at, std::vector<std::uint8_t> bytes) {
        auto b = FixtureBytes(fixture);
        std::copy(bytes.begin(), bytes.end(), b.begin() + static_cast<long>(at));
        return b;
    };
    struct Case {
        const char* Label;
        TImageFormat Format;
        std::vector<std::uint8_t> Bytes;
        bool Valid;
    };
    // Each case changes a single header field of a valid fixture, so the expected result follows
    // from that field.
    const std::vector<Case> cases = {
        {"targa colour-map type 2", TImageFormat::Targa, patched("small.tga", 1, {2}), false},
        {"targa image type 4", TImageFormat::Targa, patched("small.tga", 2, {4}), false},
        {"targa image type 11", TImageFormat::Targa, patched("small.tga", 2, {11}), true},
        // The signature test only asks that each byte be one of the signature's values.
        {"png signature shuffled", TImageFormat::Png,
         patched("wide.png", 0, {80, 137, 78, 71, 13, 10, 26, 10}), true},
        {"png signature byte 0", TImageFormat::Png, patched("wide.png", 7, {0}), false},
        {"sun raster magic", TImageFormat::SunRaster, patched("small.ras", 0, {0x59, 0xA6, 0x6A, 0x96}),
         false},
        {"sgi magic", TImageFormat::Sgi, patched("small.sgi", 1, {0xDB}), false},
        {"gif88a", TImageFormat::Gif, patched("screen.gif", 4, {'8'}), false},
        {"bitmap signature", TImageFormat::Bitmap, patched("small.bmp", 0, {'B', 'A'}), false},
        {"icon type 3", TImageFormat::Icon, patched("small.ico", 2, {3}), false},
        {"cursor", TImageFormat::Icon, patched("small.ico", 2, {2}), true},
        {"pcx manufacturer", TImageFormat::Pcx, patched("window.pcx", 0, {11}), false},
        {"tiff without 42", TImageFormat::Tiff, patched("little.tif", 2, {43}), false},
        {"tiff byte order", TImageFormat::Tiff, patched("little.tif", 0, {'I', 'M'}), false},
        {"tiff directory past the end", TImageFormat::Tiff, patched("little.tif", 4, {0xFF, 0xFF, 0, 0}),
         false},
        {"jpeg signature", TImageFormat::Jpeg, patched("plain.jpg", 1, {0xD9}), false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Read(c.Format, c.Bytes).Valid, c.Valid) << c.Label;
}

TEST(ImageHeaders, TooShortForTheBytesReadIsNotValid)
{
    // Each number is the smallest length the reader accepts: need bytes are valid and need − 1 are
    // not.
    const std::vector<std::pair<const char*, std::size_t>> needs = {
        {"small.tga", 18}, {"wide.png", 29}, {"small.ras", 32}, {"small.sgi", 513}, {"screen.gif", 13},
        {"small.bmp", 54}, {"os2.bmp", 26},  {"small.ico", 22}, {"window.pcx", 128}};
    for (const auto& [fixture, need] : needs) {
        const auto bytes = FixtureBytes(fixture);
        const TImageFormat format = ImageFormatForName(fixture);
        EXPECT_TRUE(Read(format, {bytes.begin(), bytes.begin() + static_cast<long>(need)}).Valid) << fixture;
        EXPECT_FALSE(Read(format, {bytes.begin(), bytes.begin() + static_cast<long>(need - 1)}).Valid)
            << fixture;
    }
}

TEST(ImageHeaders, TopDownBitmapStoresTheHeightsMagnitude)
{
    auto bytes = FixtureBytes("small.bmp");
    // -5 in two's complement. Offset 22 is the height field: the 14-byte file header, then the
    // info header's 4-byte size and 4-byte width.
    const std::uint32_t minusFive = 0xFFFFFFFBu;
    for (int i = 0; i < 4; ++i)
        bytes[22 + i] = static_cast<std::uint8_t>(minusFive >> (8 * i));
    const auto r = Read(TImageFormat::Bitmap, bytes);
    ASSERT_TRUE(r.Valid);
    EXPECT_EQ(r.Height, 5);
}

TEST(ImageHeaders, PcxWindowAndIconSizeByte)
{
    // Window 10..9: Xmax - Xmin + 1 = 0; a window running backwards keeps the low 16 bits.
    auto pcx = FixtureBytes("window.pcx");
    // Bytes 4–11 are Xmin, Ymin, Xmax, Ymax, each 16-bit little-endian. Width is 9 − 10 + 1 = 0,
    // and height is 0 − 5 + 1 = −4, kept as 65532.
    pcx[4] = 10, pcx[5] = 0, pcx[8] = 9, pcx[9] = 0;  // x 10..9
    pcx[6] = 5, pcx[7] = 0, pcx[10] = 0, pcx[11] = 0; // y 5..0
    const auto r = Read(TImageFormat::Pcx, pcx);
    ASSERT_TRUE(r.Valid);
    EXPECT_EQ(r.Width, 0);
    EXPECT_EQ(r.Height, 65532);
    auto ico = FixtureBytes("small.ico");
    // In the icon directory, byte 6 is the width and byte 7 the height; a zero width reads as 256.
    ico[6] = 0;
    ico[7] = 255;
    const auto i = Read(TImageFormat::Icon, ico);
    EXPECT_EQ(i.Width, 256);
    EXPECT_EQ(i.Height, 255);
}

// A little-endian TIFF: header, then one directory at offset 8 with the given entries.
std::vector<std::uint8_t> Tiff(std::uint16_t count, const std::vector<std::array<std::uint32_t, 4>>& entries)
{
    // Little-endian "II" header with 42 and the directory offset 8. Each entry is tag, type,
    // count, value, and no next-directory offset follows.
    std::vector<std::uint8_t> b = {'I', 'I', 42, 0, 8, 0, 0, 0};
    auto put16 = [&](std::uint32_t v) { b.insert(b.end(), {std::uint8_t(v), std::uint8_t(v >> 8)}); };
    auto put32 = [&](std::uint32_t v) { put16(v & 0xFFFF), put16(v >> 16); };
    put16(count);
    for (const auto& e : entries)
        put16(e[0]), put16(e[1]), put32(e[2]), put32(e[3]);
    return b;
}

TEST(ImageHeaders, TiffDirectoryWalk)
{
    // Bilevel images have no BitsPerSample entry: width and height are enough.
    auto r = Read(TImageFormat::Tiff, Tiff(2, {{256, 3, 1, 300}, {257, 4, 1, 70000}}));
    ASSERT_TRUE(r.Valid);
    EXPECT_EQ(r.Width, 300);
    EXPECT_EQ(r.Height, 70000 - 65536);
    // Entries past the directory's count are not looked at.
    EXPECT_FALSE(Read(TImageFormat::Tiff, Tiff(1, {{256, 3, 1, 300}, {257, 3, 1, 200}})).Valid);
    // A count far beyond the file stops at the file's end.
    EXPECT_FALSE(Read(TImageFormat::Tiff, Tiff(65535, {{256, 3, 1, 300}})).Valid);
    // With both width and height present the walk still succeeds, because it stops at the data's
    // end instead of failing there.
    EXPECT_TRUE(Read(TImageFormat::Tiff, Tiff(65535, {{256, 3, 1, 300}, {257, 3, 1, 2}})).Valid);
    // The walk stops after three of the three tags, so a later duplicate does not count.
    r = Read(TImageFormat::Tiff, Tiff(4, {{256, 3, 1, 1}, {257, 3, 1, 2}, {258, 3, 1, 8}, {256, 3, 1, 9}}));
    EXPECT_EQ(r.Width, 1);
}

TEST(ImageInformation, StoresBothSizesEvenWhenZeroAndNothingWhenInvalid)
{
    // A default TImageResult is invalid, and storing it adds no info list.
    TImageResult r;
    auto object = test::NewFile();
    StoreImageResult(r, *object);
    EXPECT_FALSE(object->HasInfoList());
    r.Valid = true;
    StoreImageResult(r, *object);
    // A valid result stores both codes even when the sizes are zero.
    EXPECT_EQ(test::InfoMap(*object), (std::map<std::string, std::string>{{"023", "0"}, {"024", "0"}}));
}

} // namespace
} // namespace dexorin
