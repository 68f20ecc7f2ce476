/*
 * Tests loading and saving TProgramOptions through a TIniFile. Each key falls back to its default
 * when it is missing or invalid, and the language must name a file in a languages folder.
 * LanguagesFolder builds that folder in a temporary directory, and Load parses text and loads
 * options against it. Further tests derive a language code and charset from a file name, split
 * plug-in keys into packer and content tables, build TScanOptions, save every key while keeping
 * unknown ones, and read the window layout.
 */
#include "core/settings/ProgramOptions.h"

#include "core/settings/IniFile.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>

using namespace dexorin;

namespace {

// A Languages folder holding DEXOR_ENG.lng, DEXOR_RUS.lng, DEXOR_TUR.lng and DEXOR_GER.lng.
class LanguagesFolder {
public:
    LanguagesFolder()
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "dexorin-lang-XXXXXX").string();
        // mkdtemp fills in the XXXXXX of the writable pattern buffer and returns it as the new
        // directory's path.
        m_path = ::mkdtemp(pattern.data());
        // Each file gets a minimal Header section, so the language check has real files to find.
        // The destructor removes them along with the folder.
        for (const char* name : {"DEXOR_ENG.lng", "DEXOR_RUS.lng", "DEXOR_TUR.lng", "DEXOR_GER.lng"})
            std::ofstream(m_path / name) << "[Header]\nLanguage=x\n";
    }
    ~LanguagesFolder() { std::filesystem::remove_all(m_path); }
    [[nodiscard]] std::string path() const { return m_path.string(); }

private:
    std::filesystem::path m_path;
};

// Parses the text as an ini document and loads options, with the temporary folder given as the
// folder that holds the languages.
TProgramOptions Load(std::string_view text, const LanguagesFolder& languages)
{
    return LoadProgramOptions(TIniFile::FromText(text), languages.path());
}

} // namespace

// With no keys at all, every option takes its default, English is chosen and the fonts get Tahoma
// at size 8.
TEST(ProgramOptions, EmptyFileGivesTheFirstStartDefaults)
{
    LanguagesFolder languages;
    const TProgramOptions options = Load("", languages);
    EXPECT_TRUE(options.Toolbar && options.AddressLabel && options.InfoPanel && options.StatusBar);
    EXPECT_TRUE(options.FileList.ShowIcons && options.SearchList.ShowIcons);
    EXPECT_TRUE(options.FileList.DrawStripes && options.FileList.DrawGrid);
    EXPECT_EQ(options.FileList.StripeColor, 0xF7F7F7);
    EXPECT_EQ(options.SearchList.GridColor, 0xC8D0D4);
    EXPECT_EQ(options.Language, "DEXOR_ENG.lng");
    EXPECT_EQ(options.TreeFont.Name, "Tahoma");
    EXPECT_EQ(options.DialogsFont.Size, 8);
    EXPECT_EQ(options.DialogsFont.Color, clDefault);
    EXPECT_FALSE(options.Colors.Enable);
    EXPECT_EQ(options.Colors.File, clNone);
    EXPECT_TRUE(options.Sounds.empty());
    EXPECT_TRUE(options.PackerPlugins.empty() && options.ContentPlugins.empty());
    EXPECT_TRUE(options.EjectMedia);
    EXPECT_TRUE(options.SearchRecurse);
    // An empty file reads exactly like the record's own defaults.
    TProgramOptions expected;
    EXPECT_EQ(options.TreeFont, expected.TreeFont);
    EXPECT_EQ(options.FileList, expected.FileList);
    EXPECT_EQ(options.Colors, expected.Colors);
}

// A value that does not parse as an integer takes that key's default: Toolbar=no stays true,
// StripeColor=grey stays 16250871 (0xF7F7F7), and Tree_Size=big stays 8. Booleans accept any
// integer, so Tree_Bold=7 is true, and MaxSize=9 gives 0.
TEST(ProgramOptions, InvalidNumbersTakeTheKeysDefault)
{
    LanguagesFolder languages;
    const auto options = Load("[Interface]\nToolbar=no\nStatusBar=0\n[FileList]\nStripeColor=grey\n"
                              "SizeFormat=2\n[Font]\nTree_Size=big\nTree_Bold=7\n[Thumbs]\nMaxSize=9\n",
                              languages);
    EXPECT_TRUE(options.Toolbar);
    EXPECT_FALSE(options.StatusBar);
    EXPECT_EQ(options.FileList.StripeColor, 16250871);
    EXPECT_EQ(options.FileList.SizeFormat, 2);
    EXPECT_EQ(options.TreeFont.Size, 8);
    EXPECT_TRUE(options.TreeFont.Bold);
    EXPECT_EQ(options.ThumbsMaxSize, 0); // outside 0..5
}

