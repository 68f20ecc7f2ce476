// The library list and the indexes it keeps: missing and replaced catalog files, damaged
// indexes and two programs changing the list at once.
#include "core/library/Library.h"

#include "core/catalog/Catalog.h"
#include "tests/core/search/CatalogFixture.h"
#include "tests/support/TempTree.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <thread>

namespace dexorin {
namespace {

using test::TreeBuilder;

// Points the data and cache folders at a temporary tree for the test's lifetime.
class LibraryTest : public ::testing::Test {
protected:
    // Records each variable's previous value, or its absence, so TearDown can restore it exactly.
    void SetUp() override
    {
        for (const char* name : {"XDG_DATA_HOME", "XDG_CACHE_HOME"}) {
            const char* old = std::getenv(name);
            m_saved.emplace_back(name, old ? std::optional<std::string>(old) : std::nullopt);
        }
        // The data and cache folders become the homes set below, and catalogs is where SaveCatalog
        // writes.
        m_tree.Dir("data").Dir("cache").Dir("catalogs");
        ::setenv("XDG_DATA_HOME", m_tree.Path("data").c_str(), 1);
        ::setenv("XDG_CACHE_HOME", m_tree.Path("cache").c_str(), 1);
    }
    // Sets back the values that existed before the test and unsets the ones that did not, so later
    // tests see the original environment.
    void TearDown() override
    {
        for (const auto& [name, value] : m_saved)
            value ? ::setenv(name.c_str(), value->c_str(), 1) : ::unsetenv(name.c_str());
    }

    // Saves a catalog whose root is captioned caption, holding the given file names.
    std::string SaveCatalog(const std::string& name, const std::string& caption,
                            const std::vector<std::string>& files)
    {
        // Every file is 100 bytes inside a single Music folder. So two files give TotalSize 200,
        // and Objects counts the folder and the files: 3.
        TreeBuilder b(caption);
        PFileObject folder = TreeBuilder::Add(b.Root(), "Music", okFolder);
        for (const std::string& f : files)
            TreeBuilder::File(folder, f, 100);
        TCatalog catalog;
        catalog.New();
        const std::string path = m_tree.Path("catalogs/" + name);
        // A save failure is recorded, but the path is still returned, so the test goes on and
        // fails at its own checks.
        EXPECT_TRUE(catalog.SaveToFile(path, *b.Root(), 2).ok());
        return path;
    }

    // Searches only through an index that OpenCurrentIndex accepts. Otherwise it returns a
    // one-item marker list, so tests compare a single vector for both outcomes.
    static std::vector<std::string> Find(const std::string& catalog, const std::string& mask)
    {
        TCatalogIndex index;
        if (!OpenCurrentIndex(catalog, index)) return {"(no current index)"};
        std::vector<std::string> found;
        const TIndexQuery q{{{mask}, false, true, kFindFiles}, {}, "%Y-%m-%d"};
        (void)index.Search(q, [&](std::uint32_t id) {
            // Each hit is written as its container path, a backslash and its caption, for example
            // "Disk A\Music\one.mp3".
            found.push_back(index.ContainerPath(id) + "\\" + std::string(index.Caption(id)));
            return true;
        });
        return found;
    }

    // Reads the library list as stored and fails the test if reading fails.
    static std::vector<TLibraryEntry> Entries()
    {
        std::vector<TLibraryEntry> entries;
        EXPECT_TRUE(ReadLibrary(entries).ok());
        return entries;
    }

