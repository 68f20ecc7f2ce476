// The stored column layout across a language change, and the Select Columns editing rules.

#include "core/settings/ColumnLayout.h"

#include "core/settings/IniFile.h"
#include "core/settings/MessageTable.h"
#include "core/settings/SelectColumns.h"

#include <algorithm>
#include <gtest/gtest.h>

using namespace dexorin;

namespace {
const TMySection& ById(const TColumnSet& set, int id)
{
    for (const TMySection& c : set)
        if (c.ColumnId == id) return c;
    throw std::logic_error("no such column");
}

TMessageTable German()
{
    TMessageTable m;
    m.Set("STR_NAME", "Name");
    m.Set("STR_SIZE", "Größe");
    m.Set("STR_DATE", "Datum");
    return m;
}
} // namespace

TEST(ColumnLayout, SurvivesALanguageChange)
{
    const TMessageTable english;
    TColumnSet set = BuildColumnSet(TColumnList::Contents, english, {});
    TMySortType key;
    ToggleColumn(set, kColumnExt, false);
    for (TMySection& c : set)
        if (c.ColumnId == kColumnSize) c.Width = 250;
    ASSERT_TRUE(ClickHeader(set, 1, key)); // Size: Name, Size, Date, Attributes are visible
    ASSERT_TRUE(ClickHeader(set, 1, key)); // descending
    TIniFile ini;
    WriteColumnLayout(set, ini, "FileColumns", key.Descending);
    EXPECT_EQ(ini.ReadString("FileColumns", "Size", ""), "2|250"); // what older releases read

    // Read back under another language: the heading keys match nothing, the numbers do.
    TColumnSet german = BuildColumnSet(TColumnList::Contents, German(), {});
    TMySortType germanKey;
    ApplyColumnLayout(german, ini, "FileColumns", germanKey);
    EXPECT_EQ(ById(german, kColumnSize).Width, 250);
    EXPECT_TRUE(ById(german, kColumnSize).Sorted);
    EXPECT_EQ(germanKey, (TMySortType{kColumnSize, true}));
    EXPECT_FALSE(ById(german, kColumnName).Sorted);
}

TEST(ColumnLayout, OlderSectionsAndBadWidths)
{
    const TMessageTable english;
    TColumnSet set = BuildColumnSet(TColumnList::Results, english, {});
    TMySortType key;
    const TIniFile ini = TIniFile::FromText("[SearchColumns]\nName=0|999999\nPath=1|-5\nDate=|x\n");
    ApplyColumnLayout(set, ini, "SearchColumns", key);
    EXPECT_EQ(ById(set, kColumnName).Width, kMaxColumnWidth);
    EXPECT_EQ(ById(set, kColumnPath).Width, kMinColumnWidth);
    EXPECT_EQ(ById(set, kColumnDate).Width, 120); // not a number: the built-in width
    EXPECT_EQ(key, (TMySortType{kColumnPath, false}));
    EXPECT_EQ(set.front().ColumnId, kColumnName);
}

