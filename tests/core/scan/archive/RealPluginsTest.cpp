// Debian's doublecmd-plugins driven by Dexorin: its zip, deb, rpm and cpio packers list archives
// made here, and its content plug-ins store their values. Skipped when the package is missing.

#include "core/scan/archive/ArchiveInterface.h"
#include "core/scan/archive/ContentPlugins.h"
#include "tests/core/scan/archive/ArchiveTestSupport.h"

#include <cctype>
#include <filesystem>
#include <gtest/gtest.h>

namespace dexorin {
namespace {

using test::ScratchDir;

// Links "<kind>/<name>/<name>.<kind>" of the package into folder, as a user installs plug-ins.
std::string InstallPlugins(const ScratchDir& dir, const std::string& kind,
                           const std::vector<std::string>& names)
{
    const std::string folder = dir.MakeDir("Plugins/" + kind);
    for (const std::string& name : names) {
        const std::string file = name + "." + kind;
        std::filesystem::create_symlink(test::DoubleCmdPluginDir() + "/" + kind + "/" + name + "/" + file,
                                        folder + "/" + file);
    }
    return folder;
}

// A tree text without the sizes, for members whose compressed size may vary.
std::string WithoutSizes(const std::string& tree)
{
    std::string names;
    for (std::size_t i = 0; i < tree.size(); ++i) {
        if (tree[i] == ':') {
            while (i + 1 < tree.size() && std::isdigit(static_cast<unsigned char>(tree[i + 1])))
                ++i;
        } else {
            names += tree[i];
        }
    }
    return names;
}

class RealPlugins : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (test::DoubleCmdPluginDir().empty())
            GTEST_SKIP() << "doublecmd-plugins is not installed (scripts/install-deps.sh installs it)";
        m_dir.Write("payload/usr/share/doc/sample/readme.txt", "read me\n", 1000000000);
        m_dir.Write("payload/usr/bin/tool", "#!/bin/sh\n", 1000000000);
    }

    // The packers, with the built-in ZIP reader off so that zip.wcx gets ZIP files.
    std::unique_ptr<TArchiveInterface> Dispatcher()
    {
        TScanOptions options;
        options.Zip = false;
        return std::make_unique<TArchiveInterface>(
            options, std::vector<std::string>{InstallPlugins(m_dir, "wcx", {"cpio", "deb", "rpm", "zip"})});
    }

    std::string ListedTree(const std::string& path)
    {
        PFileObject file = test::MakeFileObject("archive");
        Dispatcher()->Browse(path, *file);
        std::string tree = file->Kind == okArchive ? test::TreeText(*file) : "(not listed)";
        FreeObjectTree(file);
        return tree;
    }

    ScratchDir m_dir;
};

TEST_F(RealPlugins, ZipPacker)
{
    REQUIRE_TOOL("zip");
    // Members named one by one: "zip -r" would store them in the file system's listing order.
    ASSERT_TRUE(
        test::Run({"zip", "-q", m_dir.Path("p.zip"), "usr/share/doc/sample/readme.txt", "usr/bin/tool"},
                  m_dir.Path("payload")));
    PFileObject file = test::MakeFileObject("p.zip");
    Dispatcher()->Browse(m_dir.Path("p.zip"), *file);
    EXPECT_EQ(test::TreeText(*file), "usr/{share/{doc/{sample/{readme.txt:8}}} bin/{tool:10}}");
    if (const TFileObject* readme = test::Find(*file, "usr/share/doc/sample/readme.txt")) {
        // FileTime is Unix seconds and FileAttr a mode in Linux builds.
        EXPECT_DOUBLE_EQ(readme->Date, 25569.0 + 1000000000.0 / 86400);
        EXPECT_EQ(readme->Attributes, faArchive);
    }
    FreeObjectTree(file);
}

TEST_F(RealPlugins, CpioPacker)
{
    REQUIRE_TOOL("cpio");
    // cpio reads the member list from standard input: write it and let a shell pipe it.
    m_dir.Write("list", "usr/share/doc/sample/readme.txt\nusr/bin/tool\n");
    ASSERT_TRUE(test::Run({"sh", "-c", "cpio -o -H newc < ../list > ../p.cpio"}, m_dir.Path("payload")));
    EXPECT_EQ(ListedTree(m_dir.Path("p.cpio")), "usr/{share/{doc/{sample/{readme.txt:8}}} bin/{tool:10}}");
}

