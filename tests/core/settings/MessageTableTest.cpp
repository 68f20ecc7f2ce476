/*
 * Tests for TMessageTable, a key-to-text table of interface messages. It starts from the built-in
 * English list, can be replaced as a whole from an ini document's Messages section, and answers
 * lookups ignoring key case, with empty text for absent keys. Helper functions escape line breaks
 * for storage and choose column titles from built-in or table keys.
 */
#include "core/settings/MessageTable.h"

#include "core/settings/IniFile.h"
#include "core/util/Text.h"

#include <gtest/gtest.h>
#include <set>

using namespace dexorin;

// The indexes pin the order of the built-in list, and SetReplacesInPlaceAndEmptyRemoves relies on
// STR_NAME sitting at position 40. Each text must be non-empty and each key unique.
TEST(MessageTable, BuiltInTableHasItsKeysInOrder)
{
    const auto builtIn = BuiltInMessages();
    ASSERT_EQ(builtIn.size(), 102u);
    EXPECT_EQ(builtIn.front().Key, "STR_PLUGINPATH");
    EXPECT_EQ(builtIn[23].Key, "STR_HOMEPAGE");
    EXPECT_EQ(builtIn[76].Key, "STR_WCXPATH");
    EXPECT_EQ(builtIn[82].Key, "STR_FILENOTFOUND");
    EXPECT_EQ(builtIn[89].Key, "STR_QUERYNAME");
    EXPECT_EQ(builtIn[92].Key, "STR_LIBRARYSKIPPED");
    EXPECT_EQ(builtIn.back().Key, "STR_SEARCHSUBFOLDERS");
    std::set<std::string_view> keys;
    for (const auto& message : builtIn) {
        EXPECT_FALSE(message.Text.empty()) << message.Key;
        EXPECT_TRUE(keys.insert(message.Key).second) << "duplicate " << message.Key;
    }

    const TMessageTable table;
    EXPECT_EQ(table.Entries().size(), 102u);
    EXPECT_EQ(table.Message("STR_PLUGINPATH"), "Plugins\\WDX\\");
    EXPECT_EQ(table.Message("str_needsaving"),
              "Current catalog has been modified. Do you want to save changes?");
    // Stored texts hold real line-break characters, here a line feed followed by a carriage
    // return.
    EXPECT_EQ(
        table.Message("STR_CONFIRMDELONSYNC"),
        "Object \"%s\" does not exists on media anymore.\n\rDo you want to delete this object from catalog?");
    EXPECT_EQ(table.Message("NO_SUCH_KEY"), "");
}

TEST(MessageTable, MessagesSectionReplacesTheWholeTable)
{
    TMessageTable table;
    const auto ini = TIniFile::FromText("[Header]\nLanguage=Test\n[Messages]\n"
                                        "STR_NAME=Nom\n"
                                        "STR_ABORT=Line one\\n\\rline two \\x\n"
                                        "STR_EMPTY=\n"
                                        "STR_NAME=second ignored\n");
    // Only the Messages section counts, and the first STR_NAME wins. An empty value adds no entry.
    // The escapes \n and \r become line breaks, while an unknown escape such as \x stays as
    // written. Built-in keys absent from the file are dropped, leaving two entries.
    ASSERT_TRUE(table.ReplaceFrom(ini));
    ASSERT_EQ(table.Entries().size(), 2u);
    EXPECT_EQ(table.Message("STR_NAME"), "Nom");
    EXPECT_EQ(table.Message("STR_ABORT"), "Line one\n\rline two \\x");
    EXPECT_EQ(table.Message("STR_NEEDSAVING"), ""); // the file lacks it: the prompt reads empty
    EXPECT_FALSE(table.Contains("STR_EMPTY"));
    // Texts the program shows whatever the file lacks fall back to the built-in English.
    EXPECT_EQ(MessageOrBuiltIn(table, "str_filterplain"), "Dexorin Catalog");
    EXPECT_EQ(MessageOrBuiltIn(table, "STR_NAME"), "Nom");
    EXPECT_EQ(MessageOrBuiltIn(table, "NO_SUCH_KEY"), "");

    // ReplaceFrom returns false and keeps the table when there is no Messages section;
    // LoadDefaults then restores the built-in list.
    EXPECT_FALSE(table.ReplaceFrom(TIniFile::FromText("[Header]\nLanguage=X\n")));
    EXPECT_EQ(table.Message("STR_NAME"), "Nom"); // no Messages section: unchanged
    table.LoadDefaults();
    EXPECT_EQ(table.Message("STR_NAME"), "Name");
}

// Set on an existing key, in any case, overwrites it at its position. An empty text removes the
// key, and a new key is appended at the end.
TEST(MessageTable, SetReplacesInPlaceAndEmptyRemoves)
{
    TMessageTable table;
    table.Set("str_name", "Title");
    EXPECT_EQ(table.Entries()[40].second, "Title");
    table.Set("STR_NAME", "");
    EXPECT_FALSE(table.Contains("STR_NAME"));
    table.Set("CUSTOM", "c");
    EXPECT_EQ(table.Entries().back(), (TMessageTable::TEntry{"CUSTOM", "c"}));
}

// Escaping must remove every CR and LF, and unescaping must restore each built-in text exactly. A
// trailing lone backslash is kept.
TEST(MessageTable, EscapesRoundTripEveryBuiltInText)
{
    for (const auto& message : BuiltInMessages()) {
        const std::string escaped = EscapeLineBreaks(message.Text);
        EXPECT_EQ(escaped.find_first_of("\r\n"), std::string::npos);
        EXPECT_EQ(UnescapeMessageText(escaped), message.Text) << message.Key;
    }
    EXPECT_EQ(UnescapeMessageText("a\\"), "a\\");
}

// Ids -1 to -6 name the fixed columns with built-in text. The other ids shown look up the given
// key, so -7 with STR_TEXT gives Text and a key missing from the table gives empty text.
TEST(MessageTable, ColumnTitleUsesBuiltInKeysThenTheGivenKey)
{
    TMessageTable table;
    table.Set("audioinfo.wdx\x11"
              "Artist",
              "Artist");
    const struct {
        int id;
        const char* key;
        const char* title;
    } cases[] = {
        {-1, "", "Name"},
        {-2, "", "Ext"},
        {-3, "", "Path"},
        {-4, "", "Size"},
        {-5, "", "Date"},
        {-6, "", "Attributes"},
        {3,
         "audioinfo.wdx\x11"
         "Artist",
         "Artist"},
        {-7, "STR_TEXT", "Text"},
        {5, "missing", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ColumnTitle(c.id, c.key, table), c.title) << c.id;
}
