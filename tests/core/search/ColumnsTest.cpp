/*
 * Checks how column sets for the contents and results lists are built from built-in columns,
 * information columns and plug-in fields. It also checks how a stored layout is read from and
 * written back to an INI section, and how header clicks and column toggles move the sort key. Each
 * test builds a set with BuildColumnSet and changes it through ApplyStoredLayout, ClickHeader or
 * ToggleColumn. It then checks the set, the sort key, or the header that RebuildHeader makes from
 * them.
 */
#include "core/settings/Columns.h"

#include "core/catalog/Catalog.h"
#include "core/settings/IniFile.h"
#include "core/settings/MessageTable.h"

#include <gtest/gtest.h>

namespace dexorin {
namespace {

// One plug-in has three fields, of which only the two named ones become columns; the second
// plug-in has no fields and adds no column.
std::vector<TPluginEntry> Plugins()
{
    TPluginEntry audio{"audioinfo.wdx", "", kPluginRecordType, 0, {}};
    audio.Fields.push_back({"Bitrate",
                            "audioinfo.wdx\x11"
                            "Bitrate",
                            2,
                            0,
                            {}});
    audio.Fields.push_back({"", "", 8, 1, {}}); // unnamed: no column
    audio.Fields.push_back({"-", "audioinfo.wdx\x11-", 8, 2, {}});
    TPluginEntry empty{"none.wdx", "", kPluginRecordType, 0, {}};
    return {audio, empty};
}

TEST(ColumnsTest, SetsHoldBuiltInInformationAndPluginColumns)
{
    const TMessageTable messages;
    const TColumnSet contents = BuildColumnSet(TColumnList::Contents, messages, Plugins());
    const TColumnSet results = BuildColumnSet(TColumnList::Results, messages, Plugins());
    // Contents has 5 built-in columns, 31 information columns and the 2 plug-in columns; results
    // adds one more built-in column, Path at index 2.
    ASSERT_EQ(contents.size(), 5u + 31u + 2u);
    ASSERT_EQ(results.size(), 6u + 31u + 2u);
    EXPECT_EQ(results[2].Key, "Path");
    EXPECT_EQ(results[2].Width, 120);
    EXPECT_EQ(contents[0], (TMySection{"Name", "Name", 255, 200, true, true, true, -1}));
    // The information columns start at index 5 with id -7 and count down, so index 35, the 31st of
    // them, has id -37.
    EXPECT_EQ(contents[5], (TMySection{"001", "Channel Mode", 255, 80, false, false, false, -7}));
    EXPECT_EQ(contents[35].ColumnId, -37);
    EXPECT_EQ(contents[36], (TMySection{"audioinfo.wdx\x11"
                                        "Bitrate",
                                        "Bitrate", 2, 80, false, false, false, 0}));
    EXPECT_EQ(contents[37].Caption, "-");
}

TEST(ColumnsTest, StoredLayoutIsReadAndWritten)
{
    const TMessageTable messages;
    TColumnSet set = BuildColumnSet(TColumnList::Contents, messages, {});
    TMySortType key;
    // Each value reads as sort flag and width: 0 unsorted, 1 ascending, 2 descending, as the write
    // below bears out. Gone names no column and is skipped.
    const TIniFile ini =
        TIniFile::FromText("[FileColumns]\nName=0|150\nSize=2|250\nDate=abc\nExt=\nGone=1|5\n"
                           "001=1|90\n");
    ApplyStoredLayout(set, ini, "FileColumns", key);
    EXPECT_EQ(set[0].Width, 150);
    EXPECT_FALSE(set[0].Sorted);
    EXPECT_TRUE(set[2].Sorted);
    EXPECT_EQ(set[2].Width, 250);
    EXPECT_EQ(set[3].Width, 120);                 // not a number: the built-in width stays
    EXPECT_EQ(set[1].Width, 60);                  // empty likewise
    EXPECT_TRUE(set[5].Visible);                  // an information column named by the layout shows
    // -7 is the id of information column 001, which is read after Size, so its ascending sort
    // replaces the descending sort of Size.
    EXPECT_EQ(key, (TMySortType{-6 - 1, false})); // the last sorted key read wins
    EXPECT_TRUE(set[5].Sorted);

    TMySortType sizeKey{kColumnSize, true};
    set[5].Sorted = false;
    set[5].Visible = false;
    set[1].Visible = false; // hidden built-in columns are not stored
    TIniFile out = TIniFile::FromText("[FileColumns]\nExt=0|60\n");
    // Only the descending flag is passed: the sorted Size column is written as 2 and the others as
    // 0, and the section's old Ext line does not survive.
    WriteStoredLayout(set, out, "FileColumns", sizeKey.Descending);
    EXPECT_EQ(out.ToText(), "[FileColumns]\nName=0|150\nSize=2|250\nDate=0|120\nAttributes=0|80\n");

    TColumnSet untouched = BuildColumnSet(TColumnList::Contents, messages, {});
    // An empty INI file leaves every column exactly as built.
    ApplyStoredLayout(untouched, TIniFile(), "FileColumns", key);
    EXPECT_EQ(untouched, BuildColumnSet(TColumnList::Contents, messages, {}));
}

TEST(ColumnsTest, HidingTheSortedColumnMovesTheSortToName)
{
    const TMessageTable messages;
    TColumnSet set = BuildColumnSet(TColumnList::Results, messages, {});
    TMySortType key;
    ASSERT_TRUE(ClickHeader(set, 3, key)); // Size
    ASSERT_TRUE(ClickHeader(set, 3, key)); // again: descending
    EXPECT_EQ(key, (TMySortType{kColumnSize, true}));
    EXPECT_EQ(RebuildHeader(set, key).Sections[3].SortImage, 1);

    ASSERT_TRUE(ToggleColumn(set, kColumnSize, false));
    const THeaderLayout header = RebuildHeader(set, key);
    EXPECT_TRUE(header.ResortByName);
    EXPECT_EQ(key, (TMySortType{kColumnName, false}));
    // Five sections remain after Size is dropped: Name 200, Ext 60, Path 120, Date 120 and
    // Attributes 80.
    ASSERT_EQ(header.Sections.size(), 5u);
    EXPECT_EQ(header.Sections[0].SortImage, 0);
    EXPECT_EQ(header.TotalWidth, 200 + 60 + 120 + 120 + 80);
    EXPECT_TRUE(set[0].Sorted);
    EXPECT_FALSE(set[3].Sorted);

    // Information columns toggle by inverting; an unknown tag changes nothing.
    EXPECT_TRUE(ToggleColumn(set, -10, false));
    // Id -10 is three after -7, so it sits at index 6 + 3, after the six built-in columns of the
    // results set; passing false still shows it.
    EXPECT_TRUE(set[6 + 3].Visible);
    EXPECT_FALSE(ToggleColumn(set, 99, true));
    // Header indexes count visible sections only, so after Name, Ext, Path, Date and Attributes,
    // section 5 is this column. Its key, 004, follows 001 at id -7.
    ASSERT_TRUE(ClickHeader(set, 5, key)); // the visible "Bitrate" information column
    EXPECT_EQ(key, (TMySortType{std::string("004"), false}));
    // There is no section 6, so the click changes nothing.
    EXPECT_FALSE(ClickHeader(set, 6, key));
}

} // namespace
} // namespace dexorin
