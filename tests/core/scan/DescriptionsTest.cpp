/*
 * Tests where a scan gets descriptions from. It parses descript.ion text into name and description
 * entries, and loads that list from a folder path or from a directory descriptor plus an in-memory
 * listing. It reads README.TXT and FILE_ID.DIZ folder texts and takes the URL out of internet
 * shortcut text. It also checks the link step, which sets a file's comment from that URL. TempTree
 * builds each fixture of files, folders, symlinks and FIFOs under a temporary root.
 */
#include "core/scan/Descriptions.h"

#include "tests/support/TempTree.h"

#include <dirent.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

namespace dexorin {
namespace {

using test::TempTree;

TEST(DescriptIonParse, LinesGiveNamesAndDescriptions)
{
    struct Case {
        const char* text;
        const char* name;
        const char* expected;
    };
    // Lookup ignores case: "mixed.txt" finds the entry written "MiXeD.TxT". A quoted name may hold
    // blanks. Blanks between the name and the text are skipped. Blanks inside the text and at its
    // end stay, and the text's bytes are kept as they are.
    const Case cases[] = {
        {"a.txt First file", "a.txt", "First file"},
        {"a.txt     many blanks  kept inside ", "a.txt", "many blanks  kept inside "},
        {"\"my long name.doc\"    Quoted text", "my long name.doc", "Quoted text"},
        {"\"quoted only\"", "quoted only", ""},
        {"trailing    ", "trailing", ""},
        {"MiXeD.TxT case", "mixed.txt", "case"},
        {"noblank", "noblank", ""}, // no separator: the entry has no name
        {"\"unclosed name text", "unclosed name text", ""},
        {"x \xC4\xE9scription", "x", "\xC4\xE9scription"}, // bytes kept as they are
    };
    for (const Case& c : cases) {
        const TDescriptionList list = TDescriptionList::Parse(c.text);
        EXPECT_EQ(list.Find(c.name), c.expected) << c.text;
    }
}

TEST(DescriptIonParse, LineBreaksAndFirstEntryWins)
{
    // CR LF, a lone CR and a lone LF each end a line.
    const TDescriptionList list = TDescriptionList::Parse("a one\r\nb two\rc three\n\nA later\r\n");
    EXPECT_EQ(list.Find("a"), "one");
    EXPECT_EQ(list.Find("b"), "two");
    EXPECT_EQ(list.Find("c"), "three");
    // "A later" repeats the name "a" in another case. It is still stored as the fourth entry, but
    // Find returns the first entry, "one".
    EXPECT_EQ(list.Entries().size(), 4u); // the empty line gives nothing
    // An empty name matches no entry and gives the empty text.
    EXPECT_EQ(list.Find(""), "");
}

TEST(DescriptIonFile, LoadedFromDirectoryOrAbsent)
{
    TempTree tree;
    tree.File("with/descript.ion", "x.bin Binary\n").Dir("without");
    // The result tests false when the folder has no list, and gives access through "->" when it
    // has one.
    const auto list = LoadDescriptIon(tree.Path("with"));
    ASSERT_TRUE(list);
    EXPECT_EQ(list->Find("X.BIN"), "Binary");
    EXPECT_FALSE(LoadDescriptIon(tree.Path("without")));
    // A list that exists but cannot be opened is no list, and no failure.
    tree.Symlink("dangling/descript.ion", "nowhere");
    EXPECT_FALSE(LoadDescriptIon(tree.Path("dangling")));
    // Media written by DOS tools name it in capitals; where both exist the lower-case one wins.
    tree.File("dos/DESCRIPT.ION", "x.bin From DOS\n")
        .File("both/descript.ion", "x.bin Lower\n")
        .File("both/DESCRIPT.ION", "x.bin Upper\n");
    ASSERT_TRUE(LoadDescriptIon(tree.Path("dos")));
    EXPECT_EQ(LoadDescriptIon(tree.Path("dos"))->Find("x.bin"), "From DOS");
    ASSERT_TRUE(LoadDescriptIon(tree.Path("both")));
    EXPECT_EQ(LoadDescriptIon(tree.Path("both"))->Find("x.bin"), "Lower");
}

// With the listing in memory, only a name the listing holds is opened: a list the listing does
// not name is not looked for.
TEST(DescriptIonFile, FromAListingOnlyListedNamesAreRead)
{
    TempTree tree;
    tree.File("descript.ion", "x.bin Binary\n").File("Readme.txt", "about");
    // The At variants open names relative to this descriptor, using the listing given instead of
    // reading the folder.
    const int fd = open(tree.Root().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    using namespace std::string_view_literals;
    // The listing is a run of names, each ended by a NUL byte. descript.ion and Readme.txt are
    // opened only because they appear in it. The match is case-insensitive, as Readme.txt shows.
    const std::string_view listed = "x.bin\0Readme.txt\0descript.ion\0"sv;
    ASSERT_TRUE(LoadDescriptIonAt(fd, listed));
    EXPECT_EQ(LoadDescriptIonAt(fd, listed)->Find("x.bin"), "Binary");
    EXPECT_EQ(FolderDescriptionAt(fd, listed, true, true), "about");
    // descript.ion exists on disk, but this listing lacks it, so no list is loaded.
    EXPECT_FALSE(LoadDescriptIonAt(fd, "x.bin\0Readme.txt\0"sv));
    EXPECT_EQ(FolderDescriptionAt(fd, "x.bin\0descript.ion\0"sv, true, true), "");
    EXPECT_FALSE(LoadDescriptIonAt(fd, ""sv));
    // The descriptor is the test's own; the At functions only borrow it.
    close(fd);
}

TEST(FolderDescriptionTest, ReadsFirstListedDescriptionFileOfEnabledKinds)
{
    TempTree tree;
    tree.File("both/README.TXT", "readme text").File("both/FILE_ID.DIZ", "diz text");
    // Which of the two the listing returns first decides.
    std::string first;
    // Reads the folder the way the scanner's listing does, since readdir order depends on the file
    // system. The two boolean arguments enable the README and DIZ kinds.
    if (DIR* d = opendir(tree.Path("both").c_str())) {
        while (const dirent* e = readdir(d))
            if (e->d_name[0] != '.' && first.empty()) first = e->d_name;
        closedir(d);
    }
    EXPECT_EQ(FolderDescription(tree.Path("both"), true, true),
              first == "README.TXT" ? "readme text" : "diz text");
    // With one kind enabled, that kind is read whatever the listing order; with neither enabled,
    // nothing is read.
    EXPECT_EQ(FolderDescription(tree.Path("both"), true, false), "readme text");
    EXPECT_EQ(FolderDescription(tree.Path("both"), false, true), "diz text");
    EXPECT_EQ(FolderDescription(tree.Path("both"), false, false), "");
}

TEST(FolderDescriptionTest, EdgeCases)
{
    TempTree tree;
    const std::string big(100 * 1024, 'r'); // beyond 64 KiB: kept whole
    // A file longer than kDescriptionReadLimit is cut to exactly that many bytes.
    const std::string huge(kDescriptionReadLimit + 4096, 'h');
    tree.File("big/readme.txt", big)
        .File("huge/readme.txt", huge)
        .Dir("dironly/Readme.txt")
        .File("dironly/x", "")
        .Symlink("dangling/readme.txt", "nowhere")
        .Fifo("pipe/readme.txt")
        .File("emptyfile/readme.txt", "");
    EXPECT_EQ(FolderDescription(tree.Path("big"), true, true), big);
    EXPECT_EQ(FolderDescription(tree.Path("huge"), true, true).size(), kDescriptionReadLimit);
    // A folder named like a readme is skipped, just as a dangling link, a FIFO, an empty file or a
    // missing folder is; each gives the empty text.
    EXPECT_EQ(FolderDescription(tree.Path("dironly"), true, true), ""); // folders are not description files
    EXPECT_EQ(FolderDescription(tree.Path("dangling"), true, true), "");
    EXPECT_EQ(FolderDescription(tree.Path("pipe"), true, true), ""); // must not block
    EXPECT_EQ(FolderDescription(tree.Path("emptyfile"), true, true), "");
    EXPECT_EQ(FolderDescription(tree.Path("missing"), true, true), "");
}

TEST(LinkTargetTest, IniValues)
{
    struct Case {
        const char* text;
        const char* expected;
    };
    // Section names and keys match in any case, and blanks around the section name, the key and
    // the value are trimmed. A URL counts only inside [InternetShortcut], so the earlier [Other]
    // section's URL is passed over. Without a URL key, or for text with no sections, the result is
    // empty.
    const Case cases[] = {
        {"[InternetShortcut]\r\nURL=http://example.org/\r\n", "http://example.org/"},
        {"[internetshortcut]\nurl =  http://a.b/c  \n", "http://a.b/c"},
        {"[ InternetShortcut ]\nURL=x\n", "x"},
        {"[Other]\nURL=http://wrong/\n[InternetShortcut]\nIconIndex=0\nURL=http://right/\n", "http://right/"},
        {"[InternetShortcut]\nIconFile=x\n", ""}, // no URL key
        {"URL=http://outside/\n", ""},            // not in the section
        {"\x01\x02 garbage without structure", ""},
        {"", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ParseLinkTarget(c.text), c.expected) << c.text;
    const std::string longUrl(5000, 'u');
    // A 5000-byte URL is cut to kLinkTargetLimit bytes.
    EXPECT_EQ(ParseLinkTarget("[InternetShortcut]\nURL=" + longUrl + "\n").size(), kLinkTargetLimit);
}

TEST(LinkStep, SetsCommentAndCountsOnlyNonEmptyTargets)
{
    TempTree tree;
    // Only names ending in ".url", in any case, are read as shortcuts. plain.txt holds the same
    // kind of text but keeps its comment.
    tree.File("site.URL", "[InternetShortcut]\nURL=http://x.y/\n")
        .File("nokey.url", "[InternetShortcut]\n")
        .File("plain.txt", "[InternetShortcut]\nURL=http://not-a-link/\n");
    TScanOptions options;
    TSearchStat stats;
    struct Case {
        const char* name;
        const char* comment;
    };
    // nokey.url replaces "old" with the empty target, but only site.URL, with its non-empty
    // target, is counted, so LinkCount ends at 1.
    for (const Case c : {Case{"site.URL", "http://x.y/"}, Case{"nokey.url", ""}, Case{"plain.txt", "old"}}) {
        PFileObject file = NewObject(c.name, okFile, false);
        file->SetComment("old");
        RunLinkStep(options, tree.Path(c.name), *file, stats);
        EXPECT_EQ(file->Comment(), c.comment) << c.name;
        FreeObjectTree(file);
    }
    EXPECT_EQ(stats.LinkCount, 1);
    // With Links off, a fresh object whose comment was never set stays empty.
    options.Links = false;
    PFileObject file = NewObject("site.URL", okFile, false);
    RunLinkStep(options, tree.Path("site.URL"), *file, stats);
    EXPECT_EQ(file->Comment(), "");
    FreeObjectTree(file);
}

} // namespace
} // namespace dexorin
