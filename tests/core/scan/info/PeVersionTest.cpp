/*
 * Tests the PE version reader. ReadPeVersionInfo over a memory source reports whether the bytes
 * form a PE image and whether a version resource was found, and fills an array of text values.
 * StorePeVersionInfo turns those values into info codes on a file object. Fixtures cover PE32 and
 * PE32+, a translation without a matching table, a DLL without a resource, images that are not PE,
 * and every truncation. Block and Wide build version blocks by hand to test how
 * ParseVersionResource picks tables and handles bad lengths.
 */
#include "core/scan/info/PeVersion.h"

#include "tests/core/scan/info/InfoTestSupport.h"

#include <gtest/gtest.h>

namespace dexorin {
namespace {

using test::FixtureBytes;

TPeVersionInfo Read(const std::vector<std::uint8_t>& bytes)
{
    TMemorySource source(bytes);
    return ReadPeVersionInfo(source);
}

TEST(PeVersion, Pe32AndPe32PlusFromTheSameResource)
{
    for (const char* name : {"pe32-version.exe", "pe32plus-version.exe"}) {
        SCOPED_TRACE(name);
        const auto info = Read(FixtureBytes(name));
        ASSERT_TRUE(info.IsExecutable);
        ASSERT_TRUE(info.HasVersion);
        auto object = test::NewFile();
        StorePeVersionInfo(info, *object);
        EXPECT_EQ(test::InfoMap(*object),
                  (std::map<std::string, std::string>{
                      {"017", "Hollowmere Test Works"},
                      {"018", "Fixture for version strings"},
                      {"019", "1.2.3.4"},
                      {"020", "Dexorin Fixtures \xC3\xA9t\xC3\xA9"}, // UTF-16 to UTF-8
                      {"021", "1.2"},
                      {"022", "Built from version.rc"}}));
        // Names are matched without regard to case: the file says "LegalCopyright".
        EXPECT_EQ(info.Values[4], "(c) 2026");
        EXPECT_EQ(info.Values[6], "fixture.exe");
        EXPECT_EQ(info.Values[10], ""); // SpecialBuild is absent
    }
}

TEST(PeVersion, FirstTranslationWithoutTableFallsBackToTheTableThatExists)
{
    const auto info = Read(FixtureBytes("other-table.exe"));
    ASSERT_TRUE(info.HasVersion);
    EXPECT_EQ(info.Values[0], "Second Table Ltd");
    EXPECT_EQ(info.Values[2], "5.0");
    EXPECT_EQ(info.Values[7], "Other Table");
}

// An executable without a version resource stores no info list at all.
TEST(PeVersion, DllWithoutVersionResourceIsStillAnExecutable)
{
    const auto info = Read(FixtureBytes("no-version.dll"));
    EXPECT_TRUE(info.IsExecutable);
    EXPECT_FALSE(info.HasVersion);
    auto object = test::NewFile();
    StorePeVersionInfo(info, *object);
    EXPECT_FALSE(object->HasInfoList());
}

TEST(PeVersion, OnlyPeImagesAreExecutables)
{
    auto bytes = FixtureBytes("pe32-version.exe");
    EXPECT_TRUE(Read(bytes).IsExecutable);
    auto noPe = bytes;
    // The 32-bit little-endian word at 0x3C is the offset of the PE signature; turning its 'P'
    // into 'N' makes the image a non-PE one.
    noPe[Le32(bytes.data() + 0x3C)] = 'N'; // "NE": a 16-bit image, not examined
    EXPECT_FALSE(Read(noPe).IsExecutable);
    auto farPe = bytes;
    // Byte 0x3F is the most significant byte of that offset, so the offset becomes at least
    // 0x7F000000, past the end of the file.
    farPe[0x3C + 3] = 0x7F; // PE header offset beyond the file
    EXPECT_FALSE(Read(farPe).IsExecutable);
    EXPECT_FALSE(Read(FixtureBytes("small.bmp")).IsExecutable);
    // Two bytes are too short to hold the offset at 0x3C.
    EXPECT_FALSE(Read({'M', 'Z'}).IsExecutable);
}

TEST(PeVersion, EveryTruncationIsSafeAndNeverInventsValues)
{
    const auto whole = FixtureBytes("pe32plus-version.exe");
    const auto full = Read(whole);
    for (std::size_t size = 0; size < whole.size(); ++size) {
        const auto info = Read({whole.begin(), whole.begin() + static_cast<long>(size)});
        for (std::size_t i = 0; i < info.Values.size(); ++i)
            if (!info.Values[i].empty()) {
                // A truncated file may lose values, but any value it does give must equal the
                // whole file's value at the same index.
                EXPECT_EQ(info.Values[i], full.Values[i]) << size;
            }
    }
}

// Builds a version block: length, value length, type, UTF-16 key, padding, value, children.
std::vector<std::uint8_t> Block(const std::string& key, const std::vector<std::uint8_t>& value, bool text,
                                const std::vector<std::vector<std::uint8_t>>& children)
{
    // The first six bytes hold the 16-bit length, value length and type, which are filled in once
    // the block's size is known.
    std::vector<std::uint8_t> b(6, 0);
    // The key is written as UTF-16LE by adding a zero high byte to each character, so it only
    // works for ASCII keys.
    for (char c : key)
        b.insert(b.end(), {static_cast<std::uint8_t>(c), 0});
    b.insert(b.end(), {0, 0});
    // The key, the value and each child start on a 4-byte boundary, as the walk expects.
    while (b.size() % 4)
        b.push_back(0);
    b.insert(b.end(), value.begin(), value.end());
    while (b.size() % 4)
        b.push_back(0);
    for (const auto& c : children) {
        b.insert(b.end(), c.begin(), c.end());
        while (b.size() % 4)
            b.push_back(0);
    }
    // A text value's length is counted in 16-bit characters, a binary one in bytes.
    const std::size_t valueLength = text ? value.size() / 2 : value.size();
    // The total length includes padding and children. Only the low byte of the value length is
    // set, so values must stay under 256 units.
    b[0] = static_cast<std::uint8_t>(b.size());
    b[1] = static_cast<std::uint8_t>(b.size() >> 8);
    b[2] = static_cast<std::uint8_t>(valueLength);
    b[4] = text ? 1 : 0;
    return b;
}

// UTF-16LE text with a terminating zero character; "ab" gives 6 bytes.
std::vector<std::uint8_t> Wide(const std::string& text)
{
    std::vector<std::uint8_t> w;
    for (char c : text)
        w.insert(w.end(), {static_cast<std::uint8_t>(c), 0});
    w.insert(w.end(), {0, 0});
    return w;
}

TEST(PeVersion, TranslationPicksItsTableAmongSeveral)
{
    auto table = [](const char* key, const char* company) {
        return Block(key, {}, true, {Block("CompanyName", Wide(company), true, {})});
    };
    // The root carries 52 zero bytes as its binary value, the size of the fixed file-info
    // structure.
    const auto resource = Block(
        "VS_VERSION_INFO", std::vector<std::uint8_t>(52, 0), false,
        {Block("StringFileInfo", {}, true, {table("040904b0", "English"), table("040704E4", "Deutsch")}),
         Block("VarFileInfo", {}, true, {Block("Translation", {0x07, 0x04, 0xE4, 0x04}, false, {})})});
    std::array<std::string, 12> values;
    ASSERT_TRUE(ParseVersionResource(resource, values));
    EXPECT_EQ(values[0], "Deutsch"); // "040704e4" matches "040704E4" without regard to case
}

TEST(PeVersion, DegenerateBlocksEndTheWalk)
{
    std::array<std::string, 12> values;
    // A child of length 0 would never advance; a length past the end is cut to the parent.
    auto resource = Block("VS_VERSION_INFO", {}, false, {Block("StringFileInfo", {}, true, {})});
    // The 8 zero bytes appended after the children form a child whose length field is 0. The outer
    // length is rewritten to cover them (its low byte is enough here).
    resource.insert(resource.end(), 8, 0);
    resource[0] = static_cast<std::uint8_t>(resource.size());
    EXPECT_FALSE(ParseVersionResource(resource, values));
    auto longer = Block("VS_VERSION_INFO", {}, false, {});
    longer[0] = 0xFF;
    longer[1] = 0xFF;
    EXPECT_FALSE(ParseVersionResource(longer, values));
    EXPECT_FALSE(ParseVersionResource({}, values));
}

} // namespace
} // namespace dexorin
