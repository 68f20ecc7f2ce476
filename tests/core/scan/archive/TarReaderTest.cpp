// The TAR reader on archives made by GNU tar and bsdtar, and on hand-made header blocks.

#include "core/scan/archive/TarReader.h"

#include "core/util/Dates.h"
#include "tests/core/scan/archive/ArchiveTestSupport.h"

#include <cstdio>
#include <cstring>
#include <gtest/gtest.h>
#include <memory>

namespace dexorin {
namespace {

using test::ScratchDir;
using test::TreeText;

// Owns the root archive object of one listing and frees its whole tree when destroyed. isTar keeps
// the reader's verdict apart from the entries, so a test can check "is a tar with no entries"
// separately from "not a tar".
struct Listing {
    bool isTar = false;
    PFileObject root = NewObject("archive", okArchive, true);
    ~Listing() { FreeObjectTree(root); }
    [[nodiscard]] std::string Tree() const { return TreeText(*root); }
    [[nodiscard]] const TFileObject* Find(std::string_view path) const { return test::Find(*root, path); }
};

// Lists a TAR file on disk into a fresh Listing. The placer writes entries straight into the
// root's Children, and the returned pointer keeps that tree alive for the caller.
std::unique_ptr<Listing> ListFile(const std::string& path)
{
    auto listing = std::make_unique<Listing>();
    TEntryPlacer placer(*listing->root->Children, "/", 0);
    listing->isTar = ListTarFile(path, placer);
    return listing;
}

// Does the same as ListFile for bytes held in memory, which the hand-made header cases use.
std::unique_ptr<Listing> ListBytes(const std::string& bytes)
{
    auto listing = std::make_unique<Listing>();
    TEntryPlacer placer(*listing->root->Children, "/", 0);
    listing->isTar = ListTarBytes(bytes, placer);
    return listing;
}

// One ustar header block with a valid checksum. size is written as octal text unless raw256
// (GNU base-256) is asked for.
std::string Header(const std::string& name, long long size, char type = '0', long long mtime = 0,
                   bool base256 = false)
{
    std::string block(512, '\0');
    // The ustar name field holds 100 bytes, so a longer name is cut there, and a name of 100 bytes
    // or more gets no terminating NUL.
    std::memcpy(&block[0], name.data(), std::min<std::size_t>(name.size(), 100));
    std::snprintf(&block[100], 8, "%07o", 0644);
    if (base256) {
        // In base-256, the high bit of the field's first byte marks a binary size, and bytes
        // 128..135 hold it big-endian with the low byte at 135. For size 5, block[135] is 5 and
        // bytes 125..134 stay zero.
        block[124] = static_cast<char>(0x80);
        for (int i = 0; i < 8; ++i)
            block[135 - i] = static_cast<char>((size >> (8 * i)) & 0xFF);
    } else {
        // Eleven octal digits plus a NUL fill the 12-byte size field, so a size of 3 is written as
        // "00000000003".
        std::snprintf(&block[124], 12, "%011llo", size);
    }
    std::snprintf(&block[136], 12, "%011llo", mtime);
    block[156] = type;
    // The magic is split into two literals because "ustar\000" would read as a single octal escape
    // and drop the "00" version digits.
    std::memcpy(&block[257],
                "ustar\0"
                "00",
                8);
    // The checksum is summed with its own 8-byte field counted as spaces, as tar requires. It is
    // then written as six octal digits and a NUL, leaving byte 155 a space.
    std::memset(&block[148], ' ', 8);
    unsigned sum = 0;
    for (unsigned char c : block)
        sum += c;
    std::snprintf(&block[148], 8, "%06o", sum);
    return block;
}

std::string Data(std::size_t size)
{
    std::string data(size, 'x');
    // Data is padded to whole 512-byte blocks: size 3 gives 3 'x' and 509 NULs, and size 0 gives
    // an empty string.
    data.resize((size + 511) / 512 * 512, '\0');
    return data;
}

std::string EndBlocks()
{
    // Two zero blocks form the tar end-of-archive marker.
    return std::string(1024, '\0');
}

// A tree with a long name, a deep path, non-ASCII and comma names, and known dates and sizes:
//   src/
//     short.txt                       5 bytes, 2001-09-09 01:46:40
//     Smith, J/
//       café ☕.txt                   3 bytes
//     <a 120-character folder name>/
//       <a 110-character file name>   0 bytes
//     empty/
class TarTools : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A mtime of 1000000000 Unix seconds is the 2001-09-09 01:46:40 in the tree above, and
        // ExpectRealNames checks it through UnixTimeToDate.
        m_dir.Write("src/short.txt", "hello", 1000000000);
        m_dir.Write("src/Smith, J/caf\xC3\xA9 \xE2\x98\x95.txt", "abc", 1000000000);
        // The 120-byte folder and 110-byte file name both exceed the 100-byte name field, so GNU
        // and pax archives need their long-name extensions for them.
        m_dir.Write("src/" + LongFolder() + "/" + LongFile(), "", 1000000000);
        m_dir.MakeDir("src/empty");
    }

