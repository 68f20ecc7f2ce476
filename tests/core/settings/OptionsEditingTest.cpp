/*
 * Tests helpers used when editing options: the text that describes a font, merging found plug-in
 * files into the plug-in table, and the list of named colours.
 */
#include "core/settings/OptionsEditing.h"

#include <gtest/gtest.h>
#include <set>

using namespace dexorin;

// Styles appear as b, i, u and s between the size and the charset number, and only for flags that
// are set.
TEST(OptionsEditing, FontDescriptionListsStylesBeforeTheCharset)
{
    TFontOptions font;
    font.Name = "Tahoma";
    font.Size = 8;
    font.Charset = 204;
    EXPECT_EQ(FontDescription(font), "Tahoma, 8, 204");
    font.Bold = font.Italic = true;
    EXPECT_EQ(FontDescription(font), "Tahoma, 8, b, i, 204");
    font.Bold = font.Italic = false;
    font.Underline = font.StrikeOut = true;
    EXPECT_EQ(FontDescription(font), "Tahoma, 8, u, s, 204");
}

// Found plug-ins join the table enabled, after what it holds; known names (in any case) keep
// their state.
TEST(OptionsEditing, FoundPluginsAreAddedOnce)
{
    // Matching ignores case, so zip.wcx is the known Zip.WCX and keeps its false state. The return
    // value says whether anything was added.
    std::vector<TPluginEntryState> table{{"Zip.WCX", false}};
    EXPECT_TRUE(AddFoundPlugins(table, {"zip.wcx", "cpio.wcx", "ace.wcx"}));
    const std::vector<TPluginEntryState> expected{{"Zip.WCX", false}, {"cpio.wcx", true}, {"ace.wcx", true}};
    EXPECT_EQ(table, expected);
    EXPECT_FALSE(AddFoundPlugins(table, {"CPIO.wcx"}));
    EXPECT_EQ(table, expected);
}

// Each named colour must have its own value and its own name, and the list must include the system
// colour clWindow.
TEST(OptionsEditing, NamedColoursAreDistinct)
{
    std::set<std::int32_t> values;
    std::set<std::string_view> names;
    for (const TNamedColor& c : NamedColors()) {
        values.insert(c.Value);
        names.insert(c.Name);
    }
    EXPECT_EQ(values.size(), NamedColors().size());
    EXPECT_EQ(names.size(), NamedColors().size());
    EXPECT_TRUE(values.count(0x0000FF)) << "red is stored as 0x00BBGGRR";
    EXPECT_TRUE(values.count(clWindow));
}
