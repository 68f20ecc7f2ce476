/*
 * Tests translation from a language file: reloading the message table, tab captions, combo-box
 * items, and splitting hints into a short and a long part. Each case parses language text in
 * memory through Lang and checks the translated strings against the English defaults.
 */
#include "core/settings/WindowLanguage.h"

#include <gtest/gtest.h>

using namespace dexorin;

namespace {
// Parses the text as a language file under a fixed file name, without touching the disk.
TLanguageFile Lang(std::string_view text)
{
    return TLanguageFile::FromText(text, "DEXOR_GER.lng");
}
} // namespace

TEST(WindowLanguage, ReloadKeepsEnglishForKeysTheFileLacks)
{
    TMessageTable messages;
    messages.Set("STR_NEEDSAVING", "left over from an earlier language");
    // The file's \n escape becomes a real line feed; a key the file lacks goes back to its English
    // default, not the earlier value; a key it has is taken.
    ASSERT_TRUE(
        ReloadMessages(messages, Lang("[Messages]\nSTR_UNABLEOPEN=Kann nicht\\nöffnen\nSTR_NEW=neu\n")));
    EXPECT_EQ(messages.Message("STR_UNABLEOPEN"), "Kann nicht\nöffnen");
    EXPECT_EQ(messages.Message("STR_NEEDSAVING"),
              "Current catalog has been modified. Do you want to save changes?");
    EXPECT_EQ(messages.Message("STR_NEW"), "neu");

    messages.Set("STR_NAME", "kept");
    // A file with no [Messages] section makes ReloadMessages return false and leaves the table as
    // it was.
    EXPECT_FALSE(ReloadMessages(messages, Lang("[frmMain]\nCaption=x\n")));
    EXPECT_EQ(messages.Message("STR_NAME"), "kept");
}

TEST(WindowLanguage, TabCaptionsDoNotGrowWhenAppliedAgain)
{
    const TLanguageFile file = Lang("[frmMain]\ntcLeft_Tab1=Suche\n");
    std::string tab0 = " Browse ", tab1 = " Search ";
    // Applying three times must give the same result: the spaces around the current caption stay
    // around the translated word instead of piling up each round, and tab 0, which has no key,
    // stays English.
    for (int round = 0; round < 3; ++round) {
        tab0 = TabCaption(file, "frmMain", "tcLeft", 0, tab0);
        tab1 = TabCaption(file, "frmMain", "tcLeft", 1, tab1);
    }
    EXPECT_EQ(tab0, " Browse ");
    EXPECT_EQ(tab1, " Suche ");
}

TEST(WindowLanguage, ComboItemsAreNumberedOnlyWhereTheFileAsks)
{
    const std::vector<std::string> items = {"Unlimited", "Current", "Levels", "Levels"};
    const struct {
        const char* text;
        std::optional<std::vector<std::string>> expected;
    } cases[] = {
        {"[frmReport]\n", std::nullopt},
        {"[frmReport]\nOther_Prefix=x\n", std::nullopt},
        {"[frmReport]\ncbDepth_Item1=Aktuell\n",
         std::vector<std::string>{"Unlimited", "Aktuell", "Levels", "Levels"}},
        {"[frmReport]\ncbDepth_Item0=Alle\ncbDepth_Item1=Aktuell\ncbDepth_Prefix=Tiefe:\n",
         std::vector<std::string>{"Alle", "Aktuell", "Tiefe: 1", "Tiefe: 2"}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(TranslatedComboItems(Lang(c.text), "frmReport", "cbDepth", items), c.expected) << c.text;
}

TEST(WindowLanguage, SplitHint)
{
    const struct {
        const char* hint;
        const char* shortPart;
        const char* longPart;
    } cases[] = {
        {"New|Create new catalog", "New", "Create new catalog"},
        {"Add File|Add new file(s) into the catalog ", "Add File", "Add new file(s) into the catalog "},
        {"Open selected object(s)", "Open selected object(s)", "Open selected object(s)"},
        {"a|b|c", "a", "b|c"},
        {"", "", ""},
    };
    for (const auto& c : cases) {
        const THintParts parts = SplitHint(c.hint);
        EXPECT_EQ(parts.Short, c.shortPart) << c.hint;
        EXPECT_EQ(parts.Long, c.longPart) << c.hint;
    }
}