    static std::string LongFolder() { return std::string(120, 'F'); }
    static std::string LongFile() { return std::string(110, 'f'); }

    // Archives the contents of src/ as "./..." members, as "tar -C src ." does.
    std::string Archive(const std::vector<std::string>& tool, const std::string& name)
    {
        std::vector<std::string> argv = tool;
        // With "-C src ." every member starts with "./", and ExpectRealNames requires that neither
        // a "." folder nor that prefix shows up in the tree.
        argv.insert(argv.end(), {"-cf", m_dir.Path(name), "-C", m_dir.Path("src"), "."});
        EXPECT_TRUE(test::Run(argv, m_dir.Root())) << argv[0] << " failed";
        return m_dir.Path(name);
    }

    void ExpectRealNames(const Listing& l)
    {
        EXPECT_TRUE(l.isTar);
        const TFileObject* shortFile = l.Find("short.txt");
        ASSERT_NE(shortFile, nullptr) << l.Tree();
        EXPECT_EQ(shortFile->Size, 5);
        EXPECT_EQ(shortFile->Attributes, faArchive);
        EXPECT_DOUBLE_EQ(shortFile->Date, UnixTimeToDate(1000000000));
        EXPECT_NE(l.Find("Smith, J/caf\xC3\xA9 \xE2\x98\x95.txt"), nullptr) << l.Tree();
        EXPECT_NE(l.Find(LongFolder() + "/" + LongFile()), nullptr) << l.Tree();
        const TFileObject* empty = l.Find("empty");
        ASSERT_NE(empty, nullptr);
        EXPECT_EQ(empty->Kind, okFolder);
        EXPECT_EQ(empty->ChildCount(), 0u);
        // Nothing but the four top-level members: no "." folder, no extension headers.
        EXPECT_EQ(l.root->ChildCount(), 4u) << l.Tree();
        // LongLink and PaxHeader are the member names of the extension headers, which must be
        // consumed rather than listed.
        EXPECT_EQ(l.Tree().find("LongLink"), std::string::npos);
        EXPECT_EQ(l.Tree().find("PaxHeader"), std::string::npos);
    }

    ScratchDir m_dir;
};

TEST_F(TarTools, GnuFormatLongNames)
{
    REQUIRE_TOOL("tar");
    ExpectRealNames(*ListFile(Archive({"tar", "--format=gnu"}, "gnu.tar")));
}

TEST_F(TarTools, PaxFormat)
{
    REQUIRE_TOOL("tar");
    ExpectRealNames(*ListFile(Archive({"tar", "--format=pax"}, "pax.tar")));
}

TEST_F(TarTools, BsdtarDefaultFormat)
{
    REQUIRE_TOOL("bsdtar");
    ExpectRealNames(*ListFile(Archive({"bsdtar"}, "bsd.tar")));
}

TEST_F(TarTools, UstarPrefixJoinsTheName)
{
    REQUIRE_TOOL("tar");
    // ustar cannot hold the 110-byte file name, so archive only what it can: the prefix case.
    const std::string path = std::string(60, 'p') + "/" + std::string(60, 'q') + "/name.txt";
    m_dir.Write("deep/" + path, "12", 1000000000);
    ASSERT_TRUE(test::Run({"tar", "--format=ustar", "-cf", "u.tar", "-C", "deep", path}, m_dir.Root()));
    const auto l = ListFile(m_dir.Path("u.tar"));
    EXPECT_TRUE(l->isTar);
    // Tree renders folders as "name/{children}" and files as "name:size".
    EXPECT_EQ(l->Tree(), std::string(60, 'p') + "/{" + std::string(60, 'q') + "/{name.txt:2}}");
}

