/*
 * Tests the JPEG header reader and the EXIF parser. The first tests hand whole fixture files to
 * ReadJpegHeader through a memory source. They check the frame size and the EXIF texts in both
 * byte orders, an extra APP1 segment placed before the EXIF one, and every cut-off prefix.
 * ExifBuilder writes TIFF structures byte by byte in either byte order, so that ParseExif and
 * UserCommentText can be given hand-made directories. Some of those directories carry false
 * counts, offsets and pointers.
 */
#include "core/scan/info/JpegExif.h"

#include "tests/core/scan/info/InfoTestSupport.h"

#include <gtest/gtest.h>

namespace dexorin {
namespace {

using test::FixtureBytes;

// Wraps the bytes in a memory source, so that each test reads a JPEG straight from a vector.
TImageResult ReadJpeg(const std::vector<std::uint8_t>& bytes)
{
    TMemorySource source(bytes);
    return ReadJpegHeader(source);
}

TEST(JpegExif, BigEndianExifFromExiftool)
{
    const auto r = ReadJpeg(FixtureBytes("exif-big.jpg"));
    ASSERT_TRUE(r.Valid);
    EXPECT_EQ(r.Width, 8);
    EXPECT_EQ(r.Height, 6);
    EXPECT_EQ(r.Exif.Description, "A red square"); // trailing blanks dropped
    EXPECT_EQ(r.Exif.Make, "Hollowmere");
    EXPECT_EQ(r.Exif.Model, "HX-1");
    EXPECT_EQ(r.Exif.DateTime, "2026:12:14 06:30:00");
    EXPECT_EQ(r.Exif.UserComment, "An ASCII comment"); // not "ASCII"
    EXPECT_EQ(r.Exif.Software, "exiftool");
    EXPECT_EQ(r.Exif.Artist, "Fixture Maker");
}

// The same kind of fixture, written in little-endian byte order, whose user comment is stored as
// UTF-16 and must come back as UTF-8.
TEST(JpegExif, LittleEndianExifWithUnicodeComment)
{
    const auto r = ReadJpeg(FixtureBytes("exif-little.jpg"));
    ASSERT_TRUE(r.Valid);
    EXPECT_EQ(r.Exif.Make, "Little");
    // The literal is split because a hex escape takes in every hex digit after it: written
    // together, "\x9Fe" would be read as one escape and the letter would be lost.
    EXPECT_EQ(r.Exif.UserComment, "Gr\xC3\xBC\xC3\x9F"
                                  "e aus K\xC3\xB6ln");
    EXPECT_EQ(r.Width, 8);
}

TEST(JpegExif, SizeFromTheFrameHeaderWhenExifHasNone)
{
    // Neither a JPEG without EXIF nor one whose EXIF lacks pixel dimensions loses its size.
    for (const char* name : {"plain.jpg", "exif-no-size.jpg"}) {
        const auto r = ReadJpeg(FixtureBytes(name));
        ASSERT_TRUE(r.Valid) << name;
        EXPECT_EQ(r.Width, 8) << name;
        EXPECT_EQ(r.Height, 6) << name;
    }
    // The fixture without a size still has its EXIF texts read, while the plain JPEG has none at
    // all.
    EXPECT_EQ(ReadJpeg(FixtureBytes("exif-no-size.jpg")).Exif.Make, "NoSize");
    EXPECT_EQ(ReadJpeg(FixtureBytes("plain.jpg")).Exif.Make, "");
}

TEST(JpegExif, ExifFoundBehindAnotherApplicationOneSegment)
{
    // An XMP packet in the first APP1 segment must not be taken for the EXIF block.
    auto bytes = FixtureBytes("exif-big.jpg");
    const std::string xmp = "http://ns.adobe.com/xap/1.0/\0<x:xmpmeta/>";
    // Builds the APP1 marker FF E1 and a two-byte big-endian length. The length counts its own two
    // bytes but not the marker, and only the low byte is set, so the payload must stay under 254
    // bytes.
    std::vector<std::uint8_t> segment = {0xFF, 0xE1, 0, static_cast<std::uint8_t>(xmp.size() + 2)};
    segment.insert(segment.end(), xmp.begin(), xmp.end());
    // Offset 2 is just after the start-of-image marker, so this segment comes before the fixture's
    // own EXIF segment.
    bytes.insert(bytes.begin() + 2, segment.begin(), segment.end());
    const auto r = ReadJpeg(bytes);
    EXPECT_EQ(r.Exif.Make, "Hollowmere");
}

TEST(JpegExif, EveryTruncationIsSafe)
{
    const auto whole = FixtureBytes("exif-big.jpg");
    for (std::size_t size = 0; size < whole.size(); ++size) {
        // Each prefix of the file, from empty up to one byte short of whole; the cast is needed
        // for iterator arithmetic with a signed difference.
        const auto r = ReadJpeg({whole.begin(), whole.begin() + static_cast<long>(size)});
        // A cut inside the EXIF segment loses it entirely rather than giving half-read texts.
        if (r.Valid) {
            EXPECT_EQ(r.Exif.Make, "Hollowmere") << size;
        }
    }
}

// A TIFF structure: header, the first directory at 8, the EXIF directory after it, then data.
struct Entry {
    // Type follows the TIFF type codes used below: 2 for ASCII text, 3 for 16-bit and 4 for 32-bit
    // numbers.
    std::uint16_t Tag, Type;
    std::vector<std::uint8_t> Value; // count = its size for texts; numbers give Count explicitly
    // When 0, the count written is the size of Value. When set, Value is written inline into the
    // 4-byte field whatever its size, so a test can give a count that does not match any data.
    std::uint32_t Count = 0;
};

// Lays out the 8-byte TIFF header, the first directory at offset 8, the EXIF directory directly
// after it, and then a data area holding every value longer than four bytes.
class ExifBuilder {
public:
    explicit ExifBuilder(bool big) : m_big(big) {}
    std::vector<std::uint8_t> Build(std::vector<Entry> first, const std::vector<Entry>& exif,
                                    std::uint16_t firstCount = 0xFFFF)
    {
        // Each directory is a 2-byte count, 12 bytes per entry and a 4-byte next-directory offset.
        // One extra entry is reserved for the EXIF pointer. For example, 2 entries plus the
        // pointer give 2 + 36 + 4 = 42 bytes, so the EXIF directory starts at 50.
        const std::size_t firstSize = 2 + 12 * (first.size() + (exif.empty() ? 0 : 1)) + 4;
        const std::size_t exifAt = 8 + firstSize;
        const std::size_t exifSize = exif.empty() ? 0 : 2 + 12 * exif.size() + 4;
        // The data area begins after both directories. With the EXIF directory at 50 and 2 EXIF
        // entries (2 + 24 + 4 = 30 bytes), out-of-line values start at 80.
        m_data = exifAt + exifSize;
        // Tag 34665 is the EXIF directory pointer. It is a single LONG, appended after the
        // caller's entries, and its target is the offset worked out above.
        if (!exif.empty()) first.push_back({34665, 4, Number32(static_cast<std::uint32_t>(exifAt)), 1});
        m_out = {m_big ? std::uint8_t('M') : std::uint8_t('I'),
                 m_big ? std::uint8_t('M') : std::uint8_t('I')};
        Put16(42);
        Put32(8);
        // The 0xFFFF default writes the true entry count; any other value is written as given, so
        // a test can state a false count.
        Directory(first, firstCount == 0xFFFF ? static_cast<std::uint16_t>(first.size()) : firstCount);
        if (!exif.empty()) Directory(exif, static_cast<std::uint16_t>(exif.size()));
        // The data area goes last, which matches the offsets handed out from m_data in Directory.
        m_out.insert(m_out.end(), m_tail.begin(), m_tail.end());
        return m_out;
    }
    // Gives four bytes with the value in the first two, in file byte order, and zero padding. It
    // can therefore fill an entry's value field directly, where TIFF puts short values at the
    // start.
    std::vector<std::uint8_t> Number16(std::uint16_t v) const
    {
        return m_big ? std::vector<std::uint8_t>{std::uint8_t(v >> 8), std::uint8_t(v), 0, 0}
                     : std::vector<std::uint8_t>{std::uint8_t(v), std::uint8_t(v >> 8), 0, 0};
    }
    std::vector<std::uint8_t> Number32(std::uint32_t v) const
    {
        std::vector<std::uint8_t> b(4);
        // The i-th byte from the low end goes to position i for little-endian or 3 - i for
        // big-endian; 70000 (0x00011170) gives 00 01 11 70 in big-endian.
        for (int i = 0; i < 4; ++i)
            b[m_big ? 3 - i : i] = static_cast<std::uint8_t>(v >> (8 * i));
        return b;
    }

private:
    void Put16(std::uint16_t v)
    {
        const auto b = Number16(v);
        // Only the two significant bytes of the padded four are written.
        m_out.insert(m_out.end(), b.begin(), b.begin() + 2);
    }
    void Put32(std::uint32_t v)
    {
        const auto b = Number32(v);
        m_out.insert(m_out.end(), b.begin(), b.end());
    }
    void Directory(const std::vector<Entry>& entries, std::uint16_t count)
    {
        Put16(count);
        for (const Entry& e : entries) {
            Put16(e.Tag);
            Put16(e.Type);
            const std::uint32_t count32 = e.Count ? e.Count : static_cast<std::uint32_t>(e.Value.size());
            Put32(count32);
            // Inline values are zero-padded to the 4-byte field. Longer texts get an offset to
            // where their bytes will land once m_tail is appended after the directories.
            if (e.Count || e.Value.size() <= 4) {
                auto v = e.Value;
                v.resize(4, 0);
                m_out.insert(m_out.end(), v.begin(), v.end());
            } else {
                Put32(static_cast<std::uint32_t>(m_data + m_tail.size()));
                m_tail.insert(m_tail.end(), e.Value.begin(), e.Value.end());
            }
        }
        // A next-directory offset of 0 ends the chain of directories.
        Put32(0);
    }
    bool m_big;
    std::size_t m_data = 0;
    std::vector<std::uint8_t> m_out, m_tail;
};

std::vector<std::uint8_t> Text(const std::string& s)
{
    return {s.begin(), s.end()};
}

TEST(JpegExif, TextsSmallOnesInsideTheValueField)
{
    for (bool big : {false, true}) {
        ExifBuilder b(big);
        // The Make text fits inside the entry's value field, while the longer Model text goes to
        // the data area after the directories.
        const auto tiff = b.Build({{271, 2, Text("ab\0")}, {272, 2, Text("Model\tX\r\n \0junk")}},
                                  {{40962, 3, b.Number16(640), 1}, {40963, 4, b.Number32(70000), 1}});
        const auto data = ParseExif(tiff);
        EXPECT_EQ(data.Texts.Make, "ab") << big;
        EXPECT_EQ(data.Texts.Model, "Model\tX") << big; // up to the zero byte, trailing controls dropped
        EXPECT_EQ(data.Width, 640) << big;
        // Only the low 16 bits of the stored 70000 are expected: 70000 - 65536 = 4464.
        EXPECT_EQ(data.Height, 70000 - 65536) << big;
    }
}

TEST(JpegExif, UserCommentPrefixes)
{
    // The length is given explicitly so that the terminating zero byte stays part of the 8-byte
    // prefix.
    const std::string u = std::string("UNICODE\0", 8);
    // Each case is the raw comment bytes, the byte order of the TIFF structure, and the text
    // expected. In the UNICODE cases the byte order of the structure decides, unless a byte-order
    // mark comes first. A JIS comment, and a value shorter than the 8-byte prefix, both give
    // nothing.
    const std::vector<std::tuple<std::string, bool, std::string>> cases = {
        {std::string("ASCII\0\0\0Hello  ", 16), false, "Hello"},
        {std::string(8, '\0') + "Undefined code", false, "Undefined code"},
        {u + std::string("H\0i\0", 4), false, "Hi"},
        {u + std::string("\0H\0i", 4), true, "Hi"},
        {u + std::string("\xFF\xFEH\0i\0", 6), true, "Hi"}, // a byte-order mark wins
        {std::string("JIS\0\0\0\0\0\x30\x21", 10), false, ""},
        {std::string("ASCII", 5), false, ""},
    };
    for (const auto& [value, big, text] : cases) {
        const std::vector<std::uint8_t> bytes(value.begin(), value.end());
        EXPECT_EQ(UserCommentText(bytes, big), text) << value;
    }
}

TEST(JpegExif, HostileDirectories)
{
    // One little-endian builder is reused for every structure in this test.
    ExifBuilder b(false);
    // A count of 0 is read as 100 entries: the walk stops at the end of the data.
    auto tiff = b.Build({{271, 2, Text("Make\0")}}, {}, 0);
    EXPECT_EQ(ParseExif(tiff).Texts.Make, "Make");
    // An entry with tag 0 ends the directory.
    tiff = b.Build({{305, 2, Text("one\0")}, {0, 2, Text("x\0")}, {271, 2, Text("late\0")}}, {});
    EXPECT_EQ(ParseExif(tiff).Texts.Software, "one");
    EXPECT_EQ(ParseExif(tiff).Texts.Make, "");
    // A text whose offset or count points outside the structure gives nothing.
    tiff = b.Build({{271, 2, Text("Outside\0")}, {272, 2, {}, 0xFFFFFFFF}}, {});
    // Cutting off the last three bytes leaves the out-of-line Make text running past the end of
    // the data, and the Model entry already claims 0xFFFFFFFF bytes.
    tiff.erase(tiff.end() - 3, tiff.end());
    EXPECT_EQ(ParseExif(tiff).Texts.Make, "");
    EXPECT_EQ(ParseExif(tiff).Texts.Model, "");
    // An EXIF pointer to the header itself, or beyond the data, reads nothing more.
    for (std::uint32_t target : {0u, 4u, 0xFFFFFFF0u}) {
        tiff = b.Build({{34665, 4, b.Number32(target), 1}}, {});
        EXPECT_EQ(ParseExif(tiff).Width, 0) << target;
    }
    // An empty input gives an empty result rather than failing.
    EXPECT_EQ(ParseExif({}).Texts.Make, "");
}

} // namespace
} // namespace dexorin