// The language must be a plain file name present in the folder; otherwise DEXOR_ENG.lng is used.
// The chosen language's charset is copied to all four fonts.
TEST(ProgramOptions, LanguageFallsBackAndSetsTheFontCharset)
{
    LanguagesFolder languages;
    const struct {
        const char* path;
        const char* language;
        std::uint8_t charset;
    } cases[] = {
        {"DEXOR_RUS.lng", "DEXOR_RUS.lng", 204},
        {"DEXOR_TUR.lng", "DEXOR_TUR.lng", 162},
        {"DEXOR_GER.lng", "DEXOR_GER.lng", 1},
        {"DEXOR_FRA.lng", "DEXOR_ENG.lng", 0}, // absent from the folder
        {"", "DEXOR_ENG.lng", 0},
        {"../DEXOR_RUS.lng", "DEXOR_ENG.lng", 0}, // not a plain file name
        {"..", "DEXOR_ENG.lng", 0},
    };
    for (const auto& c : cases) {
        // Each case loads a document that holds only the language path.
        const auto options = Load(std::string("[Language]\nPath=") + c.path + "\n", languages);
        EXPECT_EQ(options.Language, c.language) << c.path;
        for (const auto* font :
             {&options.TreeFont, &options.FileListFont, &options.SearchListFont, &options.DialogsFont})
            EXPECT_EQ(font->Charset, c.charset) << c.path;
    }
}

// The code is the part of the name after the first underscore, up to the extension; with no
// underscore it is the first three characters. The charset match is case-sensitive: RUS gives 204,
// TUR 162, ENG and SPA 0, while spa and Eng give 1.
TEST(ProgramOptions, LanguageCodeAndCharset)
{
    const struct {
        const char* file;
        const char* code;
        std::uint8_t charset;
    } cases[] = {
        {"DEXOR_ENG.lng", "ENG", 0},
        {"DEXOR_SPA.lng", "SPA", 0},
        {"dexor_spa.lng", "spa", 1},
        {"DEXOR_RUS.lng", "RUS", 204},
        {"DEXOR_TUR.lng", "TUR", 162},
        {"English.lng", "Eng", 1},
        {"A_B_C.lng", "B_C", 1},
        {"Languages/X_RUS.lng", "RUS", 204},
        {"X_", "", 1},
        {"ab", "ab", 1},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(LanguageCode(c.file), c.code) << c.file;
        EXPECT_EQ(CharsetOfCode(LanguageCode(c.file)), c.charset) << c.file;
    }
}

// Active, Archive and Description are switches. Keys ending in .wcx, in any case, go to the packer
// table; other dotted names such as odd.so go to the content table; noextension lands in neither.
// An empty or non-integer value enables the plug-in.
TEST(ProgramOptions, PluginKeysSplitIntoTheTwoTables)
{
    LanguagesFolder languages;
    const auto options = Load("[Plugins]\nActive=1\nArchive=0\nDescription=1\n"
                              "zip.Wcx=1\ncpio.WCX=0\naudioinfo.wdx=0\ndeb_wdx.wdx=\nodd.so=yes\n"
                              "noextension=1\n",
                              languages);
    EXPECT_TRUE(options.PluginsActive);
    EXPECT_FALSE(options.PluginsArchive);
    EXPECT_TRUE(options.PluginsDescription);
    EXPECT_EQ(options.PackerPlugins,
              (std::vector<TPluginEntryState>{{"zip.Wcx", true}, {"cpio.WCX", false}}));
    EXPECT_EQ(
        options.ContentPlugins,
        (std::vector<TPluginEntryState>{{"audioinfo.wdx", false}, {"deb_wdx.wdx", true}, {"odd.so", true}}));

    // The scan options hold both tables as one list of name and state pairs, packers first:
    // zip.Wcx at index 0, audioinfo.wdx at index 2, five pairs in all.
    const TScanOptions scan = BuildScanOptions(options);
    EXPECT_FALSE(scan.PluginsArchive);
    EXPECT_TRUE(scan.PluginsDescription);
    ASSERT_EQ(scan.PluginStates->size(), 5u);
    EXPECT_EQ((*scan.PluginStates)[0].first, "zip.Wcx");
    EXPECT_EQ((*scan.PluginStates)[2].first, "audioinfo.wdx");
}