TEST_F(TarTools, SparseFilesListWithTheirRealSize)
{
    REQUIRE_TOOL("tar");
    const std::string sparse = m_dir.Path("sp/holes.bin");
    m_dir.Write("sp/holes.bin", "");
    // Truncating the empty file to 3 MiB leaves it all hole, so with -S the archive stores almost
    // no data. The listing must still show 3145728 bytes.
    ASSERT_EQ(truncate(sparse.c_str(), 3 * 1024 * 1024), 0);
    m_dir.Write("sp/after.txt", "after");
    for (const char* format : {"--format=gnu", "--format=pax"}) {
        SCOPED_TRACE(format);
        ASSERT_TRUE(test::Run({"tar", format, "-S", "-cf", "s.tar", "-C", "sp", "holes.bin", "after.txt"},
                              m_dir.Root()));
        const auto l = ListFile(m_dir.Path("s.tar"));
        EXPECT_EQ(l->Tree(), "holes.bin:3145728 after.txt:5");
    }
}

TEST_F(TarTools, VolumeLabelIsNoEntry)
{
    REQUIRE_TOOL("tar");
    // -V writes a volume label header first, and only short.txt may appear.
    ASSERT_TRUE(test::Run({"tar", "-V", "Backup 1", "-cf", "v.tar", "-C", "src", "short.txt"}, m_dir.Root()));
    EXPECT_EQ(ListFile(m_dir.Path("v.tar"))->Tree(), "short.txt:5");
}

TEST_F(TarTools, EmptyArchiveIsATarWithoutEntries)
{
    REQUIRE_TOOL("tar");
    // With no input files, the archive holds only end blocks, yet it must still count as a tar.
    ASSERT_TRUE(test::Run({"tar", "-cf", "empty.tar", "--files-from", "/dev/null"}, m_dir.Root()));
    const auto l = ListFile(m_dir.Path("empty.tar"));
    EXPECT_TRUE(l->isTar);
    EXPECT_EQ(l->Tree(), "");
}

TEST(TarReader, HandMadeBlocks)
{
    struct Case {
        const char* what;
        std::string bytes;
        bool isTar;
        std::string tree;
    };
    // Each case gives the bytes, the expected verdict and the expected tree. Types '2', '5' and
    // '\0' carry no data blocks, and "dir/" shows as an empty folder.
    const Case cases[] = {
        {"plain members and types without data",
         Header("a/b.txt", 3) + Data(3) + Header("lnk", 0, '2') + Header("dir/", 0, '5') +
             Header("c", 0, '\0') + EndBlocks(),
         true, "a/{b.txt:3} lnk:0 dir/{} c:0"},
        {"GNU base-256 size", Header("big", 5, '0', 0, true) + Data(5) + Header("next", 1) + Data(1), true,
         "big:5 next:1"},
        {"a bad checksum ends the listing", Header("ok", 1) + Data(1) + std::string(512, 'Z'), true, "ok:1"},
        {"not a tar at all", std::string(2048, 'Z'), false, ""},
        {"truncated data keeps the entry", Header("cut", 100000) + Data(10), true, "cut:100000"},
        {"absurd size ends the listing", Header("huge", 077777777777) + Header("lost", 1), true,
         "huge:8589934591"},
        {"a pax path applies to the next member only",
         [] {
             // The leading 22 counts the whole record: "22 " is 3 bytes, "path=real/name.txt" is
             // 18, and "\n" is 1.
             const std::string record = "22 path=real/name.txt\n";
             return Header("PaxHeaders/x", static_cast<long long>(record.size()), 'x') + record +
                    std::string(512 - record.size(), '\0') + Header("short", 1) + Data(1) +
                    Header("plain", 2) + Data(2);
         }(),
         true, "real/{name.txt:1} plain:2"},
        {"a malformed pax record is ignored",
         [] {
             // The length 99 does not match the 16-byte record, so no path is taken and "kept"
             // keeps its own name.
             const std::string record = "99 path=nowhere\n";
             return Header("PaxHeaders/x", static_cast<long long>(record.size()), 'x') + record +
                    std::string(512 - record.size(), '\0') + Header("kept", 1) + Data(1);
         }(),
         true, "kept:1"},
        {"a GNU long name without its member",
         Header("././@LongLink", 4, 'L') + std::string("long") + std::string(508, '\0'), true, ""},
        {"less than one block", std::string(100, 'a'), false, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const auto l = ListBytes(c.bytes);
        EXPECT_EQ(l->isTar, c.isTar);
        EXPECT_EQ(l->Tree(), c.tree);
    }
}

TEST(TarReader, MissingFileIsNoTar)
{
    ScratchDir dir;
    // A file that does not exist gives false rather than an empty tar.
    EXPECT_FALSE(ListFile(dir.Path("none.tar"))->isTar);
}

} // namespace
} // namespace dexorin