    test::TempTree m_tree;

private:
    // Each pair holds a variable name and its previous value, or nullopt if it was unset.
    std::vector<std::pair<std::string, std::optional<std::string>>> m_saved;
};

TEST_F(LibraryTest, ListsAddedCatalogsWithTheirFieldsAndKeepsThemInTheUsersFolders)
{
    const std::string a = SaveCatalog("a.zkc", "Disk A", {"one.mp3", "two.mp3"});
    ASSERT_TRUE(AddToLibrary({a}).ok());
    const std::vector<TLibraryEntry> entries = Entries();
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].Path, a);
    EXPECT_EQ(entries[0].Caption, "Disk A");
    EXPECT_EQ(entries[0].Objects, 3u);
    EXPECT_EQ(entries[0].TotalSize, 200);
    EXPECT_GT(entries[0].LastIndexed, 0);
    EXPECT_FALSE(entries[0].Missing);
    // The library list lives under the data home and the index under the cache home, both set in
    // SetUp.
    EXPECT_TRUE(LibraryFilePath().starts_with(m_tree.Path("data") + "/dexorin/"));
    EXPECT_TRUE(IndexPathOf(a).starts_with(m_tree.Path("cache") + "/dexorin/index/"));
    EXPECT_TRUE(std::filesystem::exists(IndexPathOf(a)));
    EXPECT_EQ(Find(a, "*.mp3"),
              (std::vector<std::string>{"Disk A\\Music\\one.mp3", "Disk A\\Music\\two.mp3"}));

    // Adding it again changes nothing; removing it drops the entry and the index.
    ASSERT_TRUE(AddToLibrary({a}).ok());
    EXPECT_EQ(Entries().size(), 1u);
    ASSERT_TRUE(RemoveFromLibrary({a}).ok());
    EXPECT_TRUE(Entries().empty());
    EXPECT_FALSE(std::filesystem::exists(IndexPathOf(a)));
    // Removing a path that is no longer listed reports failure.
    EXPECT_FALSE(RemoveFromLibrary({a}).ok());
}

TEST_F(LibraryTest, KeepsAMissingCatalogListedAndReindexesOneReplacedOnDisk)
{
    const std::string a = SaveCatalog("a.zkc", "Disk A", {"old.mp3"});
    const std::string b = SaveCatalog("b.zkc", "Disk B", {"b.mp3"});
    ASSERT_TRUE(AddToLibrary({a, b}).ok());

    // Moving b aside makes its catalog file missing at the next update.
    std::filesystem::rename(b, b + ".away");
    // Same size and the same second of modification: only the inode tells the files apart.
    SaveCatalog("a.zkc", "Disk A", {"new.mp3"});
    std::vector<TRefreshNote> notes;
    ASSERT_TRUE(UpdateLibrary(&notes).ok());
    // Notes follow the library's order: a (Indexed because its file was replaced) and then b
    // (Missing).
    ASSERT_EQ(notes.size(), 2u);
    EXPECT_EQ(notes[0].What, TRefresh::Indexed);
    EXPECT_EQ(notes[1].What, TRefresh::Missing);
    const std::vector<TLibraryEntry> entries = Entries();
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_FALSE(entries[0].Missing);
    EXPECT_TRUE(entries[1].Missing);
    EXPECT_EQ(entries[1].Caption, "Disk B");
    EXPECT_EQ(Find(a, "*.mp3"), (std::vector<std::string>{"Disk A\\Music\\new.mp3"}));
    // A missing catalog keeps its entry and caption but has no current index to search.
    EXPECT_EQ(Find(b, "*.mp3"), (std::vector<std::string>{"(no current index)"}));

    // Replaced again without an update: the index is stale and never answers.
    SaveCatalog("a.zkc", "Disk A", {"newer.mp3"});
    EXPECT_EQ(Find(a, "*.mp3"), (std::vector<std::string>{"(no current index)"}));

    std::filesystem::rename(b + ".away", b);
    notes.clear();
    ASSERT_TRUE(UpdateLibrary(&notes).ok());
    // After b returns unchanged its index is Current, while a, replaced once more, is Indexed
    // again.
    EXPECT_EQ(notes[0].What, TRefresh::Indexed);
    EXPECT_EQ(notes[1].What, TRefresh::Current);
    EXPECT_FALSE(Entries()[1].Missing);
    EXPECT_EQ(Find(a, "*.mp3"), (std::vector<std::string>{"Disk A\\Music\\newer.mp3"}));
}