TEST(ProgramOptions, ScanOptionsCarryEveryFlag)
{
    LanguagesFolder languages;
    // Every scan-related flag flipped from its default; the scan record must follow each one.
    const auto options = Load("[Scan]\nRecurse=0\nOnlyFolders=1\nShowProperties=1\nKeepCommentsOnSync=0\n"
                              "BatchAddition=1\nEjectMedia=0\nIgnoreHiddenFiles=1\nIgnoreHiddenFolders=1\n"
                              "IgnoreEmptyFolders=1\nIgnoreZeroFiles=1\nContentHashes=sha256\n"
                              "[Archives]\nBrowseInside=0\nIncludeSfx=1\nZip=0\nRar=0\nCab=0\nAce=0\nTar=0\n"
                              "SevenZip=0\nIso=0\nCompressedTar=0\nCpio=0\nCompressedTarLimit=7\n"
                              "[Descriptions]\nActive=0\nReadMe=0\nLinks=0\nAudio=0\nVideo=0\nImages=0\n"
                              "Executables=0\nIdDiz=0\n"
                              "[Thumbs]\nActive=1\nMaxSize=5\nBmp=1\nJpeg=1\nIco=1\nGif=1\nPng=1\nTga=1\n",
                              languages);
    const TScanOptions scan = BuildScanOptions(options);
    const TScanOptions defaults;
    // Pointers to members let one loop compare each flag of the built scan record with the same
    // flag of a default-built one.
    const bool TScanOptions::*flags[] = {&TScanOptions::Recurse,
                                         &TScanOptions::OnlyFolders,
                                         &TScanOptions::ShowProperties,
                                         &TScanOptions::KeepCommentsOnSync,
                                         &TScanOptions::BatchAddition,
                                         &TScanOptions::EjectMedia,
                                         &TScanOptions::IgnoreHiddenFiles,
                                         &TScanOptions::IgnoreHiddenFolders,
                                         &TScanOptions::IgnoreEmptyFolders,
                                         &TScanOptions::IgnoreZeroFiles,
                                         &TScanOptions::BrowseInside,
                                         &TScanOptions::IncludeSfx,
                                         &TScanOptions::Zip,
                                         &TScanOptions::Rar,
                                         &TScanOptions::Cab,
                                         &TScanOptions::Ace,
                                         &TScanOptions::Tar,
                                         &TScanOptions::SevenZip,
                                         &TScanOptions::Iso,
                                         &TScanOptions::CompressedTar,
                                         &TScanOptions::Cpio,
                                         &TScanOptions::DescActive,
                                         &TScanOptions::ReadMe,
                                         &TScanOptions::Links,
                                         &TScanOptions::Audio,
                                         &TScanOptions::Video,
                                         &TScanOptions::Images,
                                         &TScanOptions::Executables,
                                         &TScanOptions::IdDiz,
                                         &TScanOptions::ThumbsActive,
                                         &TScanOptions::Bmp,
                                         &TScanOptions::Jpeg,
                                         &TScanOptions::Ico,
                                         &TScanOptions::Gif,
                                         &TScanOptions::Png,
                                         &TScanOptions::Tga};
    for (std::size_t i = 0; i < std::size(flags); ++i)
        EXPECT_NE(scan.*flags[i], defaults.*flags[i]) << "flag " << i;
    EXPECT_EQ(scan.ThumbsMaxSize, 5);
    EXPECT_EQ(scan.CompressedTarLimitMiB, 7u);
    EXPECT_EQ(scan.ContentHashes, THashKind::Sha256);
    // Only a recognised hash name selects a kind; an empty value and md5 both give None.
    for (const char* kind : {"", "md5"})
        EXPECT_EQ(Load(std::string("[Scan]\nContentHashes=") + kind, languages).ContentHashes,
                  THashKind::None)
            << kind;
    // A limit that is no positive number keeps the default of 1 GiB.
    for (const char* limit : {"0", "-5", "lots", "4294967296"})
        EXPECT_EQ(
            Load(std::string("[Archives]\nCompressedTarLimit=") + limit, languages).CompressedTarLimitMiB,
            1024u)
            << limit;
    // Limits past 2^31 MiB are written and read as the unsigned number they are.
    {
        TIniFile big;
        TProgramOptions options;
        // The value is saved to a fresh document whose text is parsed and loaded again, so the
        // number must survive its written form.
        options.CompressedTarLimitMiB = 3'000'000'000u;
        SaveProgramOptions(big, options, "", TWindowLayout{});
        EXPECT_EQ(
            LoadProgramOptions(TIniFile::FromText(big.ToText()), languages.path()).CompressedTarLimitMiB,
            3'000'000'000u);
    }
    // The record's defaults and the settings defaults agree.
    const TScanOptions fromEmpty = BuildScanOptions(TProgramOptions{});
    // The same member list checks that a default TProgramOptions builds the scan record's default
    // flags.
    for (const auto flag : flags)
        EXPECT_EQ(fromEmpty.*flag, defaults.*flag);
}

// Loading and then saving the same document keeps unknown sections and keys. Existing sections
// stay first, and the others are appended in the order the save writes them.
TEST(ProgramOptions, SaveWritesEveryKeyAndKeepsForeignOnes)
{
    LanguagesFolder languages;
    auto ini = TIniFile::FromText("[General]\nForeign=keep\nSnd_Open=/old.wav\n[Unknown]\nx=1\n"
                                  "[Language]\nPath=DEXOR_FRA.lng\n");
    TProgramOptions options = LoadProgramOptions(ini, languages.path());
    EXPECT_EQ(options.Sound("Snd_Open"), "/old.wav");
    options.SetSound("Snd_Open", ""); // cleared: the key is emptied too
    options.SetSound("Snd_Scan", "/done.wav");
    // clWindow is written as the negative number -2147483643, and a reread must turn it back into
    // clWindow.
    options.Colors.Folder = clWindow; // a system colour: written negative
    options.DialogsFont.StrikeOut = true;
    options.SearchRecurse = false;
    options.ContentPlugins = {{"audioinfo.wdx", false}};
    // bad=name.wcx holds "=" and so cannot be written as a key; it is left out of the file, and
    // the reread table lacks it.
    options.PackerPlugins = {{"zip.wcx", true}, {"bad=name.wcx", true}};
    const TWindowLayout layout{10, 20, 600, 800, 2, 120};
    SaveProgramOptions(ini, options, "/home/u/c.zkc", layout);

    EXPECT_EQ(ini.ReadString("General", "Foreign", ""), "keep");
    EXPECT_EQ(ini.ReadString("Unknown", "x", ""), "1");
    EXPECT_EQ(ini.ReadString("General", "Snd_Open", "x"), "");
    EXPECT_EQ(ini.ReadString("Colors", "Folder", ""), "-2147483643");
    EXPECT_EQ(ini.ReadString("Language", "Path", ""), "DEXOR_ENG.lng"); // the fallback is written back
    EXPECT_EQ(ini.ReadString("General", "LastCatalog", ""), "/home/u/c.zkc");
    EXPECT_EQ(ini.ReadString("Plugins", "audioinfo.wdx", ""), "0");
    EXPECT_EQ(ini.ReadString("SearchList", "Recurse", ""), "0");
    EXPECT_FALSE(ini.ValueExists("Plugins", "bad=name.wcx"));
    // These counts pin how many keys each section gets, so adding or removing a saved option shows
    // up here.
    EXPECT_EQ(ini.Keys("Font").size(), 28u);
    EXPECT_EQ(ini.Keys("FileList").size(), 11u);
    EXPECT_EQ(ini.Keys("Thumbs").size(), 8u);
    EXPECT_EQ(ini.Sections(),
              (std::vector<std::string>{"General", "Unknown", "Language", "Interface", "Catalogs", "Font",
                                        "Colors", "FileList", "SearchList", "Scan", "Archives",
                                        "Descriptions", "Thumbs", "Plugins"}));
    // Reading the layout with an empty current layout must return exactly what was saved.
    EXPECT_EQ(ReadWindowLayout(ini, {}), layout);

    TProgramOptions reread = LoadProgramOptions(ini, languages.path());
    EXPECT_EQ(reread.Colors.Folder, clWindow);
    EXPECT_EQ(reread.DialogsFont, options.DialogsFont);
    EXPECT_FALSE(reread.SearchRecurse);
    EXPECT_EQ(reread.Sound("Snd_Scan"), "/done.wav");
    EXPECT_EQ(reread.Sound("Snd_Open"), "");
    // Only Snd_Scan is kept as a sound; the emptied Snd_Open is not listed.
    EXPECT_EQ(reread.Sounds.size(), 1u);
    EXPECT_EQ(reread.PackerPlugins, (std::vector<TPluginEntryState>{{"zip.wcx", true}}));

    // A second save over the first changes nothing: values are replaced in place.
    const std::string once = ini.ToText();
    SaveProgramOptions(ini, reread, "/home/u/c.zkc", layout);
    EXPECT_EQ(ini.ToText(), once);
}

// Keys missing from the file keep the current layout's values, and Width=900 replaces the fourth
// field.
TEST(ProgramOptions, WindowLayoutKeepsCurrentValuesForMissingKeys)
{
    const TWindowLayout current{1, 2, 3, 4, 1, 5};
    EXPECT_EQ(ReadWindowLayout(TIniFile::FromText("[General]\nWidth=900\nHeight=x\n"), current),
              (TWindowLayout{1, 2, 3, 900, 0, 5}));
}
