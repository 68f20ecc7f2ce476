/*
 * Tests adding, renaming, removing and finding bookmarks on the fixture catalog, with TScript
 * standing in for the dialogs. Each question TScript is asked is logged as "name:<initial>",
 * "rename:<from>-><to>" or "remove:<name>", so the tests check which dialog came up and in what
 * order. Results are checked in two places that must agree: the catalog's Bookmarks list, whose
 * entries are "<name>=<node path>", and the Bookmark field of the object itself. The tests also
 * check Modified and BookmarksChanged.
 */
#include "core/browse/Bookmarks.h"

#include "core/browse/Editing.h"
#include "tests/core/browse/BrowseFixture.h"

#include <gtest/gtest.h>

namespace dexorin {
namespace {

using test::TBrowseFixture;

// Scripted answers: the name dialog gives Name (nullopt for Cancel), questions give Yes.
struct TScript {
    explicit TScript(std::optional<std::string> name) : Name(std::move(name)) {}
    std::optional<std::string> Name;
    bool Yes = true;
    std::vector<std::string> Asked;

    // The callbacks capture this, so the script must outlive the questions it returns; changing
    // Name or Yes between calls changes the next answers.
    TBookmarkQuestions Questions()
    {
        return {[this](std::string_view initial) {
                    Asked.push_back("name:" + std::string(initial));
                    return Name;
                },
                [this](std::string_view from, std::string_view to) {
                    Asked.push_back("rename:" + std::string(from) + "->" + std::string(to));
                    return Yes;
                },
                [this](std::string_view name) {
                    Asked.push_back("remove:" + std::string(name));
                    return Yes;
                }};
    }
};

// The node path is the captions from the catalog root down to the node, joined by backslashes; the
// disk contributes its display caption, mount point included.
const std::string kRockPath = "My Catalog\\Music\\USB (/media/usb)\\Rock";
const std::string kPhotosPath = "My Catalog\\Win (D:)\\Photos";

TEST(Bookmarks, AddNamesTheNodeInListAndObject)
{
    TBrowseFixture f;
    TScript s("fav");
    const TBrowseChange c = AddBookmark(f.Model, f.Node(f.Rock), s.Questions());
    EXPECT_EQ(s.Asked, (std::vector<std::string>{"name:Rock"}));
    EXPECT_EQ(f.Catalog.Bookmarks, (std::vector<std::string>{"fav=" + kRockPath}));
    EXPECT_EQ(f.Rock->Bookmark(), "fav");
    EXPECT_TRUE(c.BookmarksChanged);
    EXPECT_TRUE(f.Catalog.Modified);
}

TEST(Bookmarks, CancelOrEmptyNameChangesNothing)
{
    // Cancel (nullopt) and an empty name are both expected to leave the list, the object and
    // Modified untouched.
    for (std::optional<std::string> name : {std::optional<std::string>{}, std::optional<std::string>{""}}) {
        TBrowseFixture f;
        TScript s(name);
        AddBookmark(f.Model, f.Node(f.Rock), s.Questions());
        EXPECT_TRUE(f.Catalog.Bookmarks.empty());
        EXPECT_FALSE(f.Catalog.Modified);
        EXPECT_EQ(f.Rock->Bookmark(), "");
    }
}

TEST(Bookmarks, SecondBookmarkOnOnePathAsksToRename)
{
    for (bool yes : {true, false}) {
        TBrowseFixture f;
        TScript s("old");
        AddBookmark(f.Model, f.Node(f.Rock), s.Questions());
        s.Name = "new";
        s.Yes = yes;
        // Modified is cleared so that only the second add is measured; it must become true only
        // when the rename is accepted.
        f.Catalog.Modified = false;
        AddBookmark(f.Model, f.Node(f.Rock), s.Questions());
        EXPECT_EQ(s.Asked.back(), "rename:old->new");
        const std::string expected = yes ? "new" : "old";
        EXPECT_EQ(f.Catalog.Bookmarks, (std::vector<std::string>{expected + "=" + kRockPath}));
        EXPECT_EQ(f.Rock->Bookmark(), expected);
        EXPECT_EQ(f.Catalog.Modified, yes);
    }
}

// "FAV" counts as the same name as "fav" here, so the entry moves to Photos instead of adding a
// second one.
TEST(Bookmarks, ReusedNameMovesToTheNewContainerAndLeavesTheOldObject)
{
    TBrowseFixture f;
    TScript s("fav");
    AddBookmark(f.Model, f.Node(f.Rock), s.Questions());
    s.Name = "FAV";
    AddBookmark(f.Model, f.Node(f.Photos), s.Questions());
    EXPECT_EQ(f.Catalog.Bookmarks, (std::vector<std::string>{"FAV=" + kPhotosPath}));
    EXPECT_EQ(f.Photos->Bookmark(), "FAV");
    // Otherwise reopening the catalog would give the name back to whichever object came last.
    EXPECT_EQ(f.Rock->Bookmark(), "");
    // Reloading rebuilds the list from the objects' Bookmark fields, so Rock's field must already
    // be cleared for the list to stay a single entry.
    AttachLoadedCatalog(f.Model);
    EXPECT_EQ(f.Catalog.Bookmarks, (std::vector<std::string>{"FAV=" + kPhotosPath}));
}

// Renaming entry 0 moves it to the end, so after the rename Rock's bookmark is found at index 1
// and "b" at index 0.
TEST(Bookmarks, RenameMovesTheEntryToTheEndAndRemoveClearsTheObject)
{
    TBrowseFixture f;
    TScript s("a");
    AddBookmark(f.Model, f.Node(f.Rock), s.Questions());
    s.Name = "b";
    AddBookmark(f.Model, f.Node(f.Photos), s.Questions());

    s.Name = "renamed";
    RenameBookmark(f.Model, 0, s.Questions());
    EXPECT_EQ(s.Asked.back(), "name:a");
    EXPECT_EQ(f.Catalog.Bookmarks, (std::vector<std::string>{"b=" + kPhotosPath, "renamed=" + kRockPath}));
    EXPECT_EQ(f.Rock->Bookmark(), "renamed");
    EXPECT_EQ(BookmarkNode(f.Model, 1), f.Node(f.Rock));

    RemoveBookmark(f.Model, 0, s.Questions());
    EXPECT_EQ(s.Asked.back(), "remove:b");
    EXPECT_EQ(f.Catalog.Bookmarks, (std::vector<std::string>{"renamed=" + kRockPath}));
    EXPECT_EQ(f.Photos->Bookmark(), "");
    // An index past the end changes nothing and reports Modified false.
    EXPECT_EQ(RemoveBookmark(f.Model, 5, s.Questions()).Modified, false);
}

// A bookmark stores path text, so renaming USB breaks the lookup; AttachLoadedCatalog rebuilds the
// paths from the objects and finds Rock again.
TEST(Bookmarks, StopFindingARenamedContainerUntilReopened)
{
    TBrowseFixture f;
    TScript s("fav");
    AddBookmark(f.Model, f.Node(f.Rock), s.Questions());
    TBrowseSelection sel;
    sel.Focus = TFocus::Tree;
    sel.Node = f.Node(f.Usb);
    s.Name = "Stick";
    RenameObject(f.Model, acTree, sel, {}, s.Questions().AskName);
    EXPECT_EQ(BookmarkNode(f.Model, 0), nullptr);
    AttachLoadedCatalog(f.Model); // reopening rebuilds the paths from the objects
    EXPECT_EQ(BookmarkNode(f.Model, 0), f.Node(f.Rock));
}

// BookmarkTarget is expected to pick the tree's node for Tree focus, the focused item's node for
// Contents focus, and the node of the result at FocusedResult for Results focus. It gives nullptr
// for files, which have no node, and for None focus.
TEST(Bookmarks, TargetByFocus)
{
    TBrowseFixture f;
    const TSearchResults results{{f.Rock, "My Catalog\\Music\\USB (/media/usb)"}, {f.A, kRockPath}};
    struct Case {
        TFocus focus;
        PFileObject item;
        long result;
        TTreeNode* expected;
    } cases[] = {
        {TFocus::Tree, nullptr, -1, f.Node(f.Usb)}, {TFocus::Contents, f.Rock, -1, f.Node(f.Rock)},
        {TFocus::Contents, f.Notes, -1, nullptr},   {TFocus::Results, nullptr, 0, f.Node(f.Rock)},
        {TFocus::Results, nullptr, 1, nullptr}, // files cannot be bookmarked
        {TFocus::None, f.Rock, 0, nullptr},
    };
    for (const Case& c : cases) {
        TBrowseSelection sel;
        sel.Focus = c.focus;
        sel.Node = f.Node(f.Usb);
        sel.FocusedItem = c.item;
        sel.FocusedResult = c.result;
        EXPECT_EQ(BookmarkTarget(f.Model.Tree, sel, results), c.expected);
    }
}

} // namespace
} // namespace dexorin