TEST_F(RealPlugins, DebPackerByExtension)
{
    REQUIRE_TOOL("dpkg-deb");
    m_dir.Write("payload/DEBIAN/control", "Package: dexorin-sample\nVersion: 1.0\nArchitecture: all\n"
                                          "Maintainer: Test <test@example.org>\nDescription: sample\n");
    ASSERT_TRUE(
        test::Run({"dpkg-deb", "--root-owner-group", "-Zgzip", "--build", "payload", "p.deb"}, m_dir.Root()));
    // deb.wcx shows the package's two members, not the files inside them.
    const std::string tree = ListedTree(m_dir.Path("p.deb"));
    EXPECT_EQ(WithoutSizes(tree), "control.tar.gz data.tar.gz");
}

TEST_F(RealPlugins, RpmPackerByExtension)
{
    // rpm.wcx shows the package information and the compressed payload as two files.
    const std::string tree = ListedTree(std::string(DEXORIN_TEST_DATA_DIR) + "/archive/sample.rpm");
    EXPECT_EQ(WithoutSizes(tree), "INFO.TXT sample.cpio.gz");
}

// A second of MPEG-1 layer III frames behind an ID3v2.4 tag with a title and an artist.
std::string TaggedMp3()
{
    auto syncsafe = [](std::size_t n) {
        return std::string{static_cast<char>((n >> 21) & 0x7F), static_cast<char>((n >> 14) & 0x7F),
                           static_cast<char>((n >> 7) & 0x7F), static_cast<char>(n & 0x7F)};
    };
    auto frame = [&](const char* id, const std::string& text) {
        const std::string data = "\x03" + text; // UTF-8
        return std::string(id) + syncsafe(data.size()) + std::string(2, '\0') + data;
    };
    const std::string frames = frame("TIT2", "Caf\xC3\xA9 Tone") + frame("TPE1", "Dexorin");
    std::string mp3 = std::string("ID3\x04\x00\x00", 6) + syncsafe(frames.size()) + frames;
    const std::string mpegFrame = std::string("\xFF\xFB\x90\x00", 4) + std::string(413, '\0');
    for (int i = 0; i < 40; ++i)
        mp3 += mpegFrame;
    return mp3;
}

TEST_F(RealPlugins, ContentPluginValuesAreStored)
{
    const std::string folder = InstallPlugins(m_dir, "wdx", {"audioinfo", "deb_wdx", "rpm_wdx"});
    TContentPlugins plugins;
    plugins.Prepare(TScanOptions{}, {folder});
    ASSERT_EQ(plugins.Table().size(), 3u);

    PFileObject song = test::MakeFileObject("song.mp3");
    plugins.ExtractPluginValues(m_dir.Write("song.mp3", TaggedMp3()), *song);
    const std::string key = std::string("audioinfo.wdx") + kPluginKeySeparator;
    EXPECT_EQ(song->InfoValue(key + "Title"), "Caf\xC3\xA9 Tone"); // a UTF-16 field
    EXPECT_EQ(song->InfoValue(key + "Artist"), "Dexorin");
    EXPECT_EQ(song->InfoValue(key + "Sample rate"), "44100");
    EXPECT_EQ(song->InfoValue(key + "Channels"), "Stereo");
    FreeObjectTree(song);

    PFileObject package = test::MakeFileObject("sample.rpm");
    plugins.ExtractPluginValues(std::string(DEXORIN_TEST_DATA_DIR) + "/archive/sample.rpm", *package);
    EXPECT_EQ(package->InfoValue(std::string("rpm_wdx.wdx") + kPluginKeySeparator + "Package"),
              "dexorin-sample");
    EXPECT_EQ(package->InfoValue(key + "Title"), ""); // audioinfo does not apply to ".rpm"
    FreeObjectTree(package);

    const std::vector<TPluginEntry> list = BuildPluginList(folder);
    ASSERT_EQ(list.size(), 3u);
    EXPECT_EQ(list[0].Name, "audioinfo.wdx");
    // Channels is a multiple-choice field: the list keeps only the types columns can show.
    EXPECT_EQ(list[0].Fields.front().Key, key + "Duration (seconds)");
    EXPECT_EQ(list[0].Fields.front().Id, 0);
    EXPECT_EQ(list[1].Fields.front().Id, static_cast<std::int32_t>(list[0].Fields.size()));
}

} // namespace
} // namespace dexorin
