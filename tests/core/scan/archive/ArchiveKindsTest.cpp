// The archive kinds listed through libarchive besides the classic ones: 7z, ISO 9660 images,
// cpio and compressed TAR, with their options, counters and the limit of compressed listings;
// links inside every kind of archive; and files that are not regular files.
// Archives are made here by bsdtar, zip and genisoimage; 7z comes from a committed fixture.

#include "core/scan/archive/ArchiveInterface.h"
#include "tests/core/scan/archive/ArchiveTestSupport.h"

#include <chrono>
#include <filesystem>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

namespace dexorin {
namespace {

using test::NoPlugins;

// Same as the wrapper of the other test file, but copying is deleted, so two copies can never free
// the same tree.
struct Browsed {
    PFileObject file = nullptr;
    TArchiveCounters counters;
    explicit Browsed(PFileObject f) : file(f) {}
    ~Browsed() { FreeObjectTree(file); }
    Browsed(const Browsed&) = delete;
    Browsed& operator=(const Browsed&) = delete;
    [[nodiscard]] std::string Tree() const { return test::TreeText(*file); }
};

std::unique_ptr<Browsed> Browse(TArchiveInterface& dispatcher, const std::string& path)
{
    auto result =
        std::make_unique<Browsed>(test::MakeFileObject(std::filesystem::path(path).filename().string()));
    result->counters = dispatcher.Browse(path, *result->file);
    return result;
}

// Sums the nine counters. Each archive that is read must add exactly one to this sum.
int Total(const TArchiveCounters& c)
{
    return c.Zip + c.Rar + c.Tar + c.Cab + c.Ace + c.SevenZip + c.Iso + c.CompressedTar + c.Cpio;
}

class ArchiveKinds : public ::testing::Test {
protected:
    // src/a.txt (3 bytes), src/sub/b.txt (5 bytes), src/ln -> "a.txt" (a link of 5 bytes).
    void SetUp() override
    {
        m_dir.Write("src/a.txt", "aaa", 1000000000);
        m_dir.Write("src/sub/b.txt", "bbbbb", 1000000000);
        ASSERT_EQ(::symlink("a.txt", m_dir.Path("src/ln").c_str()), 0);
    }

    // Runs bsdtar in src with extra arguments, making name in the scratch folder.
    std::string Bsdtar(const std::string& name, std::vector<std::string> arguments)
    {
        // -c creates and -f names the output. The output path is absolute in the scratch folder,
        // while the working directory is src.
        std::vector<std::string> argv = {"bsdtar", "-c", "-f", m_dir.Path(name)};
        argv.insert(argv.end(), arguments.begin(), arguments.end());
        // The members are always a.txt, sub and ln, added after the caller's options.
        argv.insert(argv.end(), {"a.txt", "sub", "ln"});
        // EXPECT rather than ASSERT, because this helper returns a value.
        EXPECT_TRUE(test::Run(argv, m_dir.Path("src"))) << name;
        return m_dir.Path(name);
    }