// Every shown column keeps its place, information and plug-in columns included; a plug-in column
// outlives a catalog without the plug-in; the section older releases read stays as it was.
TEST(ColumnLayout, OrderAndEveryKindOfColumnRoundTrip)
{
    const TMessageTable english;
    std::vector<TPluginEntry> plugins(1);
    plugins[0].Name = "media.wdx";
    plugins[0].Fields.resize(1);
    plugins[0].Fields[0].Name = "Codec";
    plugins[0].Fields[0].FieldType = 8;
    plugins[0].Fields[0].Key = "media.wdx\x11"
                               "Codec";
    const auto shown = [](const TColumnSet& set) {
        std::string text;
        for (const TMySection& c : set)
            if (c.Visible) text += (text.empty() ? "" : ",") + c.Caption + ":" + std::to_string(c.Width);
        return text;
    };

    TColumnSet set = BuildColumnSet(TColumnList::Contents, english, plugins);
    TMySortType key;
    ToggleColumn(set, InfoColumnId(1), true);
    ToggleColumn(set, 0, true);                                     // the plug-in field
    std::rotate(set.begin() + 2, set.begin() + 3, set.begin() + 4); // Date before Size
    for (TMySection& c : set)
        if (c.ColumnId == InfoColumnId(1)) c.Width = 90;
    ASSERT_EQ(shown(set), "Name:200,Ext:60,Date:120,Size:120,Attributes:80," +
                              ById(set, InfoColumnId(1)).Caption + ":90,Codec:80");
    const std::string expected = shown(set);
    ASSERT_TRUE(ClickHeader(set, 5, key)); // by the information column
    TIniFile ini;
    WriteColumnLayout(set, ini, "FileColumns", key.Descending);
    EXPECT_FALSE(ini.ValueExists("FileColumns", "-7")) << "older releases see built-in columns only";

    TColumnSet again = BuildColumnSet(TColumnList::Contents, english, plugins);
    TMySortType againKey;
    ApplyColumnLayout(again, ini, "FileColumns", againKey);
    EXPECT_EQ(shown(again), expected);
    EXPECT_EQ(againKey, key);

    // A catalog without the plug-in shows the rest and keeps the plug-in column for later.
    TColumnSet plain = BuildColumnSet(TColumnList::Contents, english, {});
    TMySortType plainKey;
    ApplyColumnLayout(plain, ini, "FileColumns", plainKey);
    EXPECT_EQ(shown(plain), expected.substr(0, expected.rfind(",Codec")));
    WriteColumnLayout(plain, ini, "FileColumns", plainKey.Descending);
    TColumnSet back = BuildColumnSet(TColumnList::Contents, english, plugins);
    ApplyColumnLayout(back, ini, "FileColumns", againKey);
    EXPECT_EQ(shown(back), expected);
}

TEST(SelectColumns, NameStaysFirstAndShownAndSeparatorsStayPut)
{
    const TMessageTable english;
    std::vector<TPluginEntry> plugins(1);
    plugins[0].Name = "media.wdx";
    plugins[0].Fields.resize(2);
    plugins[0].Fields[0].Name = "Bitrate";
    plugins[0].Fields[1].Name = "-";
    plugins[0].Fields[1].Id = 1;
    TSelectColumns dialog(BuildColumnSet(TColumnList::Contents, english, plugins), english);
    ASSERT_EQ(dialog.Count(), 5u + 31u + 2u);
    EXPECT_EQ(dialog.Text(0), "Name");
    EXPECT_EQ(dialog.Text(5 + 31), "media - Bitrate");

    struct Case {
        std::size_t item;
        bool show, hide, up, down, width;
    };
    const Case cases[] = {
        {0, false, false, false, false, true},           // Name
        {1, false, true, false, true, true},             // Ext: cannot pass above Name
        {2, false, true, true, true, true},              // Size
        {5, true, false, true, true, true},              // first information column, hidden
        {5 + 31 + 1, false, false, false, false, false}, // the "-" field, last
    };
    for (const Case& c : cases) {
        dialog.Select(c.item);
        EXPECT_EQ(dialog.CanShow(), c.show) << c.item;
        EXPECT_EQ(dialog.CanHide(), c.hide) << c.item;
        EXPECT_EQ(dialog.CanMoveUp(), c.up) << c.item;
        EXPECT_EQ(dialog.CanMoveDown(), c.down) << c.item;
        EXPECT_EQ(dialog.CanSetWidth(), c.width) << c.item;
    }
    dialog.SetChecked(0, false);
    EXPECT_TRUE(dialog.Checked(0));
}

TEST(SelectColumns, EditsACopyUntilTaken)
{
    const TMessageTable english;
    const TColumnSet original = BuildColumnSet(TColumnList::Contents, english, {});
    TSelectColumns dialog(original, english);
    dialog.Select(2); // Size
    dialog.Hide();
    dialog.SetWidth(5);
    dialog.MoveDown();
    EXPECT_EQ(dialog.Selected(), 3u);
    EXPECT_EQ(dialog.Text(3), "Size");
    EXPECT_FALSE(dialog.Result()[3].Visible);
    EXPECT_EQ(dialog.Result()[3].Width, kMinColumnWidth);
    // Cancel simply drops the dialog: the set it was opened on is as it was.
    EXPECT_EQ(original, BuildColumnSet(TColumnList::Contents, english, {}));
}
