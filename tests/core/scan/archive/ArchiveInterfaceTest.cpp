// The archive dispatcher: which reader lists a file, the counters, and what listing does to the
// file object. Archives are made here by zip, gcab and tar; RAR comes from a committed fixture.

#include "core/scan/archive/ArchiveInterface.h"

#include "core/util/Dates.h"
#include "tests/core/scan/archive/ArchiveTestSupport.h"

#include <cstdlib>
#include <ctime>
#include <fcntl.h>
#include <filesystem>
#include <gtest/gtest.h>
#include <unistd.h>

namespace dexorin {
namespace {

using test::ScratchDir;

using test::NoPlugins;

// Builds the path of a committed fixture by joining the DEXORIN_TEST_DATA_DIR macro with the
// archive subfolder and the given name.
std::string Fixture(const char* name)
{
    return std::string(DEXORIN_TEST_DATA_DIR) + "/archive/" + name;
}

// A file object run through Browse, freed at the end.
struct Browsed {
    // The root object handed to Browse. The destructor frees it together with every child the
    // listing attached, so a failed expectation leaks nothing.
    PFileObject file = nullptr;
    // What this one Browse call reported. It is kept apart from the dispatcher's running totals.
    TArchiveCounters counters;
    explicit Browsed(PFileObject f) : file(f) {}
    ~Browsed() { FreeObjectTree(file); }
    // The listing in the compact form the expectations spell out. For example, "a.txt:3
    // sub/{b.txt:5}" is a 3-byte a.txt and a folder sub holding a 5-byte b.txt.
    [[nodiscard]] std::string Tree() const { return test::TreeText(*file); }
    // Looks up an entry by a slash-separated path inside the listing.
    [[nodiscard]] const TFileObject* Find(std::string_view path) const { return test::Find(*file, path); }
};

// Names the object after the last path component, as the scanner would for a file it met. The
// dispatcher is passed in so a test can reuse one or vary its options.
std::unique_ptr<Browsed> Browse(TArchiveInterface& dispatcher, const std::string& path)
{
    auto result =
        std::make_unique<Browsed>(test::MakeFileObject(std::filesystem::path(path).filename().string()));
    // Browse fills the object in place and returns the counters for this call only.
    result->counters = dispatcher.Browse(path, *result->file);
    return result;
}

class Dispatch : public ::testing::Test {
protected:
    // Runs once before any test of the suite, so the zone is fixed before any listing converts an
    // entry's date.
    static void SetUpTestSuite()
    {
        // Archive formats with DOS times are read in local time: make it UTC, as CI runs.
        setenv("TZ", "UTC", 1);
        // tzset makes the C library read TZ again after setenv changed it.
        tzset();
    }

    // Files a.txt (3 bytes), sub/b.txt (5 bytes) under src/, dated 2001-09-09 01:46:40 UTC.
    void SetUp() override
    {
        // The date 1000000000 Unix seconds is the one the tests later compare with
        // UnixTimeToDate(1000000000).
        m_dir.Write("src/a.txt", "aaa", 1000000000);
        m_dir.Write("src/sub/b.txt", "bbbbb", 1000000000);
    }

    std::string Zip(const std::string& name)
    {
        EXPECT_TRUE(test::Run({"zip", "-q", "-r", m_dir.Path(name), "a.txt", "sub"}, m_dir.Path("src")));
        return m_dir.Path(name);
    }