TEST_F(LibraryTest, RebuildsAnIndexThatIsTruncatedOrDamaged)
{
    const std::string a = SaveCatalog("a.zkc", "Disk A", {"song.mp3", "photo.jpg"});
    ASSERT_TRUE(AddToLibrary({a}).ok());
    const std::string index = IndexPathOf(a);
    const auto size = std::filesystem::file_size(index);
    // The first pass cuts 16 bytes from the end. The second overwrites one byte 20 bytes before
    // the end. Each time OpenCurrentIndex must refuse the file, and the next update must rebuild
    // it.
    for (const bool truncate : {true, false}) {
        if (truncate) {
            std::filesystem::resize_file(index, size - 16);
        } else {
            std::fstream f(index, std::ios::in | std::ios::out | std::ios::binary);
            f.seekp(static_cast<std::streamoff>(size - 20));
            f.put('\x7f');
        }
        EXPECT_EQ(Find(a, "*.mp3"), (std::vector<std::string>{"(no current index)"}));
        std::vector<TRefreshNote> notes;
        ASSERT_TRUE(UpdateLibrary(&notes).ok());
        EXPECT_EQ(notes[0].What, TRefresh::Indexed);
        EXPECT_EQ(Find(a, "*.mp3"), (std::vector<std::string>{"Disk A\\Music\\song.mp3"}));
    }
}

TEST_F(LibraryTest, AnUpdateTellsAStaleIndexFromItsHeaderAlone)
{
    const std::string a = SaveCatalog("a.zkc", "Disk A", {"song.mp3"});
    ASSERT_TRUE(AddToLibrary({a}).ok());
    const std::string index = IndexPathOf(a);
    const auto size = std::filesystem::file_size(index);
    // Damage the header shows is rebuilt at once, with no search needed to find it first: a file
    // cut short, a changed stamp of the catalog (bytes 16..48), a foreign format.
    for (const std::streamoff at : {std::streamoff{-1}, std::streamoff{24}, std::streamoff{0}}) {
        // A negative offset stands for cutting the file to half its size rather than overwriting a
        // byte.
        if (at < 0) {
            std::filesystem::resize_file(index, size / 2);
        } else {
            std::fstream f(index, std::ios::in | std::ios::out | std::ios::binary);
            f.seekp(at);
            f.put('\x7f');
        }
        std::vector<TRefreshNote> notes;
        ASSERT_TRUE(UpdateLibrary(&notes).ok());
        // The stream operator prints the offset, so a failure shows which damage went undetected.
        EXPECT_EQ(notes[0].What, TRefresh::Indexed) << at;
        EXPECT_EQ(Find(a, "*.mp3"), (std::vector<std::string>{"Disk A\\Music\\song.mp3"})) << at;
    }
}

TEST_F(LibraryTest, TwoProgramsAddingAtOnceLoseNothing)
{
    std::vector<std::string> first, second;
    for (int i = 0; i < 12; ++i) {
        first.push_back(SaveCatalog("first" + std::to_string(i) + ".zkc", "F", {"f.mp3"}));
        second.push_back(SaveCatalog("second" + std::to_string(i) + ".zkc", "S", {"s.mp3"}));
    }
    // One catalog per call, so the two writers interleave many read-change-write cycles.
    const auto add = [](const std::vector<std::string>& catalogs) {
        for (const std::string& c : catalogs)
            EXPECT_TRUE(AddToLibrary({c}).ok());
    };
    // Each thread gets its own copy of its list of twelve catalogs.
    std::thread one(add, first), two(add, second);
    one.join();
    two.join();
    // Twelve from each writer: any entry lost to an interleaved read-change-write would show as
    // fewer than 24.
    EXPECT_EQ(Entries().size(), 24u);
}

TEST_F(LibraryTest, ListsButNeverIndexesCatalogsThatKeepTheirNamesSecret)
{
    // The content is plain text, not a catalog, under the extension this test treats as secret.
    const std::string secret = m_tree.Path("catalogs/secret.zkp");
    std::ofstream(secret) << "not readable without its password";
    std::vector<TRefreshNote> notes;
    ASSERT_TRUE(AddToLibrary({secret}, &notes).ok());
    // The catalog is listed with a NotIndexed note, and no index file is created for it.
    EXPECT_EQ(notes[0].What, TRefresh::NotIndexed);
    EXPECT_EQ(Entries().size(), 1u);
    EXPECT_FALSE(std::filesystem::exists(IndexPathOf(secret)));
}

} // namespace
} // namespace dexorin
