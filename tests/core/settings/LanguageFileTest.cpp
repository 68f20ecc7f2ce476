#include "core/settings/LanguageFile.h"

#include "core/settings/LegacyText.h"
#include "core/settings/MessageTable.h"
#include "core/settings/ProgramOptions.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>

using namespace dexorin;

namespace {

// tests/data/settings/ is laid out as a program data folder:
//   Languages/DEXOR_RUS.lng     Windows-1251, Header + Messages + frmOptions
//   Languages/DEXOR_TUR.lng     Windows-1254, Header + frmMain
//   Languages/DEXOR_GER.lng     Windows-1252, Header + frmMain
//   Languages/NotALanguage.lng  UTF-8, no Header
const std::string kProgramFolder = std::string(DEXORIN_TEST_DATA_DIR) + "/settings/";

} // namespace

TEST(LegacyText, DecodesByCharsetOnlyWhenNotUtf8)
{
    const struct {
        std::string bytes;
        std::uint8_t charset;
        std::string utf8;
    } cases[] = {
        {"plain", 204, "plain"},
        {"\xC8\xEC\xFF", 204, "Имя"},
        {"\xA8\xB8\xB9", 204, "Ёё№"},
        {"\xD0\xDD\xDE\xF0\xFD\xFE", 162, "ĞİŞğış"},
        {"\x80 \xE4\xF6", 0, "€ äö"},
        {"\x80 \xE4\xF6", 1, "€ äö"},        // any other character set: Windows-1252
        {"\x81\x8D", 0, "\xC2\x81\xC2\x8D"}, // undefined bytes become C1 controls
        {"Gr\xC3\xB6\xC3\x9F"
         "e",
         204, "Größe"}, // valid UTF-8 is left alone
    };
    for (const auto& c : cases)
        EXPECT_EQ(DecodeLegacyText(c.bytes, c.charset), c.utf8) << c.bytes;
}

TEST(LanguageFile, LegacyFilesDecodeInTheirLanguagesCodePage)
{
    const struct {
        const char* file;
        const char* section;
        const char* caption;
        std::uint8_t charset;
    } cases[] = {
        {"DEXOR_RUS.lng", "frmOptions", "Настройки", 204},
        {"DEXOR_TUR.lng", "frmMain", "Kataloğu Şimdi İşle ığş", 162},
        {"DEXOR_GER.lng", "frmMain", "Größe €", 1},
    };
    for (const auto& c : cases) {
        const auto file = TLanguageFile::Open(LanguageFilePath(kProgramFolder, c.file), "");
        EXPECT_TRUE(file.HasHeader()) << c.file;
        EXPECT_EQ(file.Charset(), c.charset) << c.file;
        EXPECT_EQ(file.Window(c.section).Caption("old"), c.caption) << c.file;
    }
    const auto russian = TLanguageFile::Open(LanguageFilePath(kProgramFolder, "DEXOR_RUS.lng"), "");
    EXPECT_EQ(russian.Header().Language, "Русский");
    EXPECT_EQ(russian.Header().Version, "1.20");
}

TEST(LanguageFile, OpeningTriesThePathThenTheProgramFolder)
{
    // A relative path that is not a language file where we stand is looked up in the program folder.
    const auto found = TLanguageFile::Open("Languages/DEXOR_RUS.lng", kProgramFolder);
    EXPECT_EQ(found.Path(), kProgramFolder + "Languages/DEXOR_RUS.lng");
    EXPECT_TRUE(found.HasHeader());

    // A file without a Header is passed over for the second path, even when that one is missing.
    const auto headerless = TLanguageFile::Open(kProgramFolder + "Languages/NotALanguage.lng", "/nowhere/");
    EXPECT_EQ(headerless.Path(), "/nowhere/" + kProgramFolder + "Languages/NotALanguage.lng");
    EXPECT_TRUE(headerless.Ini().Sections().empty());

    // Found nowhere: an empty file that leaves every text and the message table alone.
    const auto missing = TLanguageFile::Open("DEXOR_XYZ.lng", kProgramFolder);
    EXPECT_FALSE(missing.HasHeader());
    TMessageTable messages;
    EXPECT_FALSE(missing.ApplyMessages(messages));
    EXPECT_EQ(messages.Message("STR_NAME"), "Name");
    EXPECT_EQ(missing.Window("frmMain").Text("bbOk", "OK"), "OK");
}

TEST(LanguageFile, MessagesSectionReplacesTheTable)
{
    const auto russian = TLanguageFile::Open(LanguageFilePath(kProgramFolder, "DEXOR_RUS.lng"), "");
    TMessageTable messages;
    ASSERT_TRUE(russian.ApplyMessages(messages));
    EXPECT_EQ(messages.Message("STR_NAME"), "Имя");
    EXPECT_EQ(messages.Message("STR_ABORT"), ""); // absent from the file: empty now
}

TEST(LanguageFile, ComboBoxNumbering)
{
    const auto file = TLanguageFile::FromText("[frmReport]\ncbDepth_Item0=Alles\ncbDepth_Item1=Eine\n"
                                              "cbDepth_Item3=Drei\ncbDepth_Prefix=P\n"
                                              "cbEmpty_Item0=\n",
                                              "DEXOR_GER.lng");
    const TWindowTexts window = file.Window("FRMREPORT");
    EXPECT_EQ(window.ComboItems("cbDepth", {"a", "b", "c", "d", "e"}),
              (std::vector<std::string>{"Alles", "Eine", "P 1", "Drei", "P 2"}));
    // No keys at all: each item is its own text, a blank and its running number.
    EXPECT_EQ(window.ComboItems("cbSound", {"Scanning", "Synchronization"}),
              (std::vector<std::string>{"Scanning 1", "Synchronization 2"}));
    // An existing key with an empty value is a translation to empty text.
    EXPECT_EQ(window.ComboItems("cbEmpty", {"x"}), (std::vector<std::string>{""}));
}