    ScratchDir m_dir;
};

TEST_F(Dispatch, ZipThroughLibarchive)
{
    REQUIRE_TOOL("zip");
    TArchiveInterface dispatcher(NoPlugins(), {});
    const auto b = Browse(dispatcher, Zip("pack.zip"));
    EXPECT_EQ(b->file->Kind, okArchive);
    EXPECT_EQ(b->file->Size, 1234); // the archive keeps its own size
    EXPECT_EQ(b->Tree(), "a.txt:3 sub/{b.txt:5}");
    const TFileObject* a = b->Find("a.txt");
    // The date can match exactly: the zone is UTC, and 1000000000 is even, so it fits DOS time's
    // two-second steps.
    EXPECT_DOUBLE_EQ(a->Date, UnixTimeToDate(1000000000));
    EXPECT_EQ(a->Attributes, faArchive);
    EXPECT_TRUE(a->InArchive);
    // Top-level entries point back to the archive object as their parent.
    EXPECT_EQ(a->Parent, b->file);
    EXPECT_EQ(b->counters.Zip, 1);
    // A listing raises only the counter of its own format.
    EXPECT_EQ(b->counters.Rar + b->counters.Tar + b->counters.Cab + b->counters.Ace, 0);
}

TEST_F(Dispatch, CabinetThroughLibarchive)
{
    REQUIRE_TOOL("gcab");
    ASSERT_TRUE(test::Run({"gcab", "-c", m_dir.Path("set.cab"), "a.txt", "sub/b.txt"}, m_dir.Path("src")));
    TArchiveInterface dispatcher(NoPlugins(), {});
    const auto b = Browse(dispatcher, m_dir.Path("set.cab"));
    EXPECT_EQ(b->Tree(), "a.txt:3 sub/{b.txt:5}");
    // The entry's own date, not the time of the scan.
    EXPECT_NEAR(b->Find("a.txt")->Date, UnixTimeToDate(1000000000), 2.0 / 86400);
    EXPECT_EQ(b->counters.Cab, 1);
}

TEST_F(Dispatch, RarThroughLibarchive)
{
    TArchiveInterface dispatcher(NoPlugins(), {});
    // The RAR comes from a committed fixture, so no external tool is required.
    const auto b = Browse(dispatcher, Fixture("sample.rar"));
    EXPECT_EQ(b->Tree(), "Docs/{readme.txt:9} top.bin:300");
    const TFileObject* readme = b->Find("Docs/readme.txt");
    ASSERT_NE(readme, nullptr);
    EXPECT_DOUBLE_EQ(readme->Date, EncodeDate({2010, 6, 15, 12, 30, 0, 0}));
    EXPECT_EQ(b->counters.Rar, 1);
}

TEST_F(Dispatch, TarByOurOwnReader)
{
    REQUIRE_TOOL("tar");
    // The mixed-case extension checks that the name matches TAR regardless of case. Archiving "."
    // stores names like ./sub/b.txt, yet the Find below expects sub/b.txt with no "." level.
    ASSERT_TRUE(test::Run({"tar", "-cf", m_dir.Path("Back.TaR"), "-C", "src", "."}, m_dir.Root()));
    TArchiveInterface dispatcher(NoPlugins(), {});
    const auto b = Browse(dispatcher, m_dir.Path("Back.TaR"));
    EXPECT_EQ(b->file->Kind, okArchive);
    EXPECT_EQ(b->counters.Tar, 1);
    EXPECT_NE(b->Find("sub/b.txt"), nullptr) << b->Tree();
}

// The scanner names an archive by its folder's open descriptor; both our reader and libarchive
// must read it from there, even once the folder's path names something else.
TEST_F(Dispatch, ListsThroughTheFolderDescriptor)
{
    REQUIRE_TOOL("tar");
    namespace fs = std::filesystem;
    fs::create_directory(m_dir.Path("in"));
    ASSERT_TRUE(test::Run({"tar", "-cf", m_dir.Path("in/back.tar"), "-C", "src", "."}, m_dir.Root()));
    fs::copy_file(Fixture("sample.rar"), m_dir.Path("in/sample.rar"));
    // The descriptor refers to the folder itself, not its path, so it still reaches the folder
    // after the rename below.
    const int dirFd = ::open(m_dir.Path("in").c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    ASSERT_GE(dirFd, 0);
    // After this the old path names nothing, so a reader that opened by oldPath instead of the
    // descriptor would fail.
    fs::rename(m_dir.Path("in"), m_dir.Path("moved"));
    TArchiveInterface dispatcher(NoPlugins(), {});
    for (const char* name : {"back.tar", "sample.rar"}) {
        SCOPED_TRACE(name);
        const std::string oldPath = m_dir.Path(std::string("in/") + name);
        Browsed viaFolder(test::MakeFileObject(name));
        // TFileAt carries the folder descriptor, the name relative to it, and the now stale full
        // path.
        viaFolder.counters = dispatcher.Browse(TFileAt(dirFd, name, oldPath), *viaFolder.file);
        const auto viaNewPath = Browse(dispatcher, m_dir.Path(std::string("moved/") + name));
        EXPECT_EQ(viaFolder.file->Kind, okArchive);
        // Listing by descriptor must give the same tree as listing the archive at its new path.
        EXPECT_EQ(viaFolder.Tree(), viaNewPath->Tree());
        EXPECT_EQ(viaFolder.counters.Tar + viaFolder.counters.Rar, 1);
    }
    ::close(dirFd);
}

TEST_F(Dispatch, OptionsAndExtensionsChooseTheReader)
{
    REQUIRE_TOOL("zip");
    // The same zip bytes are copied under other names, so only the name and the options decide
    // which reader runs, not the content.
    const std::string zip = Zip("pack.zip");
    std::filesystem::copy_file(zip, m_dir.Path("setup.exe"));
    std::filesystem::copy_file(zip, m_dir.Path("pack.dat"));
    struct Case {
        const char* what;
        std::string path;
        bool zipOn, sfxOn, browseInside;
        bool listed;
    };
    // For example, in the fourth case Zip is on but IncludeSfx is off, so setup.exe must stay
    // okFile with a Zip count of 0.
    const Case cases[] = {
        {"Zip set", zip, true, false, true, true},
        {"Zip clear", zip, false, false, true, false},
        {"self-extracting with IncludeSfx", m_dir.Path("setup.exe"), true, true, true, true},
        {"self-extracting without IncludeSfx", m_dir.Path("setup.exe"), true, false, true, false},
        {"unknown extension", m_dir.Path("pack.dat"), true, true, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TScanOptions options = NoPlugins();
        options.Zip = c.zipOn;
        options.IncludeSfx = c.sfxOn;
        // A fresh dispatcher for each case, since the options are given at construction.
        TArchiveInterface dispatcher(options, {});
        const auto b = Browse(dispatcher, c.path);
        EXPECT_EQ(b->file->Kind, c.listed ? okArchive : okFile);
        EXPECT_EQ(b->counters.Zip, c.listed ? 1 : 0);
    }
}

TEST_F(Dispatch, FilesThatAreNotTheirFormatStayFilesAndAreNotCounted)
{
    TArchiveInterface dispatcher(NoPlugins(), {});
    for (const char* name : {"fake.rar", "fake.cab", "fake.zip", "fake.tar", "fake.ace"}) {
        SCOPED_TRACE(name);
        // 4096 bytes of 'Z' fit no format, so the reader picked by each extension must reject the
        // content.
        const auto b = Browse(dispatcher, m_dir.Write(name, std::string(4096, 'Z')));
        EXPECT_EQ(b->file->Kind, okFile);
        // Children stays null rather than becoming an empty list.
        EXPECT_FALSE(b->file->Children);
        const TArchiveCounters& c = b->counters;
        EXPECT_EQ(c.Zip + c.Rar + c.Tar + c.Cab + c.Ace, 0);
    }
}

TEST_F(Dispatch, EmptyArchiveIsCountedButStaysAFile)
{
    REQUIRE_TOOL("tar");
    // --files-from /dev/null gives a TAR with no members. The relative name resolves inside the
    // scratch root, which is the working directory.
    ASSERT_TRUE(test::Run({"tar", "-cf", "empty.tar", "--files-from", "/dev/null"}, m_dir.Root()));
    TArchiveInterface dispatcher(NoPlugins(), {});
    const auto b = Browse(dispatcher, m_dir.Path("empty.tar"));
    EXPECT_EQ(b->file->Kind, okFile);
    EXPECT_FALSE(b->file->Children);
    // It is counted because it was read as TAR, yet with no entries it stays a plain file with no
    // Children.
    EXPECT_EQ(b->counters.Tar, 1);
}

TEST_F(Dispatch, ListingReplacesChildrenTheFileHad)
{
    TArchiveInterface dispatcher(NoPlugins(), {});
    PFileObject file = test::MakeFileObject("sample.rar");
    file->Children = std::make_unique<TObjectList>();
    // A stale child is added before listing. The tree checked below holds only the fixture's
    // entries, so the old list is replaced, not appended to.
    AppendChild(file, NewObject("stale", okFile, false));
    dispatcher.Browse(Fixture("sample.rar"), *file);
    EXPECT_EQ(test::TreeText(*file), "Docs/{readme.txt:9} top.bin:300");
    // Freed by hand, since no Browsed wrapper owns this object.
    FreeObjectTree(file);
}

TEST_F(Dispatch, HookCallsBrowse)
{
    TArchiveInterface dispatcher(NoPlugins(), {});
    const TArchiveHook hook = dispatcher.Hook();
    PFileObject file = test::MakeFileObject("sample.rar");
    // The hook is called with a path and the object, like Browse. Its result carries the same
    // counters, and it marks the object as an archive.
    EXPECT_EQ(hook(Fixture("sample.rar"), *file).Rar, 1);
    EXPECT_EQ(file->Kind, okArchive);
    FreeObjectTree(file);
}

} // namespace
} // namespace dexorin
