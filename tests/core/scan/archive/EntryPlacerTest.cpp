// Placing archive entries into folders: how paths become folder trees.

#include "core/scan/archive/EntryPlacer.h"

#include "tests/core/scan/archive/ArchiveTestSupport.h"

#include <gtest/gtest.h>

namespace dexorin {
namespace {

using test::TreeText;

// Places paths (a trailing "/" makes a directory entry) and gives the resulting tree text.
std::string Placed(const std::vector<std::string>& paths, std::string_view separators = "/")
{
    PFileObject root = NewObject("archive", okArchive, true);
    TEntryPlacer placer(*root->Children, separators, 100.0);
    for (const std::string& p : paths)
        placer.AddFile(p, static_cast<std::int64_t>(p.size()), faArchive, 1.0);
    std::string text = TreeText(*root);
    FreeObjectTree(root);
    return text;
}

struct Case {
    std::vector<std::string> paths;
    std::string separators;
    std::string tree;
};

class PlacingTable : public ::testing::TestWithParam<Case> {};

TEST_P(PlacingTable, GivesTree)
{
    EXPECT_EQ(Placed(GetParam().paths, GetParam().separators), GetParam().tree);
}

INSTANTIATE_TEST_SUITE_P(
    Paths, PlacingTable,
    ::testing::Values(
        // Two directories before the file name give two nested folders.
        Case{{"a/b/c.txt"}, "/", "a/{b/{c.txt:9}}"},
        // Commas, apostrophes, blanks and non-ASCII letters stay inside one name.
        Case{{"Smith, John/O'Brien's/caf\xC3\xA9 \xE6\x97\xA5.txt"},
             "/",
             "Smith, John/{O'Brien's/{caf\xC3\xA9 \xE6\x97\xA5.txt:35}}"},
        // The same folder in two letter cases is one folder, named as first met.
        Case{{"Docs/a", "DOCS/b", "docs/"}, "/", "Docs/{a:6 b:6}"},
        // "." components, empty components and ".." add no folder.
        Case{{"./", "./x/./y", "x//z", "../../up", "x/../w"}, "/", "x/{y:7 z:4 w:6} up:8"},
        // A directory entry alone makes its folders, which stay empty.
        Case{{"empty/inner/"}, "/", "empty/{inner/{}}"},
        // A file and a folder of the same name stand side by side.
        Case{{"same", "same/child"}, "/", "same:4 same/{child:10}"},
        // Plug-in paths split at both separators; TAR paths keep a backslash in the name.
        Case{{"win\\dir\\f", "unix/g"}, "/\\", "win/{dir/{f:9}} unix/{g:6}"},
        Case{{"back\\slash"}, "/", "back\\slash:10"},
        // Names that are nothing but separators and dots give nothing.
        Case{{".", "..", "/", "./."}, "/", ""}));

TEST(EntryPlacer, FilesAndFoldersCarryTheirFields)
{
    PFileObject root = NewObject("archive", okArchive, true);
    TEntryPlacer placer(*root->Children, "/", 40000.5);
    ASSERT_TRUE(placer.AddFile("dir/f.bin", 77, faArchive | faReadOnly, 43000.25));
    const TFileObject* dir = test::Find(*root, "dir");
    const TFileObject* file = test::Find(*root, "dir/f.bin");
    ASSERT_TRUE(dir && file);
    EXPECT_EQ(dir->Kind, okFolder);
    EXPECT_TRUE(dir->InArchive);
    EXPECT_EQ(dir->Size, 0);
    EXPECT_EQ(dir->Attributes, 0);
    EXPECT_EQ(dir->Date, 40000.5);
    EXPECT_EQ(dir->Parent, nullptr); // a top-level entry: the archive step adopts it
    EXPECT_EQ(file->Kind, okFile);
    EXPECT_TRUE(file->InArchive);
    EXPECT_FALSE(file->Children);
    EXPECT_FALSE(file->HasInfoList());
    EXPECT_EQ(file->Size, 77);
    EXPECT_EQ(file->Attributes, faArchive | faReadOnly);
    EXPECT_EQ(file->Date, 43000.25);
    EXPECT_EQ(file->Parent, dir);
    FreeObjectTree(root);
}

TEST(EntryPlacer, HostilePathsAreBounded)
{
    PFileObject root = NewObject("archive", okArchive, true);
    TEntryPlacer placer(*root->Children, "/", 0);
    std::string deep;
    for (std::size_t i = 0; i < TEntryPlacer::kMaxDepth + 1; ++i)
        deep += "d/";
    EXPECT_TRUE(placer.AddFile(deep + "too-deep", 1, faArchive, 0));
    EXPECT_TRUE(placer.AddFile(std::string(TEntryPlacer::kMaxPathLength + 1, 'n'), 1, faArchive, 0));
    EXPECT_TRUE(placer.AddFile("x", -5, faArchive, 0)); // a negative size is no size
    EXPECT_TRUE(placer.AddDirectory(deep));
    EXPECT_TRUE(placer.AddDirectory(std::string(TEntryPlacer::kMaxPathLength + 1, 'n') + "/"));
    EXPECT_EQ(TreeText(*root), "x:0");
    EXPECT_EQ(placer.Offered(), 5u);
    EXPECT_EQ(placer.Dropped(), 4u); // all but x
    FreeObjectTree(root);
}

TEST(EntryPlacer, StopsAtTheEntryLimit)
{
    PFileObject root = NewObject("archive", okArchive, true);
    TEntryPlacer placer(*root->Children, "/", 0, 1000);
    std::size_t accepted = 0;
    while (placer.AddFile(accepted % 2 ? "f" : "dir/", 0, faArchive, 0))
        ++accepted;
    EXPECT_EQ(accepted, 1000u);
    EXPECT_EQ(root->Children->size(), 501u); // 500 files and the one folder
    EXPECT_FALSE(placer.AddDirectory("d/"));
    EXPECT_EQ(placer.Dropped(), 2u); // the two offered past the limit
    FreeObjectTree(root);
}

} // namespace
} // namespace dexorin
