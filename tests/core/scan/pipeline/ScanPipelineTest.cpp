#include "core/scan/pipeline/ScanPipeline.h"

#include "tests/support/TempTree.h"

#include <cstdlib>
#include <gtest/gtest.h>
#include <set>
#include <sys/inotify.h>
#include <unistd.h>

using namespace dexorin;

namespace {
// A 3 x 2 pixel, 24-bit Windows bitmap: file header, BITMAPINFOHEADER, two padded rows.
std::string TinyBitmap()
{
    std::string b;
    const auto u16 = [&](unsigned v) { b += char(v & 0xFF), b += char(v >> 8 & 0xFF); };
    const auto u32 = [&](unsigned v) { u16(v & 0xFFFF), u16(v >> 16); };
    b += "BM";
    u32(14 + 40 + 24);
    u32(0);
    u32(14 + 40);
    u32(40), u32(3), u32(2), u16(1), u16(24), u32(0), u32(24), u32(2835), u32(2835), u32(0), u32(0);
    b += std::string(24, '\0');
    return b;
}

//   <root>/
//   ├── pic.bmp        3 x 2 bitmap
//   ├── site.url       [InternetShortcut] URL=http://example.org/
//   ├── pack.tar       a tar archive holding inner.txt
//   └── inner.txt      (the archived file, also on disk)
std::unique_ptr<test::TempTree> MakeTree()
{
    auto tree = std::make_unique<test::TempTree>();
    tree->File("pic.bmp", TinyBitmap())
        .File("site.url", "[InternetShortcut]\r\nURL=http://example.org/\r\n")
        .File("inner.txt", "inside");
    const std::string command =
        "tar -C '" + tree->Root() + "' -cf '" + tree->Path("pack.tar") + "' inner.txt";
    if (std::system(command.c_str()) != 0) ADD_FAILURE() << "tar could not make the fixture";
    return tree;
}

const TFileObject* Child(const TFileObject& folder, std::string_view name)
{
    for (PFileObject o : *folder.Children)
        if (o->Name() == name) return o;
    return nullptr;
}

struct Case {
    const char* Name;
    bool DescActive;
    bool BrowseInside;
    bool ExpectImageInfo;
    bool ExpectArchive;
};
} // namespace

TEST(ScanPipeline, EachStepRunsExactlyWhenItsOptionIsSet)
{
    auto tree = MakeTree();
    const Case cases[] = {
        {"all steps", true, true, true, true},
        {"no extraction", false, true, false, true},
        {"no archives", true, false, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        TScanOptions options;
        options.DescActive = c.DescActive;
        options.BrowseInside = c.BrowseInside;
        TScanPipeline pipeline(options, TPluginFolders{});
        TFixedVolumeTable volumes({});
        TFSScanner scanner(volumes);
        scanner.Paths = {tree->Root()};
        pipeline.Attach(scanner);
        scanner.Run();
        ASSERT_EQ(scanner.Items().size(), 1u);
        const TFileObject& top = *scanner.Items().front();

        const TFileObject* pic = Child(top, "pic.bmp");
        ASSERT_NE(pic, nullptr);
        EXPECT_EQ(pic->InfoValue("023"), c.ExpectImageInfo ? "3" : "");
        EXPECT_EQ(pic->InfoValue("024"), c.ExpectImageInfo ? "2" : "");
        EXPECT_EQ(Child(top, "site.url")->Comment(), c.DescActive ? "http://example.org/" : "");

        const TFileObject* pack = Child(top, "pack.tar");
        ASSERT_NE(pack, nullptr);
        EXPECT_EQ(pack->Kind, c.ExpectArchive ? okArchive : okFile);
        if (c.ExpectArchive) {
            ASSERT_EQ(pack->ChildCount(), 1u);
            EXPECT_EQ((*pack->Children)[0]->Name(), "inner.txt");
            EXPECT_TRUE((*pack->Children)[0]->InArchive);
            EXPECT_EQ(scanner.Statistics.TarCount, 1);
        }
        EXPECT_EQ(pipeline.Archives() != nullptr, c.BrowseInside);
    }
}

TEST(ScanPipeline, MissingPluginFoldersLoadNothing)
{
    TScanOptions options; // plug-ins enabled
    TScanPipeline pipeline(options, TPluginFolders{{"/nonexistent/wcx/"}, {"/nonexistent/wdx/"}});
    EXPECT_TRUE(pipeline.ContentPlugins().Table().empty());
    ASSERT_NE(pipeline.Archives(), nullptr);
    EXPECT_TRUE(pipeline.Archives()->PackerPlugins().empty());
    TFixedVolumeTable volumes({});
    TFSScanner scanner(volumes);
    pipeline.Attach(scanner);
    EXPECT_EQ(scanner.WDXPath, "/nonexistent/wdx/");
    EXPECT_TRUE(static_cast<bool>(scanner.ExtractionHook));
    EXPECT_TRUE(static_cast<bool>(scanner.ArchiveHook));
}

// Every file a default scan opens must be one a step reads. The kernel reports each successful
// open of a file in a watched folder, whoever makes it, so the count needs no help from the code
// under test. Sources and objects whose extensions are parts of list entries ("C" of "OCX", "LL"
// of "DLL") stay closed; the files the steps do read show that the count works.
TEST(ScanPipeline, ADefaultScanOpensOnlyTheFilesItsStepsRead)
{
    auto tree = MakeTree();
    tree->File("main.c", "int main() {}\n")
        .File("main.o", "ELF object")
        .File("build.pl", "print 1;\n")
        .File("lib.ll", "; ir\n")
        .File("dll", "no extension")
        .File("notes.txt", "plain")
        .File("tool.exe", "MZ not really")
        .File("sub/Readme.txt", "about sub")
        .File("sub/other.c", "")
        .File("sub/descript.ion", "other.c a C file\n");
    const int watch = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    ASSERT_GE(watch, 0);
    ASSERT_GE(inotify_add_watch(watch, tree->Root().c_str(), IN_OPEN), 0);
    ASSERT_GE(inotify_add_watch(watch, tree->Path("sub").c_str(), IN_OPEN), 0);

    TScanPipeline pipeline(TScanOptions{}, TPluginFolders{});
    TFixedVolumeTable volumes({});
    TFSScanner scanner(volumes);
    scanner.Paths = {tree->Root()};
    pipeline.Attach(scanner);
    scanner.Run();

    std::multiset<std::string> opened;
    alignas(inotify_event) char buffer[16384];
    for (ssize_t n; (n = read(watch, buffer, sizeof buffer)) > 0;)
        for (ssize_t pos = 0; pos < n;) {
            const auto* event = reinterpret_cast<const inotify_event*>(buffer + pos);
            pos += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
            if ((event->mask & IN_ISDIR) == 0 && event->len > 0) opened.insert(event->name);
        }
    close(watch);
    // Each once: the readers' files, the shortcut, the archive and the two description files.
    const std::multiset<std::string> expected = {"pic.bmp",  "site.url",   "tool.exe",
                                                 "pack.tar", "Readme.txt", "descript.ion"};
    EXPECT_EQ(opened, expected);
    ASSERT_EQ(scanner.Items().size(), 1u);
    const TFileObject& top = *scanner.Items().front();
    EXPECT_EQ(Child(*Child(top, "sub"), "other.c")->Comment(), "a C file");
    EXPECT_EQ(Child(top, "sub")->Comment(), "about sub");
}
