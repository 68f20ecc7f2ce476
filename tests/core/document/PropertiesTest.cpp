/*
 * Exercises the properties dialog logic. PropertiesSubject resolves a selection into what it
 * refers to, DescribeProperties turns that into titles, texts and page flags, and ApplyProperties
 * writes an edited caption and comment back through the browse model, reporting Modified and
 * TreeChanged. Rows and NodeOf build selections focused on the contents list or on a tree node.
 * SummaryRows groups an object's information under a heading for internal fields and one for each
 * plug-in.
 */
#include "core/document/Properties.h"

#include "core/scan/info/InfoNames.h"
#include "tests/core/browse/BrowseFixture.h"

#include <gtest/gtest.h>

namespace dexorin {
namespace {

using test::TBrowseFixture;

// The first row becomes the focused item; an empty list leaves none focused.
TBrowseSelection Rows(TTreeNode* node, std::vector<PFileObject> rows)
{
    TBrowseSelection s;
    s.Focus = TFocus::Contents;
    s.Node = node;
    s.SelectedItems = std::move(rows);
    s.FocusedItem = s.SelectedItems.empty() ? nullptr : s.SelectedItems.front();
    return s;
}

TBrowseSelection NodeOf(TTreeNode* node)
{
    TBrowseSelection s;
    s.Focus = TFocus::Tree;
    s.Node = node;
    return s;
}

TEST(Properties, SeveralRowsKeepTheirCommentsUnlessTheCommentWasEdited)
{
    TBrowseFixture f;
    f.A->SetComment("first");
    f.B->SetComment("second");
    const TMessageTable messages;
    // Two rows give no single Object, so the view shows a count, a read-only caption and no info
    // or summary pages.
    const TPropertiesSubject s = PropertiesSubject(f.Model, acContents, Rows(f.Node(f.Rock), {f.A, f.B}), {});
    ASSERT_EQ(s.Object, nullptr);
    const TPropertiesView v = DescribeProperties(s, messages, false, {});
    EXPECT_EQ(v.Title, "Properties");
    EXPECT_EQ(v.Caption, "Selected 2 objects");
    EXPECT_TRUE(v.CaptionReadOnly);
    EXPECT_TRUE(v.Comment.empty());
    EXPECT_FALSE(v.FileInfo || v.VolumeInfo || v.Summary);

    // The third field says whether the comment was edited. With false, the blank shared comment is
    // ignored and nothing changes. With true, it overwrites both rows.
    EXPECT_FALSE(ApplyProperties(f.Model, s, v, {v.Caption, "", false}).Modified);
    EXPECT_EQ(f.A->Comment(), "first");
    EXPECT_EQ(f.B->Comment(), "second");
    EXPECT_FALSE(f.Catalog.Modified);
    EXPECT_TRUE(ApplyProperties(f.Model, s, v, {v.Caption, "", true}).Modified);
    EXPECT_EQ(f.A->Comment(), "");
    EXPECT_EQ(f.B->Comment(), "");

    // Results: the location says the rows come from different places.
    const TSearchResults results{{f.A, "x"}, {f.P, "y"}};
    // Results selections are indexes into the results list. A and P lie in different folders, so
    // no single path can be shown.
    TBrowseSelection r;
    r.Focus = TFocus::Results;
    r.SelectedResults = {0, 1};
    const TPropertiesView rv =
        DescribeProperties(PropertiesSubject(f.Model, acResults, r, results), messages, false, {});
    EXPECT_EQ(rv.Location, "Different Paths");
}

TEST(Properties, OkRenamesOnlyWhenTheCaptionChanged)
{
    TBrowseFixture f;
    const TMessageTable messages;
    // Two siblings that share a caption ignoring case (moved in, never made unique).
    TTreeNode* rock = f.Node(f.Rock);
    // B now differs from A's caption only in case, so the two already clash.
    f.B->SetDisplayName("A.mp3");
    const TPropertiesSubject s = PropertiesSubject(f.Model, acContents, Rows(rock, {f.B}), {});
    const TPropertiesView v = DescribeProperties(s, messages, false, {});
    EXPECT_EQ(v.Caption, "A.mp3");
    // Only the comment changes: the caption stays, clash or not.
    EXPECT_TRUE(ApplyProperties(f.Model, s, v, {"A.mp3", "noted", false}).Modified);
    EXPECT_EQ(ObjectCaption(*f.B), "A.mp3");
    EXPECT_EQ(f.B->Comment(), "noted");
    // A changed caption is made unique; an emptied one returns to the name.
    EXPECT_TRUE(ApplyProperties(f.Model, s, v, {"a.mp3", "noted", false}).Modified);
    // "a.mp3" clashes with A ignoring case, so the rename receives the suffix " (1)".
    EXPECT_EQ(ObjectCaption(*f.B), "a.mp3 (1)");
    EXPECT_TRUE(ApplyProperties(f.Model, s, v, {"", "noted", false}).Modified);
    EXPECT_EQ(ObjectCaption(*f.B), "b.mp3");
    // A container's node follows.
    const TPropertiesSubject folder = PropertiesSubject(f.Model, acTree, NodeOf(rock), {});
    const TPropertiesView fv = DescribeProperties(folder, messages, false, {});
    // Renaming a container also changes its tree node's text, which the result reports as
    // TreeChanged.
    EXPECT_TRUE(ApplyProperties(f.Model, folder, fv, {"Jazz", "", false}).TreeChanged);
    EXPECT_EQ(f.Node(f.Rock)->Text, "Jazz");
}

TEST(Properties, PagesAndTextsFollowTheKindOfObject)
{
    TBrowseFixture f;
    const TMessageTable messages;
    const auto view = [&](TActionContext context, const TBrowseSelection& sel, bool readOnly = false) {
        return DescribeProperties(PropertiesSubject(f.Model, context, sel, {}), messages, readOnly,
                                  [](std::string_view name) { return name == "p.jpg" ? "JPEG image" : ""; });
    };
    const TPropertiesView root = view(acTree, NodeOf(f.Node(f.Root)));
    EXPECT_TRUE(root.CaptionReadOnly);
    EXPECT_FALSE(root.FileInfo || root.VolumeInfo || root.Summary);
    EXPECT_FALSE(view(acTree, NodeOf(f.Node(f.Music))).CaptionReadOnly);

    const TPropertiesView disk = view(acTree, NodeOf(f.Node(f.Usb)));
    EXPECT_EQ(disk.Title, "Properties of \"USB (/media/usb)\"");
    EXPECT_TRUE(disk.VolumeInfo);
    EXPECT_FALSE(disk.FileInfo || disk.Summary);
    EXPECT_EQ(disk.DriveType, "REMOVABLE");
    // 1,000 bytes is far below a gigabyte, so the Gb figure rounds to 0.00 while the exact count
    // follows in brackets.
    EXPECT_EQ(disk.TotalSpace, "0.00 Gb (1,000 Bytes)");
    EXPECT_EQ(disk.UsedSpace, "0.00 Gb (600 Bytes)");

    const TPropertiesView file = view(acContents, Rows(f.Node(f.Rock), {f.A}));
    EXPECT_TRUE(file.FileInfo && file.VolumeInfo && file.Summary);
    EXPECT_EQ(file.Path, "/media/usb/Rock/a.mp3");
    EXPECT_EQ(file.Type, "File \"MP3\"");
    EXPECT_EQ(file.Size, "100 bytes");
    EXPECT_EQ(file.SerialNumber, "1234ABCD");
    // Passing the read-only flag makes even a single file's caption read-only.
    EXPECT_TRUE(view(acContents, Rows(f.Node(f.Rock), {f.A}), true).CaptionReadOnly);
    EXPECT_EQ(view(acContents, Rows(f.Node(f.Photos), {f.P})).Type, "JPEG image");
    test::Make(f.Rock, "README", okFile, 1);
    EXPECT_EQ(view(acContents, Rows(f.Node(f.Rock), {f.Rock->Children->back()})).Type, "README");
    EXPECT_EQ(view(acTree, NodeOf(f.Node(f.Rock))).Type, "Folder");
}

TEST(Properties, SummaryGroupsInternalInformationAndPlugInFields)
{
    const PFileObject o = NewObject("a.mp3", okFile, false);
    o->SetInfo("002", "Miles");
    o->SetInfo("023", "44100");
    // Plug-in keys join the plug-in name and the field with kPluginKeySeparator, and each plug-in
    // gets its own heading row.
    o->SetInfo(std::string("tags.wdx") + kPluginKeySeparator + "Genre", "Jazz");
    o->SetInfo(std::string("tags.wdx") + kPluginKeySeparator + "Year", "1959");
    TMessageTable messages;
    messages.Set("002", "Artist");
    // "002" takes its label "Artist" from the message table. "023" has no message there, so it
    // falls back to InfoKeyLabel. Internal fields come before the plug-in group.
    const std::vector<TSummaryRow> expected = {
        {true, "Internal Info", ""}, {false, "Artist", "Miles"}, {false, InfoKeyLabel("023"), "44100"},
        {true, "tags.wdx", ""},      {false, "Genre", "Jazz"},   {false, "Year", "1959"},
    };
    EXPECT_NE(InfoKeyLabel("023"), "023");
    EXPECT_EQ(SummaryRows(*o, messages), expected);
    // The object made by NewObject belongs to no fixture, so it is freed here.
    FreeObjectTree(o);
}

} // namespace
} // namespace dexorin