    test::ScratchDir m_dir;
};

TEST_F(ArchiveKinds, SevenZipFromTheFixture)
{
    TArchiveInterface dispatcher(NoPlugins(), {});
    const auto b = Browse(dispatcher, std::string(DEXORIN_TEST_DATA_DIR) + "/archive/sample.7z");
    EXPECT_EQ(b->file->Kind, okArchive);
    // The link holds its target "Docs/readme.txt": 15 bytes, as the archive stores them.
    EXPECT_EQ(b->Tree(), "Docs/{readme.txt:9} link:15 top.bin:300");
    EXPECT_EQ(b->counters.SevenZip, 1);
    EXPECT_EQ(Total(b->counters), 1);
    // Totals accumulates across every Browse call of one dispatcher. Here there is a single call,
    // so it is 1.
    EXPECT_EQ(dispatcher.Totals().SevenZip, 1);
}

TEST_F(ArchiveKinds, IsoImageMadeByGenisoimage)
{
    REQUIRE_TOOL("genisoimage");
    // -R adds Rock Ridge and -J adds Joliet names. The image is built from "." inside src, so its
    // root holds src's contents.
    ASSERT_TRUE(test::Run({"genisoimage", "-quiet", "-R", "-J", "-o", m_dir.Path("disc.iso"), "."},
                          m_dir.Path("src")));
    TArchiveInterface dispatcher(NoPlugins(), {});
    const auto b = Browse(dispatcher, m_dir.Path("disc.iso"));
    // Rock Ridge keeps the link, whose size is its target's length.
    EXPECT_EQ(b->Tree(), "sub/{b.txt:5} a.txt:3 ln:5");
    EXPECT_EQ(b->counters.Iso, 1);
    EXPECT_EQ(Total(b->counters), 1);
}

TEST_F(ArchiveKinds, CompressedTarAndCpioByEveryName)
{
    REQUIRE_TOOL("bsdtar");
    struct Case {
        const char* Name;
        std::vector<std::string> Arguments;
        // A pointer to member, so each case names the counter it must raise.
        std::int32_t TArchiveCounters::*Counter;
    };
    // The cases cover long and short suffixes for each compression, an upper-case name, and cpio
    // with and without gzip. Every cpio case counts as Cpio, not as compressed TAR.
    const std::vector<Case> cases = {
        {"back.tar.gz", {"--gzip"}, &TArchiveCounters::CompressedTar},
        {"BACK.TGZ", {"--gzip"}, &TArchiveCounters::CompressedTar},
        {"back.tar.bz2", {"--bzip2"}, &TArchiveCounters::CompressedTar},
        {"back.tbz2", {"--bzip2"}, &TArchiveCounters::CompressedTar},
        {"back.tar.xz", {"--xz"}, &TArchiveCounters::CompressedTar},
        {"back.txz", {"--xz"}, &TArchiveCounters::CompressedTar},
        {"back.tar.zst", {"--zstd"}, &TArchiveCounters::CompressedTar},
        {"back.tzst", {"--zstd"}, &TArchiveCounters::CompressedTar},
        {"initrd.cpio", {"--format", "newc"}, &TArchiveCounters::Cpio},
        {"packed.cpio", {"--format", "odc", "--gzip"}, &TArchiveCounters::Cpio},
    };
    // One dispatcher serves every case so its totals add up: eight compressed TAR cases and two
    // cpio cases give 8 and 2.
    TArchiveInterface dispatcher(NoPlugins(), {});
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        const auto b = Browse(dispatcher, Bsdtar(c.Name, c.Arguments));
        EXPECT_EQ(b->Tree(), "a.txt:3 sub/{b.txt:5} ln:5");
        EXPECT_EQ(b->counters.*c.Counter, 1);
        EXPECT_EQ(Total(b->counters), 1);
    }
    EXPECT_EQ(dispatcher.Totals().CompressedTar, 8);
    EXPECT_EQ(dispatcher.Totals().Cpio, 2);
}

TEST_F(ArchiveKinds, EachKindHasItsOption)
{
    REQUIRE_TOOL("bsdtar");
    struct Case {
        std::string Path;
        bool TScanOptions::*Option;
    };
    // The ISO here is made by bsdtar with --format iso9660, so this test needs only bsdtar and the
    // fixture.
    const std::vector<Case> cases = {
        {std::string(DEXORIN_TEST_DATA_DIR) + "/archive/sample.7z", &TScanOptions::SevenZip},
        {Bsdtar("disc.iso", {"--format", "iso9660"}), &TScanOptions::Iso},
        {Bsdtar("back.tar.xz", {"--xz"}), &TScanOptions::CompressedTar},
        {Bsdtar("root.cpio", {"--format", "newc"}), &TScanOptions::Cpio},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Path);
        TScanOptions off = NoPlugins();
        // Turns off only the option under test; all other options stay as NoPlugins sets them.
        off.*c.Option = false;
        TArchiveInterface withoutIt(off, {});
        const auto skipped = Browse(withoutIt, c.Path);
        EXPECT_EQ(skipped->file->Kind, okFile);
        EXPECT_EQ(Total(skipped->counters), 0);
        // The control with that option on shows the file is listable, so the okFile above comes
        // from the option alone.
        TArchiveInterface withIt(NoPlugins(), {});
        EXPECT_EQ(Browse(withIt, c.Path)->file->Kind, okArchive);
    }
}

