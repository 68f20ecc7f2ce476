/*
 * Tests the settings sections: the recent-catalog list loaded from and saved to an INI section,
 * parsing and writing of stored column values of the form sort|width, and read-modify-write
 * updates of the settings file on disk. Each test builds an INI in memory with TIniFile::FromText,
 * or on disk in a fresh temporary folder, then drives one section helper and compares the
 * resulting text or values.
 */
#include "core/settings/IniFile.h"
#include "core/settings/RecentCatalogs.h"
#include "core/settings/SettingsFile.h"
#include "core/settings/StoredColumns.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <stdlib.h>

using namespace dexorin;

TEST(RecentCatalogs, ReadsAtMostTheLastFiveAndWritesTheWholeList)
{
    // Seven entries with an empty value at key 2: loading skips the empty value and keeps the last
    // five of the remaining six, so /a.zkc drops out.
    auto ini = TIniFile::FromText("[Recent]\n0=/a.zkc\n1=/b.zkc\n2=\n3=/c.zkc\n4=/d.zkc\n5=/e.zkc\n6=/f.zkc\n"
                                  "[After]\nk=v\n");
    TRecentCatalogs recent;
    recent.Load(ini);
    EXPECT_EQ(recent.Items(), (std::vector<std::string>{"/b.zkc", "/c.zkc", "/d.zkc", "/e.zkc", "/f.zkc"}));

    // Adding a name already listed leaves the list and its order as they are; adding /D.zkc then
    // pushes out the oldest entry, /b.zkc, so /c.zkc comes first and the new name last.
    recent.Add("/d.zkc"); // already listed
    recent.Add("/D.zkc"); // another file on Linux
    EXPECT_EQ(recent.Items().size(), 5u);
    EXPECT_EQ(recent.Items().front(), "/c.zkc");
    EXPECT_EQ(recent.Items().back(), "/D.zkc");
    // Remove reports whether the name was present, so the second call for the same name returns
    // false.
    EXPECT_TRUE(recent.Remove("/e.zkc"));
    EXPECT_FALSE(recent.Remove("/e.zkc"));
    // MenuItems lists every entry except the catalog passed in, here /d.zkc, and keeps their
    // order.
    EXPECT_EQ(recent.MenuItems("/d.zkc"), (std::vector<std::string>{"/c.zkc", "/f.zkc", "/D.zkc"}));

    recent.Add("/new\nInjected=1"); // a file name with a line feed cannot be stored as one line
    // The name with a line feed is not among the saved entries; the saved text puts [Recent] after
    // [After] and numbers its keys from 0 without a gap.
    recent.Save(ini);
    EXPECT_EQ(ini.ToText(), "[After]\nk=v\n[Recent]\n0=/c.zkc\n1=/d.zkc\n2=/f.zkc\n3=/D.zkc\n");
}

TEST(RecentCatalogs, OnlyTheCurrentCatalogLeavesAnEmptyMenu)
{
    TRecentCatalogs recent;
    recent.Add("/only.zkc");
    // When the only entry is the current catalog, MenuItems has nothing to show.
    EXPECT_TRUE(recent.MenuItems("/only.zkc").empty());
}

TEST(StoredColumns, ValuesParseIntoSortAndWidth)
{
    // Text before the first bar is the sort digit, a value with no bar is only a width, and a
    // width that is not plain decimal, or a value with a second bar, gives no width.
    const struct {
        const char* value;
        const char* sort;
        std::optional<std::int32_t> width;
    } cases[] = {
        {"2|250", "2", 250},
        {"0|80", "0", 80},
        {"120", "", 120},
        {"1|", "1", std::nullopt},
        {"", "", std::nullopt},
        {"1|wide", "1", std::nullopt},
        {"1|0x10", "1", std::nullopt},
        {"x|5|6", "x", std::nullopt},
    };
    for (const auto& c : cases) {
        const TStoredColumn column = ParseStoredColumn("Size", c.value);
        EXPECT_EQ(column.SortDigit, c.sort) << c.value;
        EXPECT_EQ(column.Width, c.width) << c.value;
    }
    // Sort digit 2 counts as descending, while 3 is not counted as ascending.
    EXPECT_TRUE(ParseStoredColumn("k", "2|1").SortedDescending());
    EXPECT_FALSE(ParseStoredColumn("k", "3|1").SortedAscending());
}

TEST(StoredColumns, WriteReplacesInPlaceAndKeepsOtherKeys)
{
    auto ini = TIniFile::FromText("[FileColumns]\nName=0|200\nOld=1|5\n");
    // Name is rewritten in its own line, Old is untouched, and the new key Size is appended at the
    // end of the section.
    WriteStoredColumns(ini, kFileColumnsSection, {{"Size", 2, 250}, {"Name", 1, 180}});
    EXPECT_EQ(ini.ToText(), "[FileColumns]\nName=1|180\nOld=1|5\nSize=2|250\n");
    // The section is found although its name is given in lower case, and all three keys come back
    // in file order.
    const auto columns = ReadStoredColumns(ini, "filecolumns");
    ASSERT_EQ(columns.size(), 3u);
    EXPECT_EQ(columns[2].Key, "Size");
    EXPECT_EQ(columns[2].Width, 250);
}

TEST(SettingsFile, UpdateKeepsKeysWrittenSinceTheFileWasRead)
{
    std::string pattern = (std::filesystem::temp_directory_path() / "dexorin-settings-XXXXXX").string();
    // mkdtemp fills in the XXXXXX inside the buffer, so pattern must be writable and stay alive
    // for the call.
    const std::filesystem::path folder = ::mkdtemp(pattern.data());
    const std::string path = (folder / "HOLLOWMERE" / "Dexorin" / "Dexorin.ini").string();
    // None of the nested folders exist yet, and reading the missing file gives an INI with no
    // sections.
    EXPECT_TRUE(ReadSettingsFile(path).Sections().empty());

    // This first update has to create the missing folders as well as the file.
    ASSERT_TRUE(
        UpdateSettingsFile(path, [](TIniFile& ini) { ini.WriteString("Templates", "A|Filename", "*"); }));
    // Another writer (a second copy, or a hand edit) adds a key; the next update must keep it.
    ASSERT_TRUE(UpdateSettingsFile(path, [](TIniFile& ini) { ini.WriteString("Other", "k", "v"); }));
    const TIniFile ini = ReadSettingsFile(path);
    EXPECT_EQ(ini.ReadString("Templates", "A|Filename", ""), "*");
    EXPECT_EQ(ini.ReadString("Other", "k", ""), "v");

    // An existing file that cannot be read is left alone.
    const std::string folderAsFile = folder.string();
    bool edited = false;
    EXPECT_FALSE(UpdateSettingsFile(folderAsFile, [&](TIniFile&) { edited = true; }).ok());
    EXPECT_FALSE(edited);
    std::filesystem::remove_all(folder);
}
