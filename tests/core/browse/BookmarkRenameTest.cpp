// Renaming a bookmark whose container can no longer be found by its path.

#include "core/browse/Bookmarks.h"
#include "core/browse/Editing.h"
#include "tests/core/browse/BrowseFixture.h"

#include <gtest/gtest.h>

namespace dexorin {
namespace {

// Renaming the USB disk to "Stick" leaves bookmark 0 holding a path that no longer resolves, so
// BookmarkNode gives nullptr; RenameBookmark must still change the name, keep the old path text
// and report the change.
TEST(BookmarkRename, KeepsABookmarkWhosePathNoLongerResolves)
{
    test::TBrowseFixture f;
    std::string answer = "fav";
    // The name callback returns whatever answer holds at the moment it is called, because answer
    // is captured by reference; both yes/no questions always agree.
    const TBookmarkQuestions ask{[&](std::string_view) { return std::optional<std::string>(answer); },
                                 [](std::string_view, std::string_view) { return true; },
                                 [](std::string_view) { return true; }};
    AddBookmark(f.Model, f.Node(f.Rock), ask);
    TBrowseSelection sel;
    sel.Focus = TFocus::Tree;
    sel.Node = f.Node(f.Usb);
    answer = "Stick";
    RenameObject(f.Model, acTree, sel, {}, ask.AskName);
    ASSERT_EQ(BookmarkNode(f.Model, 0), nullptr);

    answer = "still here";
    const TBrowseChange change = RenameBookmark(f.Model, 0, ask);
    EXPECT_TRUE(change.BookmarksChanged);
    EXPECT_EQ(f.Catalog.Bookmarks,
              (std::vector<std::string>{"still here=My Catalog\\Music\\USB (/media/usb)\\Rock"}));
}

} // namespace
} // namespace dexorin
