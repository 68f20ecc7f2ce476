// The stored column layout across a language change, and the Select Columns editing rules.

#include "core/settings/ColumnLayout.h"

#include "core/settings/IniFile.h"
#include "core/settings/MessageTable.h"
#include "core/settings/SelectColumns.h"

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
