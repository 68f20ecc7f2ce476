// Packer plug-ins driven through the dispatcher, with the test plug-ins built beside the tests
// (plugins/testpack.c): which plug-in is asked, what its headers become, and how failures end.

#include "core/scan/archive/ArchiveInterface.h"
#include "core/util/Dates.h"
#include "tests/core/scan/archive/ArchiveTestSupport.h"

#include <filesystem>
#include <gtest/gtest.h>

namespace dexorin {
namespace {

using test::ScratchDir;

// A plug-in folder holding links to the chosen test plug-ins, as a user would install them.
std::string PluginFolder(const ScratchDir& dir, const std::vector<std::string>& names)
{
    const std::string folder = dir.MakeDir("Plugins/WCX");
    for (const std::string& name : names)
        std::filesystem::create_symlink(test::TestPluginDir("wcx") + "/" + name, folder + "/" + name);
    return folder;
}

struct Listed {
    PFileObject file = test::MakeFileObject("archive");
    TArchiveCounters counters;
    ~Listed() { FreeObjectTree(file); }
    [[nodiscard]] std::string Tree() const { return test::TreeText(*file); }
    [[nodiscard]] const TFileObject* Find(std::string_view path) const { return test::Find(*file, path); }
};

std::unique_ptr<Listed> List(TArchiveInterface& dispatcher, const std::string& path)
{
    auto listed = std::make_unique<Listed>();
    listed->counters = dispatcher.Browse(path, *listed->file);
    return listed;
}

// Entry lines "name|size|mtime|attr(octal)".
std::string TestArchive(std::initializer_list<const char*> lines, const char* magic = "TESTPACK")
{
    std::string text = std::string(magic) + "\n";
    for (const char* line : lines)
        text += std::string(line) + "\n";
    return text;
}

TEST(PackerPlugins, NarrowPluginHeadersBecomeEntries)
{
    ScratchDir dir;
    TArchiveInterface dispatcher(TScanOptions{}, {PluginFolder(dir, {"testpack.wcx"})});
    ASSERT_EQ(dispatcher.PackerPlugins(), std::vector<std::string>{"testpack.wcx"});
    const auto l = List(dispatcher, dir.Write("data.anything", TestArchive({
                                                                   "docs/|0|0|40755",
                                                                   "docs/readme.txt|12|1000000000|100644",
                                                                   "docs\\locked.txt|7|0|100444",
                                                                   "win\\.hidden|1|0|100644",
                                                                   "pipe|0|0|10644",
                                                                   "dosdir|0|0|20",
                                                                   "dosfile|3|0|41",
                                                                   "big|3000000000|0|100644",
                                                               })));
    EXPECT_EQ(l->file->Kind, okArchive);
    EXPECT_EQ(l->Tree(), "docs/{readme.txt:12 locked.txt:7} win/{.hidden:1} pipe:0 dosdir/{} dosfile:3 "
                         "big:3000000000");
    const TFileObject* readme = l->Find("docs/readme.txt");
    EXPECT_DOUBLE_EQ(readme->Date, 25569.0 + 1000000000.0 / 86400);
    EXPECT_EQ(readme->Attributes, faArchive);
    EXPECT_EQ(l->Find("docs/locked.txt")->Attributes, faArchive | faReadOnly);
    EXPECT_EQ(l->Find("win/.hidden")->Attributes, faArchive | faHidden);
    EXPECT_EQ(l->Find("pipe")->Attributes, faSysFile);
    EXPECT_EQ(l->Find("dosfile")->Attributes, faArchive | faReadOnly);
    // Plug-in listings count nowhere.
    const TArchiveCounters& c = l->counters;
    EXPECT_EQ(c.Zip + c.Rar + c.Tar + c.Cab + c.Ace, 0);
}

TEST(PackerPlugins, WideOnlyPluginWithSixtyFourBitSizes)
{
    ScratchDir dir;
    TArchiveInterface dispatcher(TScanOptions{}, {PluginFolder(dir, {"widepack.wcx"})});
    const auto l = List(dispatcher, dir.Write("w.bin", TestArchive({"a/huge.iso|6000000000|0|100644"})));
    EXPECT_EQ(l->Tree(), "a/{huge.iso:6000000000}");
}

TEST(PackerPlugins, PluginWithoutDetectionIsAskedByExtension)
{
    ScratchDir dir;
    TArchiveInterface dispatcher(TScanOptions{}, {PluginFolder(dir, {"tpk.wcx"})});
    const std::string content = TestArchive({"x|1|0|100644"});
    EXPECT_EQ(List(dispatcher, dir.Write("one.TPK", content))->Tree(), "x:1");
    EXPECT_EQ(List(dispatcher, dir.Write("two.zip", content))->file->Kind, okFile);
    EXPECT_EQ(List(dispatcher, dir.Write("tpk", content))->file->Kind, okFile);
}

TEST(PackerPlugins, UnusableAndDisabledPlugins)
{
    ScratchDir dir;
    const std::string folder = PluginFolder(dir, {"incomplete.wcx", "testpack.wcx"});
    dir.Write("Plugins/WCX/garbage.wcx", "not a library");
    dir.MakeDir("Plugins/WCX/folder.wcx");
    // A plug-in without ProcessFile, a file that is no library and a directory are not loaded.
    TArchiveInterface loaded(TScanOptions{}, {folder});
    EXPECT_EQ(loaded.PackerPlugins(), std::vector<std::string>{"testpack.wcx"});

    const std::string archive = dir.Write("a.pack", TestArchive({"x|1|0|100644"}));
    TScanOptions disabled;
    disabled.PluginStates->push_back({"TestPack.WCX", false});
    TArchiveInterface byState(disabled, {folder});
    EXPECT_EQ(List(byState, archive)->file->Kind, okFile);

    TScanOptions archiveOff;
    archiveOff.PluginsArchive = false;
    TArchiveInterface off(archiveOff, {folder});
    EXPECT_TRUE(off.PackerPlugins().empty());
    EXPECT_EQ(List(off, archive)->file->Kind, okFile);
}

TEST(PackerPlugins, ErrorsEndTheListing)
{
    ScratchDir dir;
    TArchiveInterface dispatcher(TScanOptions{}, {PluginFolder(dir, {"testpack.wcx"})});
    // A ReadHeader error keeps what was read before it.
    EXPECT_EQ(List(dispatcher, dir.Write("e.pack", TestArchive({"a|1|0|100644", "!error", "b|2|0|100644"})))
                  ->Tree(),
              "a:1");
    // An archive that does not open stays a plain file.
    EXPECT_EQ(
        List(dispatcher, dir.Write("b.pack", TestArchive({"a|1|0|100644"}, "TESTPACK-BROKEN")))->file->Kind,
        okFile);
    // A plug-in that never reports the end stops at the entry limit.
    dispatcher.SetEntryLimit(500);
    const auto forever = List(dispatcher, dir.Write("f.pack", TestArchive({"!forever"})));
    EXPECT_EQ(forever->file->ChildCount(), 500u);
}

TEST(PackerPlugins, BuiltInReadersComeFirst)
{
    ScratchDir dir;
    TArchiveInterface dispatcher(TScanOptions{}, {PluginFolder(dir, {"testpack.wcx"})});
    // A ".rar" that libarchive cannot open is not counted and goes to the plug-ins.
    const auto l = List(dispatcher, dir.Write("odd.rar", TestArchive({"inside|4|0|100644"})));
    EXPECT_EQ(l->Tree(), "inside:4");
    EXPECT_EQ(l->counters.Rar, 0);
    // A real RAR is listed by libarchive and never reaches them.
    const auto rar = List(dispatcher, std::string(DEXORIN_TEST_DATA_DIR) + "/archive/sample.rar");
    EXPECT_EQ(rar->counters.Rar, 1);
    EXPECT_EQ(rar->Tree(), "Docs/{readme.txt:9} top.bin:300");
}

} // namespace
} // namespace dexorin