TEST(LanguageFile, ControlTextsAndTheTabBlankRule)
{
    const auto file = TLanguageFile::FromText("[frmMain]\nbbOk=Gut\nbbOk_Hint=Hinweis\nlbFiles_Item1=Zwei\n"
                                              "hcFiles_Section2=Datum\ntbPages_Tab0=Baum\n",
                                              "DEXOR_GER.lng");
    const TWindowTexts window = file.Window("frmMain");
    EXPECT_EQ(window.Caption("Dexorin"), "Dexorin");
    EXPECT_EQ(window.Text("BBOK", "OK"), "Gut");
    EXPECT_EQ(window.Hint("bbOk", ""), "Hinweis");
    EXPECT_EQ(window.Hint("bbCancel", "Cancel it"), "Cancel it");
    EXPECT_EQ(window.ListItems("lbFiles", {"one", "two", "three"}),
              (std::vector<std::string>{"one", "Zwei", "three"}));
    EXPECT_EQ(window.HeaderSection("hcFiles", 2, "Date"), "Datum");
    EXPECT_EQ(window.TabCaption("tbPages", 0, "Tree"), " Baum ");
    // Without a key the tab keeps its caption and gains a blank at each end on every application.
    std::string caption = "Search";
    caption = window.TabCaption("tbPages", 1, caption);
    caption = window.TabCaption("tbPages", 1, caption);
    EXPECT_EQ(caption, "  Search  ");
}

TEST(LanguageFile, ShippedEnglishFileMatchesTheBuiltInTable)
{
    // The build stages the data folder beside the test programs.
    const std::string programFolder = std::string(DEXORIN_BIN_DIR) + "/";
    const auto english = TLanguageFile::Open(LanguageFilePath(programFolder, "DEXOR_ENG.lng"), "");
    ASSERT_TRUE(english.HasHeader());
    EXPECT_EQ(english.Header().Language, "English");
    EXPECT_EQ(english.Charset(), 0);
    TMessageTable fromFile;
    ASSERT_TRUE(english.ApplyMessages(fromFile));
    const auto builtIn = BuiltInMessages();
    ASSERT_EQ(fromFile.Entries().size(), builtIn.size());
    for (std::size_t i = 0; i < builtIn.size(); ++i) {
        EXPECT_EQ(fromFile.Entries()[i].first, builtIn[i].Key);
        EXPECT_EQ(fromFile.Entries()[i].second, builtIn[i].Text) << builtIn[i].Key;
    }
}

TEST(LanguageFile, LanguageListHoldsOnlyMatchingFiles)
{
    std::string pattern = (std::filesystem::temp_directory_path() / "dexorin-langs-XXXXXX").string();
    const std::filesystem::path folder = ::mkdtemp(pattern.data());
    std::filesystem::create_directories(folder / "Languages" / "DEXOR_DIR.lng");
    for (const char* name : {"DEXOR_RUS.lng", "dexor_tur.LNG", "DEXOR_ENG.lng", "README.txt", "DEXOR_X.bak"})
        std::ofstream(folder / "Languages" / name) << "[Header]\n";
    EXPECT_EQ(ListLanguageFiles(folder.string() + "/"),
              (std::vector<std::string>{"DEXOR_ENG.lng", "DEXOR_RUS.lng", "dexor_tur.LNG"}));
    EXPECT_TRUE(ListLanguageFiles("/nonexistent/").empty());
    std::filesystem::remove_all(folder);
}

TEST(LanguageFile, ApplyingGivesMessagesAndCharset)
{
    TMessageTable messages;
    TFontOptions font;
    const auto file = ApplyLanguage("Languages/DEXOR_RUS.lng", kProgramFolder, &messages, &font);
    EXPECT_EQ(file.Path(), kProgramFolder + "Languages/DEXOR_RUS.lng");
    EXPECT_EQ(messages.Message("STR_NAME"), "Имя");
    EXPECT_EQ(font.Charset, 204);
    // Without a table or font only the file is opened.
    EXPECT_TRUE(ApplyLanguage("Languages/DEXOR_TUR.lng", kProgramFolder, nullptr, nullptr).HasHeader());

    TProgramOptions options;
    SetLanguageCharsets(options, "DEXOR_TUR.lng");
    for (const auto* f :
         {&options.TreeFont, &options.FileListFont, &options.SearchListFont, &options.DialogsFont})
        EXPECT_EQ(f->Charset, 162);
}

TEST(LanguageFile, CommandLineLanguage)
{
    using Args = std::vector<std::string>;
    EXPECT_EQ(LanguageFromCommandLine(Args{"/L", "/tmp/x.lng"}), "/tmp/x.lng");
    EXPECT_EQ(LanguageFromCommandLine(Args{"/l", "DEXOR_RUS.lng", "more"}), "DEXOR_RUS.lng");
    EXPECT_EQ(LanguageFromCommandLine(Args{"/l"}), std::nullopt);
    EXPECT_EQ(LanguageFromCommandLine(Args{"catalog.zkc", "/l"}), std::nullopt);
    EXPECT_EQ(LanguageFromCommandLine(Args{}), std::nullopt);
}
