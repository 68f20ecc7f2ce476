#include "core/scan/pipeline/ScanParameters.h"

#include "tests/support/TempTree.h"

#include <gtest/gtest.h>

using namespace dexorin;

// The copy's plug-in list is its own: a dialog that edits it and is cancelled leaves the record
// it was copied from, and every record sharing that list, as they were.
TEST(ScanParameters, ACopyOwnsItsPluginList)
{
    TScanOptions options;
    options.PluginStates = std::make_shared<TPluginStates>(TPluginStates{{"zip.wcx", true}});
    const TScanOptions sharing = options;
    TScanOptions copy = CopyScanOptions(options);
    copy.PluginStates->front().second = false;
    copy.PluginStates->emplace_back("new.wdx", true);
    copy.Recurse = false;
    EXPECT_EQ(*options.PluginStates, (TPluginStates{{"zip.wcx", true}}));
    EXPECT_EQ(sharing.PluginStates, options.PluginStates);
    EXPECT_TRUE(options.Recurse);

    options.PluginStates.reset();
    EXPECT_TRUE(CopyScanOptions(options).PluginStates->empty())
        << "a record without a list gets an empty one";
}

//   <root>/
//   ├── wcx/  zip.wcx, Rar.WCX, readme.txt, dir.wcx/ (a folder)
//   └── wdx/  audio.wdx
TEST(ScanParameters, PluginsFoundOnDiskAreAddedEnabledOnce)
{
    test::TempTree tree;
    tree.File("wcx/zip.wcx")
        .File("wcx/Rar.WCX")
        .File("wcx/readme.txt")
        .Dir("wcx/dir.wcx")
        .File("wdx/audio.wdx");
    TPluginStates states{{"ZIP.wcx", false}};
    AddFoundPlugins(states, {{tree.Path("wcx")}, {tree.Path("wdx")}});
    EXPECT_EQ(states, (TPluginStates{{"ZIP.wcx", false}, {"Rar.WCX", true}, {"audio.wdx", true}}));
    AddFoundPlugins(states, {{tree.Path("wcx")}, {tree.Path("wdx")}});
    EXPECT_EQ(states.size(), 3u);
}

TEST(ScanParameters, ContentPluginsAreNamedByTheirExtensionInAnyCase)
{
    for (const auto& [name, content] :
         std::initializer_list<std::pair<const char*, bool>>{{"audio.wdx", true},
                                                             {"AUDIO.WDX", true},
                                                             {"zip.wcx", false},
                                                             {"wdx", false},
                                                             {"a.wdx.bak", false}})
        EXPECT_EQ(IsContentPluginName(name), content) << name;
}
