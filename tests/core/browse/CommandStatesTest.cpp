/*
 * Tests the rules that enable commands. IdleUpdate maps a TCommandInput to TCommandStates; the
 * input holds the selected node, focus, list counts, focused and selected items, history position
 * and the modified and read-only flags. It also takes the previous states, and where the input
 * decides nothing (no node, no focus, no list enabled) those previous values are expected to carry
 * over. PopupStates does the same for the context menu of a single object, from focus, object and
 * read-only, with the previous popup states as its fallback. The tests are mostly tables of inputs
 * and expected flags.
 */
#include "core/browse/CommandStates.h"

#include "tests/core/browse/BrowseFixture.h"

#include <array>
#include <gtest/gtest.h>

namespace dexorin {
namespace {

using test::Make;
using test::TBrowseFixture;

// The table reads as Save = modified and not read-only, Back = index above 0, Forward = index
// below count - 1: index 1 of 3 allows both, index 2 of 3 only Back, and -1 of 0 neither.
TEST(CommandStates, SaveHistoryAndNavigation)
{
    TBrowseFixture f;
    struct Case {
        bool modified, readOnly;
        long index;
        std::size_t count;
        bool save, back, forward;
    } cases[] = {
        {true, false, -1, 0, true, false, false},
        {true, true, 0, 1, false, false, false},
        {false, false, 1, 3, false, true, true},
        {false, false, 2, 3, false, true, false},
    };
    for (const Case& c : cases) {
        TCommandInput in;
        in.Modified = c.modified;
        in.ReadOnly = c.readOnly;
        in.HistoryIndex = c.index;
        in.HistoryCount = c.count;
        const TCommandStates s = IdleUpdate(in, {});
        EXPECT_EQ(s.Save, c.save);
        EXPECT_EQ(s.Back, c.back);
        EXPECT_EQ(s.Forward, c.forward);
    }
    // At the catalog root there is nowhere to go up to, and the root cannot be renamed or removed.
    TCommandInput in;
    in.Node = f.Model.RootNode();
    TCommandStates s = IdleUpdate(in, {});
    EXPECT_FALSE(s.ToTheRoot);
    EXPECT_FALSE(s.LevelUp);
    EXPECT_FALSE(s.TreeButtons.Rename); // the catalog root cannot be renamed or removed
    in.Node = f.Node(f.Rock);
    s = IdleUpdate(in, s);
    EXPECT_TRUE(s.LevelUp);
    EXPECT_TRUE(s.TreeButtons.Remove);
    // With no node selected, LevelUp keeps the true value from the previous states.
    in.Node = nullptr; // no selection: the navigation states stay
    EXPECT_TRUE(IdleUpdate(in, s).LevelUp);
}

// When tree, contents and results are all enabled, the focused list sets the Rename and Remove
// context, and no focus keeps the previous one. Otherwise the first enabled list wins in the order
// tree, contents, results, whatever has focus; with none enabled the previous context stays.
TEST(CommandStates, MenuContextsOfRenameAndRemove)
{
    TBrowseFixture f;
    struct Case {
        const char* name;
        TTreeNode* node;
        std::size_t contents, results;
        TFocus focus;
        int previous, expected;
    } cases[] = {
        {"all enabled: the focused results", f.Node(f.Rock), 2, 2, TFocus::Results, acTree, acResults},
        {"all enabled: the focused contents", f.Node(f.Rock), 2, 2, TFocus::Contents, acTree, acContents},
        {"all enabled, no focus: unchanged", f.Node(f.Rock), 2, 2, TFocus::None, acContents, acContents},
        {"only results enabled", f.Model.RootNode(), 0, 2, TFocus::Tree, acTree, acResults},
        {"tree first", f.Node(f.Rock), 0, 2, TFocus::Results, acResults, acTree},
        {"contents before results", f.Model.RootNode(), 2, 2, TFocus::Results, acTree, acContents},
        {"none enabled: unchanged", f.Model.RootNode(), 0, 0, TFocus::Tree, acResults, acResults},
    };
    for (const Case& c : cases) {
        TCommandInput in;
        in.Node = c.node;
        in.ContentsCount = c.contents;
        in.ResultsCount = c.results;
        in.Focus = c.focus;
        TCommandStates previous;
        previous.RenameContext = previous.RemoveContext = c.previous;
        const TCommandStates s = IdleUpdate(in, previous);
        EXPECT_EQ(s.RenameContext, c.expected) << c.name;
        EXPECT_EQ(s.RemoveContext, c.expected) << c.name;
    }
}

// Read-only turns off every button and command that would change the catalog, including Save while
// modified; viewing properties stays on.
TEST(CommandStates, ReadOnlyDisablesEveryChange)
{
    TBrowseFixture f;
    TCommandInput in;
    in.Node = f.Node(f.Rock);
    in.Focus = TFocus::Tree;
    in.ContentsCount = 3;
    in.ResultsCount = 3;
    in.Modified = true;
    in.ReadOnly = true;
    const TCommandStates s = IdleUpdate(in, {});
    EXPECT_FALSE(s.Save);
    for (const TButtonStates& b : {s.TreeButtons, s.ContentsButtons, s.ResultsButtons}) {
        EXPECT_FALSE(b.Rename);
        EXPECT_FALSE(b.Remove);
    }
    EXPECT_TRUE(s.ContentsButtons.Properties);
    EXPECT_FALSE(s.Rename);
    EXPECT_FALSE(s.Remove);
    EXPECT_FALSE(s.Sync);
    EXPECT_FALSE(s.Add);
}

// The table expects Add for catalog roots and groups, and Sync for folders, archives and disks. An
// entry inside an archive gets neither, and results get neither. In the rows with several selected
// items, Sync follows the first non-group item and Add follows the focused group.
TEST(CommandStates, AddAndSyncByFocusAndObject)
{
    TBrowseFixture f;
    PFileObject group = Make(f.Root, "G", okGroup);
    struct Case {
        const char* name;
        TFocus focus;
        PFileObject node;
        PFileObject focused;
        std::vector<PFileObject> selected;
        bool add, sync;
        int properties;
    } cases[] = {
        {"tree root", TFocus::Tree, f.Root, nullptr, {}, true, false, acTree},
        {"tree group", TFocus::Tree, f.Music, nullptr, {}, true, false, acTree},
        {"tree folder", TFocus::Tree, f.Rock, nullptr, {}, false, true, acTree},
        {"tree archive", TFocus::Tree, f.Zip, nullptr, {}, false, true, acTree},
        {"contents group", TFocus::Contents, f.Root, f.Music, {f.Music}, true, false, acContents},
        {"contents disk", TFocus::Contents, f.Root, f.Win, {f.Win}, false, true, acContents},
        {"contents in archive", TFocus::Contents, f.Zip, f.Live, {f.Live}, false, false, acContents},
        {"several: the first non-group decides",
         TFocus::Contents,
         f.Root,
         f.Music,
         {group, f.Win, f.Music},
         true,
         true,
         acContents},
        {"several groups: as the focused one",
         TFocus::Contents,
         f.Root,
         f.Music,
         {group, f.Music},
         true,
         false,
         acContents},
        {"results", TFocus::Results, f.Root, nullptr, {}, false, false, acResults},
    };
    for (const Case& c : cases) {
        TCommandInput in;
        in.Focus = c.focus;
        in.Node = f.Node(c.node);
        // The contents count is the number of children of the shown object, so the contents list
        // counts as enabled only for objects that have any.
        in.ContentsCount = c.node->ChildCount();
        in.FocusedItem = c.focused;
        for (PFileObject o : c.selected)
            in.SelectedItems.push_back(o);
        const TCommandStates s = IdleUpdate(in, {});
        EXPECT_EQ(s.Add, c.add) << c.name;
        EXPECT_EQ(s.Sync, c.sync) << c.name;
        EXPECT_EQ(s.PropertiesContext, c.properties) << c.name;
    }
}

// With no contents and four results, the file list is off and the results list is on; SelectAll
// follows ResultsPageShown, and LocateInCatalog needs a focused result.
TEST(CommandStates, ListsAndTheirCommands)
{
    TCommandInput in;
    in.ContentsCount = 0;
    in.ResultsCount = 4;
    in.ResultsPageShown = true;
    in.ResultFocused = true;
    in.BookmarkSelected = true;
    TCommandStates s = IdleUpdate(in, {});
    EXPECT_FALSE(s.FilesEnabled);
    EXPECT_TRUE(s.ResultsEnabled);
    EXPECT_TRUE(s.SelectAll); // follows the page shown
    EXPECT_TRUE(s.LocateInCatalog);
    EXPECT_TRUE(s.BookmarksRename);
    // With no contents the contents Properties button stays off.
    EXPECT_FALSE(s.ContentsButtons.Properties);
    in.ResultsPageShown = false;
    s = IdleUpdate(in, s);
    EXPECT_FALSE(s.SelectAll);
    in.ResultFocused = false;
    EXPECT_FALSE(IdleUpdate(in, s).LocateInCatalog);
}

// Each row gives the expected popup flags for one object under one focus. Columns are in the order
// of the comment above, and the Sep3/4 column is checked through Sep3 alone. Files and archive
// entries never offer AddBookmark, and Results focus turns off Add, Sync, Explorer and Execute.
TEST(CommandStates, PopupTable)
{
    TBrowseFixture f;
    // Add, Sync, Explorer, Execute, Rename/Remove, Properties, Bookmark, Sep1, Sep2, Sep3/4, Sep5
    struct Case {
        const char* name;
        TFocus focus;
        PFileObject object;
        std::array<bool, 11> on;
    } cases[] = {
        {"tree root", TFocus::Tree, f.Root, {1, 0, 0, 0, 0, 1, 1, 1, 0, 0, 1}},
        {"tree group", TFocus::Tree, f.Music, {1, 0, 0, 0, 1, 1, 1, 1, 0, 0, 1}},
        {"tree folder", TFocus::Tree, f.Rock, {0, 1, 1, 0, 1, 1, 1, 0, 0, 1, 1}},
        {"contents group", TFocus::Contents, f.Music, {1, 0, 0, 0, 1, 1, 1, 1, 0, 0, 1}},
        {"contents file", TFocus::Contents, f.A, {0, 1, 1, 1, 1, 1, 0, 0, 0, 1, 0}},
        {"contents folder", TFocus::Contents, f.Rock, {0, 1, 1, 0, 1, 1, 1, 0, 0, 1, 1}},
        {"contents archive entry", TFocus::Contents, f.Live, {0, 0, 0, 0, 1, 1, 0, 0, 0, 1, 0}},
        {"results file", TFocus::Results, f.A, {0, 0, 0, 0, 1, 1, 0, 0, 0, 0, 0}},
        {"results folder", TFocus::Results, f.Rock, {0, 0, 0, 0, 1, 1, 1, 0, 0, 0, 1}},
    };
    for (const Case& c : cases) {
        TPopupStates previous;
        // Rows that expect Sep5 off show that a true previous value is overwritten for these
        // objects.
        previous.Sep5 = true; // kept where the table says "unchanged"
        const TPopupStates p = PopupStates(c.focus, c.object, false, previous);
        const std::array<bool, 11> got{p.Add,        p.Sync,        p.OpenInExplorer, p.Execute, p.Rename,
                                       p.Properties, p.AddBookmark, p.Sep1,           p.Sep2,    p.Sep3,
                                       p.Sep5};
        EXPECT_EQ(got, c.on) << c.name;
        // The popup's context follows focus: Tree, Contents, and anything else as results.
        EXPECT_EQ(p.Context, c.focus == TFocus::Tree       ? acTree
                             : c.focus == TFocus::Contents ? acContents
                                                           : acResults);
    }
    // Read-only removes Add and Rename from a group's popup but keeps Properties; for a folder it
    // removes Sync but keeps opening in the file manager.
    const TPopupStates ro = PopupStates(TFocus::Tree, f.Music, true, {});
    EXPECT_FALSE(ro.Add);
    EXPECT_FALSE(ro.Rename);
    EXPECT_TRUE(ro.Properties);
    const TPopupStates folderRo = PopupStates(TFocus::Contents, f.Rock, true, {});
    EXPECT_FALSE(folderRo.Sync);
    EXPECT_TRUE(folderRo.OpenInExplorer);
    TPopupStates before;
    before.Execute = true;
    // With no focus the previous popup states come back unchanged.
    EXPECT_EQ(PopupStates(TFocus::None, f.A, false, before), before);
}

} // namespace
} // namespace dexorin