TEST_F(ArchiveKinds, CompressedTarStopsAfterItsLimitAndKeepsWhatWasListed)
{
    REQUIRE_TOOL("bsdtar");
    // 3u << 20 is 3145728 bytes of zeros. gzip shrinks that to a few kilobytes, so a 1 MiB cut can
    // only come from data counted after decompression.
    m_dir.Write("big/first.bin", std::string(3u << 20, '\0'));
    m_dir.Write("big/second.txt", "22");
    ASSERT_TRUE(test::Run({"bsdtar", "-c", "--gzip", "-f", m_dir.Path("big.tgz"), "first.bin", "second.txt"},
                          m_dir.Path("big")));
    TScanOptions limited = NoPlugins();
    limited.CompressedTarLimitMiB = 1;
    TArchiveInterface dispatcher(limited, {});
    const auto cut = Browse(dispatcher, m_dir.Path("big.tgz"));
    // first.bin's header is listed with its full size. Passing over its 3 MiB exceeds the 1 MiB
    // limit before second.txt's header is reached.
    EXPECT_EQ(cut->Tree(), "first.bin:3145728");
    // A cut listing is still counted once.
    EXPECT_EQ(cut->counters.CompressedTar, 1);
    TArchiveInterface unlimited(NoPlugins(), {});
    EXPECT_EQ(Browse(unlimited, m_dir.Path("big.tgz"))->Tree(), "first.bin:3145728 second.txt:2");
}

TEST_F(ArchiveKinds, LinksKeepTheLengthOfTheirTargetInEveryReader)
{
    REQUIRE_TOOL("bsdtar");
    REQUIRE_TOOL("zip");
    REQUIRE_TOOL("tar");
    ASSERT_TRUE(
        test::Run({"zip", "-q", "-y", "-r", m_dir.Path("links.zip"), "a.txt", "ln"}, m_dir.Path("src")));
    // A target longer than the 100 bytes of a TAR header's link field.
    const std::string longTarget = std::string(150, 't') + ".txt";
    // The target is 150 + 4 = 154 bytes. It does not need to exist for the link to be made.
    ASSERT_EQ(::symlink(longTarget.c_str(), m_dir.Path("src/far").c_str()), 0);
    // GNU and pax TAR store a link name past 100 bytes outside the basic header. Either way the
    // reader must report 154.
    ASSERT_TRUE(
        test::Run({"tar", "--format=gnu", "-cf", m_dir.Path("gnu.tar"), "ln", "far"}, m_dir.Path("src")));
    ASSERT_TRUE(
        test::Run({"tar", "--format=pax", "-cf", m_dir.Path("pax.tar"), "ln", "far"}, m_dir.Path("src")));
    // The zip holds only a.txt and ln, hence no sub folder in its tree.
    const std::vector<std::pair<std::string, std::string>> cases = {
        {m_dir.Path("links.zip"), "a.txt:3 ln:5"},
        {Bsdtar("links.cpio", {"--format", "newc"}), "a.txt:3 sub/{b.txt:5} ln:5"},
        {Bsdtar("links.tar.gz", {"--gzip"}), "a.txt:3 sub/{b.txt:5} ln:5"},
        {m_dir.Path("gnu.tar"), "ln:5 far:154"},
        {m_dir.Path("pax.tar"), "ln:5 far:154"},
    };
    TArchiveInterface dispatcher(NoPlugins(), {});
    for (const auto& [path, tree] : cases) {
        SCOPED_TRACE(path);
        EXPECT_EQ(Browse(dispatcher, path)->Tree(), tree);
    }
}

TEST_F(ArchiveKinds, WhatIsNotARegularFileIsNeverOpened)
{
    // A FIFO opened for reading waits for a writer: any reader or plug-in that opened one would
    // hang here. The test plug-in folder holds plug-ins that accept every file.
    TScanOptions options;
    // Default options rather than NoPlugins, plus the test plug-in folder, so plug-ins take part
    // as well as the built-in readers.
    TArchiveInterface dispatcher(options, {test::TestPluginDir("wcx")});
    const auto start = std::chrono::steady_clock::now();
    for (const char* name :
         {"x.zip", "x.tar", "x.7z", "x.iso", "x.cpio", "x.tar.gz", "x.rar", "x.cab", "x.tpk"}) {
        SCOPED_TRACE(name);
        // Each name carries an extension some reader claims, but the file is a named pipe with no
        // writer.
        ASSERT_EQ(::mkfifo(m_dir.Path(name).c_str(), 0600), 0);
        const auto b = Browse(dispatcher, m_dir.Path(name));
        EXPECT_EQ(b->file->Kind, okFile);
        EXPECT_EQ(Total(b->counters), 0);
    }
    // A folder whose name ends in .zip must also stay okFile.
    std::filesystem::create_directory(m_dir.Path("folder.zip"));
    EXPECT_EQ(Browse(dispatcher, m_dir.Path("folder.zip"))->file->Kind, okFile);
    // The whole run must finish within 30 seconds.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(30));
}

} // namespace
} // namespace dexorin
