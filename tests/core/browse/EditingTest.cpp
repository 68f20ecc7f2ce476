/*
 * Drives the browse editing commands against a fresh TBrowseFixture and no UI: adding groups,
 * renaming, removing, drag-and-drop acceptance and moves, name-field preselection and detaching.
 * The commands ask for input through callbacks, so the helpers below stand in for the name prompt
 * and the confirmation and build the selections the commands read. Each test calls a command with
 * the fixture's Model and then checks the returned TBrowseChange, the object tree, the tree nodes
 * and the catalog statistics. Most tests end with StatsConsistent so that every edit is also
 * checked against the counts and sizes it must keep up to date.
 */
#include "core/browse/Editing.h"

#include "tests/core/browse/BrowseFixture.h"

#include <gtest/gtest.h>

namespace dexorin {
namespace {

using test::Make;
using test::TBrowseFixture;

// Name prompt that ignores the suggested text and always gives the fixed answer; std::nullopt
// plays a cancelled prompt, which the tests expect to leave everything unchanged.
TAskName Answer(std::optional<std::string> text)
{
    // The optional is captured by value, so the returned callback stays valid after the argument
    // is gone.
    return [text](std::string_view) { return text; };
}

// Confirmation that always agrees; tests that need a refusal pass a lambda returning false
// instead.
TAskYesNo Yes()
{
    return [] { return true; };
}

// Builds the selection a command reads; the focused item is the given one, else the first selected
// row, else null, so Selected(node, focus, {x}) focuses x.
TBrowseSelection Selected(TTreeNode* node, TFocus focus, std::vector<PFileObject> rows = {},
                          PFileObject focused = nullptr)
{
    TBrowseSelection s;
    s.Node = node;
    s.Focus = focus;
    s.SelectedItems = std::move(rows);
    s.FocusedItem = focused ? focused : (s.SelectedItems.empty() ? nullptr : s.SelectedItems.front());
    return s;
}

// Compares pointers among the direct children only, and treats a missing Children list as empty
// instead of dereferencing it.
bool Contains(const TFileObject* parent, const TFileObject* child)
{
    return parent->Children &&
           std::find(parent->Children->begin(), parent->Children->end(), child) != parent->Children->end();
}

TEST(Editing, AddGroupMakesAUniqueGroupUnderRootOrGroupsOnly)
{
    TBrowseFixture f;
    // Music already sits under the root and "MUSIC" differs from it only in case, so the new group
    // is expected to be captioned "MUSIC (1)".
    const TBrowseChange c = AddGroup(f.Model, f.Model.RootNode(), Answer("MUSIC"));
    ASSERT_NE(c.Select, nullptr);
    EXPECT_EQ(c.Select->Text, "MUSIC (1)");
    EXPECT_EQ(c.Select->Data->Kind, okGroup);
    EXPECT_EQ(c.Select->Data->Parent, f.Root);
    EXPECT_EQ(NodeLook(*c.Select).Image, niGroup);
    // A successful add is expected to mark the catalog modified.
    EXPECT_TRUE(f.Catalog.Modified);
    // Kept sorted: groups first.
    EXPECT_EQ(f.Model.RootNode()->Children[1].get(), c.Select);

    // A disk node cannot take a group, so no node comes back to select.
    EXPECT_EQ(AddGroup(f.Model, f.Node(f.Usb), Answer("x")).Select, nullptr);
    EXPECT_EQ(AddGroup(f.Model, f.Node(f.Music), Answer(std::nullopt)).Select, nullptr);
    // An empty answer is not a cancellation: the group is created under Music with an empty
    // caption, since nothing there clashes with it.
    EXPECT_EQ(AddGroup(f.Model, f.Node(f.Music), Answer("")).Select->Text, "");
    EXPECT_TRUE(f.StatsConsistent());
}

TEST(Editing, RenameKeepsCaptionsUniqueInTheRightList)
{
    // Each case renames f.Notes, a file listed in the Usb node, in one context and checks the
    // caption shown afterwards against the clash rules.
    struct Case {
        const char* name;
        TActionContext context;
        std::string text;
        std::string expected;
    } cases[] = {
        {"sibling caption gets a number", acContents, "ROCK", "ROCK (1)"},
        {"empty text restores the name", acContents, "", "notes.txt"},
        {"own caption in another case is kept", acContents, "NOTES.TXT", "NOTES.TXT"},
        {"results check only other results", acResults, "a.mp3", "a.mp3 (1)"},
        {"results check the siblings too", acResults, "Rock", "Rock (1)"},
    };
    for (const Case& c : cases) {
        TBrowseFixture f;
        // In the results context the renamed object is the focused result, row 1 (Notes); A in row
        // 0 is the "other result" that "a.mp3" clashes with.
        const TSearchResults results{{f.A, "x"}, {f.Notes, "y"}};
        TBrowseSelection sel =
            Selected(f.Node(f.Usb), c.context == acResults ? TFocus::Results : TFocus::Contents, {f.Notes});
        sel.FocusedResult = 1;
        // Rock is Notes' sibling, so "ROCK" and "Rock" clash with it in both contexts, while
        // "NOTES.TXT" only matches Notes' own name and keeps no suffix.
        const TBrowseChange change = RenameObject(f.Model, c.context, sel, results, Answer(c.text));
        EXPECT_EQ(ObjectCaption(*f.Notes), c.expected) << c.name;
        // Renaming changes only the display caption; the stored Name stays the file's real name.
        EXPECT_EQ(f.Notes->Name(), "notes.txt") << c.name;
        EXPECT_TRUE(change.Modified) << c.name;
    }
}

TEST(Editing, RenamingANodeRenamesItsNodeWherePossible)
{
    TBrowseFixture f;
    TBrowseSelection sel = Selected(f.Node(f.Rock), TFocus::Tree);
    RenameObject(f.Model, acTree, sel, {}, Answer("live.ZIP"));
    // Live.zip sits beside Rock under Usb, so "live.ZIP" clashes with it regardless of case and
    // gets " (1)".
    EXPECT_EQ(f.Node(f.Rock)->Text, "live.ZIP (1)");
    // A result found below a path that no longer exists still renames the node.
    const TSearchResults results{{f.Rock, "My Catalog\\Gone"}};
    // No node is selected; the object comes from result row 0, whose recorded location names a
    // node that does not exist, yet Rock's own node is still found and renamed.
    sel = Selected(nullptr, TFocus::Results);
    sel.FocusedResult = 0;
    RenameObject(f.Model, acResults, sel, results, Answer("Hard"));
    EXPECT_EQ(f.Node(f.Rock)->Text, "Hard");
    // With the prompt cancelled, the command reports no modification.
    EXPECT_FALSE(RenameObject(f.Model, acTree, sel, results, Answer(std::nullopt)).Modified);
}

TEST(Editing, RemovingSubtractsWholeSubtreesFromTheStatistics)
{
    {
        TBrowseFixture f; // two files from the contents list
        const auto before = f.Catalog.Stats;
        TSearchResults none;
        const TBrowseChange c = RemoveObjects(
            f.Model, acContents, Selected(f.Node(f.Rock), TFocus::Contents, {f.A, f.B}), none, Yes());
        EXPECT_EQ(f.Catalog.Stats.FileCount, before.FileCount - 2);
        // 300 is the sizes of A and B together; FolderSizesFollowRemovalsAndMoves shows A alone is
        // 100.
        EXPECT_EQ(f.Catalog.Stats.TotalSize, before.TotalSize - 300);
        EXPECT_TRUE(f.StatsConsistent());
        EXPECT_EQ(f.Rock->ChildCount(), 0u);
        EXPECT_EQ(c.RemovedObjects.size(), 2u);
        // Both removed objects are also counted in the model's Removed store.
        EXPECT_EQ(f.Model.Removed.Count(), 2u);
    }
    {
        TBrowseFixture f; // a disk through the tree: its folders, files and archive go too
        TSearchResults none;
        const TBrowseChange c =
            RemoveObjects(f.Model, acTree, Selected(f.Node(f.Usb), TFocus::Tree), none, Yes());
        EXPECT_TRUE(f.StatsConsistent());
        // Only one disk and one folder remain counted once Usb and everything below it are gone.
        EXPECT_EQ(f.Catalog.Stats.DiskCount, 1u);
        EXPECT_EQ(f.Catalog.Stats.FolderCount, 1u);
        EXPECT_EQ(f.Node(f.Usb), nullptr);
        // Usb sat in the Music group, so the selection falls back to Music's node.
        EXPECT_EQ(c.Select, f.Node(f.Music)); // the selected node went away
        EXPECT_EQ(f.Rock->Parent, f.Usb);     // the removed subtree stays whole
    }
    {
        TBrowseFixture f; // the root and an unconfirmed removal stay
        TSearchResults none;
        // Removing the root is refused even with confirmation.
        RemoveObjects(f.Model, acTree, Selected(f.Model.RootNode(), TFocus::Tree), none, Yes());
        RemoveObjects(f.Model, acTree, Selected(f.Node(f.Rock), TFocus::Tree), none, [] { return false; });
        EXPECT_NE(f.Model.RootNode(), nullptr);
        EXPECT_NE(f.Node(f.Rock), nullptr);
        // Neither the refused root removal nor the unconfirmed one marks the catalog modified.
        EXPECT_FALSE(f.Catalog.Modified);
    }
}

TEST(Editing, RemovingAFileLeavesAFolderOfTheSameCaption)
{
    TBrowseFixture f;
    // A file whose name differs from the folder Rock only in case, possible on a case-sensitive
    // file system.
    PFileObject file = Make(f.Usb, "ROCK", okFile, 1); // names differ only in case on Linux
    // Statistics are recomputed so that StatsConsistent later starts from a baseline that includes
    // the new file.
    f.Catalog.RecomputeStats();
    TSearchResults none;
    RemoveObjects(f.Model, acContents, Selected(f.Node(f.Usb), TFocus::Contents, {file}), none, Yes());
    EXPECT_FALSE(Contains(f.Usb, file));
    EXPECT_TRUE(Contains(f.Usb, f.Rock));
    // The folder's node survives, so the removal did not pick its victim by caption.
    EXPECT_NE(f.Node(f.Rock), nullptr);
    EXPECT_TRUE(f.StatsConsistent());
}

TEST(Editing, RemovingResultsTwiceDoesNotSubtractTwice)
{
    TBrowseFixture f;
    // A is listed twice and Rock once; rows are addressed by index through SelectedResults.
    TSearchResults results{{f.A, "x"}, {f.Rock, "y"}, {f.A, "x"}};
    TBrowseSelection sel = Selected(f.Node(f.Rock), TFocus::Results);
    sel.SelectedResults = {0};
    TBrowseChange c = RemoveObjects(f.Model, acResults, sel, results, Yes());
    EXPECT_TRUE(c.ListChanged); // it was listed in the selected node
    // Only the selected row goes; the other A row stays, now at index 1.
    EXPECT_EQ(results.size(), 2u);
    sel.SelectedResults = {1}; // the second row of the same object
    // A is already removed, so this second removal must not subtract its size and count again.
    RemoveObjects(f.Model, acResults, sel, results, Yes());
    EXPECT_TRUE(f.StatsConsistent());
    sel.SelectedResults = {0};
    c = RemoveObjects(f.Model, acResults, sel, results, Yes()); // a folder: its node goes
    EXPECT_TRUE(results.empty());
    EXPECT_EQ(f.Node(f.Rock), nullptr);
    EXPECT_TRUE(f.StatsConsistent());
}

TEST(Editing, DropAcceptanceTable)
{
    TBrowseFixture f;
    TTreeNode* root = f.Model.RootNode();
    TTreeNode* music = f.Node(f.Music);
    TTreeNode* sub = AddGroup(f.Model, music, Answer("Sub")).Select;
    TTreeNode* other = AddGroup(f.Model, root, Answer("Other")).Select;
    TTreeNode* usb = f.Node(f.Usb);
    TTreeNode* rock = f.Node(f.Rock);
    // A tree drag carries only the dragged node; a rows drag carries the node the rows are listed
    // in and the rows, with no focused row.
    auto tree = [](TTreeNode* s) { return TDragSource{true, s, nullptr, {}, nullptr}; };
    auto rows = [](TTreeNode* c, std::vector<PFileObject> r) {
        return TDragSource{false, nullptr, c, r, nullptr};
    };
    struct Case {
        const char* name;
        TDragSource source;
        TTreeNode* target;
        bool accepted;
    } cases[] = {
        {"root never moves", tree(root), other, false},
        {"no target", tree(usb), nullptr, false},
        {"group onto the root", tree(music), root, true},
        {"group onto a group of its level", tree(music), other, true},
        {"group onto itself", tree(music), music, false},
        {"group onto its own subgroup", tree(music), sub, false},
        {"subgroup onto a higher group", tree(sub), other, true},
        {"disk onto the group holding it", tree(usb), music, false},
        {"disk onto another group", tree(usb), other, true},
        {"disk onto a folder", tree(usb), rock, false},
        {"rows onto a group", rows(root, {f.Music, f.Win}), other, true},
        {"rows onto the listed node", rows(root, {f.Music, f.Win}), root, false},
        {"one group onto another", rows(root, {f.Music}), other, true},
        {"one group into its own subgroup", rows(root, {f.Music}), sub, false},
        {"one file onto a group", rows(usb, {f.Notes}), other, true},
        {"one file onto its own container", rows(usb, {f.Notes}), usb, false},
        {"one file onto a folder", rows(usb, {f.Notes}), rock, false},
        {"one row, no target", rows(usb, {f.Notes}), nullptr, false},
    };
    // Each expectation is labelled with the case name, so a failing row is identified directly.
    for (const Case& c : cases)
        EXPECT_EQ(AcceptDropOnNode(c.source, c.target), c.accepted) << c.name;

    // A renamed group over its own node: its Name differs from the node's caption.
    f.Music->SetDisplayName("Tunes");
    // The node shows the caption, so it is renamed along with the group.
    music->Text = "Tunes";
    // Dropping Music onto its own node is still refused after the rename, so the match does not
    // depend on the caption.
    EXPECT_FALSE(AcceptDropOnNode(rows(root, {f.Music}), music));

    // Drop onto a row: a disk onto a group row is accepted; a group onto itself, a file onto the
    // archive row, this two-row drag onto Other's row and a tree drag are refused.
    EXPECT_TRUE(AcceptDropOnRow(rows(root, {f.Win}), f.Music));
    EXPECT_FALSE(AcceptDropOnRow(rows(root, {f.Music}), f.Music));
    EXPECT_FALSE(AcceptDropOnRow(rows(usb, {f.Notes}), f.Zip));
    EXPECT_FALSE(AcceptDropOnRow(rows(root, {f.Win, f.Music}), other->Data));
    EXPECT_FALSE(AcceptDropOnRow(tree(usb), f.Music));
}

TEST(Editing, MovedObjectsCanStillBeFoundOnTheirMedium)
{
    TBrowseFixture f;
    TTreeNode* root = f.Model.RootNode();
    // Drag of A from Rock's contents with A focused.
    TDragSource file{false, nullptr, f.Node(f.Rock), {f.A}, f.A};
    const TBrowseChange c = DropOnNode(f.Model, file, f.Node(f.Music));
    EXPECT_EQ(c.Select, f.Node(f.Music));
    EXPECT_EQ(f.A->Parent, f.Music);
    // After moving into a group, A still reports its old medium's path, serial number, drive type
    // and disk size, so it can be found on that medium.
    EXPECT_EQ(f.A->Path(), "/media/usb/Rock/a.mp3");
    EXPECT_EQ(f.A->SerialNumber(), "1234ABCD");
    EXPECT_EQ(f.A->DriveType(), dtRemovable);
    EXPECT_EQ(f.A->DiskSize(), 1000);

    DropOnNode(f.Model, {false, nullptr, f.Node(f.Photos), {f.P}, f.P}, root);
    // P moved to the root keeps its drive-letter path.
    EXPECT_EQ(f.P->Path(), "D:\\Photos\\p.jpg");

    // Moving Rock's node through the tree keeps Rock's medium path and moves its node under the
    // root.
    DropOnNode(f.Model, {true, f.Node(f.Rock), nullptr, {}, nullptr}, root);
    EXPECT_EQ(f.Rock->Path(), "/media/usb/Rock");
    EXPECT_EQ(f.Node(f.Rock)->Parent, root);
    EXPECT_EQ(f.Usb->Path(), "/media/usb/"); // objects with a Path keep it
    EXPECT_TRUE(f.StatsConsistent());
    EXPECT_TRUE(f.Catalog.Modified);
}

TEST(Editing, DroppingRowsOntoOneOfThemMovesTheOthers)
{
    TBrowseFixture f;
    TTreeNode* root = f.Model.RootNode();
    TTreeNode* other = AddGroup(f.Model, root, Answer("Other")).Select;
    TTreeNode* music = f.Node(f.Music);
    // Music is both a dragged row and the target: it stays under the root while Other and Win move
    // into it, nodes included.
    DropOnNode(f.Model, {false, nullptr, root, {f.Music, other->Data, f.Win}, nullptr}, music);
    EXPECT_EQ(f.Music->Parent, f.Root);
    EXPECT_EQ(other->Data->Parent, f.Music);
    EXPECT_EQ(f.Win->Parent, f.Music);
    EXPECT_EQ(other->Parent, music);
    EXPECT_EQ(f.Node(f.Win)->Parent, music);
    EXPECT_EQ(f.Win->Path(), "D:\\"); // a disk keeps its own path
}

TEST(Editing, DroppingOnAGroupRowMovesIntoThatGroup)
{
    TBrowseFixture f;
    TTreeNode* root = f.Model.RootNode();
    // Win's row is dropped on the Music row; the listed node loses a row, hence ListChanged.
    const TBrowseChange c = DropOnRow(f.Model, {false, nullptr, root, {f.Win}, f.Win}, f.Music);
    EXPECT_TRUE(c.ListChanged);
    EXPECT_EQ(f.Win->Parent, f.Music);
    EXPECT_EQ(f.Node(f.Win)->Parent, f.Node(f.Music));
    EXPECT_FALSE(Contains(f.Root, f.Win));
}

// nameOnly selects up to the last dot: "archive.tar.gz" ends at 11, keeping ".tar"; "README" has
// no dot and is selected whole; in "dir.d\file" the dot before the backslash does not count,
// giving 10.
TEST(Editing, NameDialogPreselection)
{
    struct Case {
        std::string_view text;
        bool nameOnly;
        TTextRange range;
    } cases[] = {
        {"song.mp3", true, {0, 4}}, {"song.mp3", false, {0, 8}}, {"archive.tar.gz", true, {0, 11}},
        {"README", true, {0, 6}},   {"", true, {0, 0}},          {"dir.d\\file", true, {0, 10}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(NameSelection(c.text, c.nameOnly), c.range) << c.text;
}

TEST(Editing, DetachLeavesGroupsAndObjectsWithAPathAlone)
{
    TBrowseFixture f;
    // Music is a group and Win has its own path, so neither is changed by detaching onto Usb.
    DetachObject(*f.Music, "somewhere", *f.Usb);
    DetachObject(*f.Win, "somewhere", *f.Usb);
    EXPECT_EQ(f.Music->Path(), "");
    EXPECT_EQ(f.Win->Path(), "D:\\");
    EXPECT_EQ(f.Win->SerialNumber(), "CAFE0001");
}

} // namespace
} // namespace dexorin

namespace dexorin {
namespace {
// A folder's size is the sum of what it holds after every removal and move, up through the
// folders above; archives keep their file's size and disks their capacity.
TEST(Editing, FolderSizesFollowRemovalsAndMoves)
{
    // Folder sizes are checked after a removal, an archive removal and a move.
    TBrowseFixture f;
    // Inner holds deep.mp3 of size 40 and has that size itself; Rock's 340 is A and B's 300 plus
    // Inner's 40.
    PFileObject inner = test::Make(f.Rock, "Inner", okFolder, 40);
    PFileObject deep = test::Make(inner, "deep.mp3", okFile, 40);
    f.Rock->Size = 340;
    // Attaching again gives Inner a node, which the next removal selects.
    AttachLoadedCatalog(f.Model);
    f.Catalog.RecomputeStats();
    const std::int64_t disk = f.Usb->Size, zip = f.Zip->Size;
    TSearchResults none;

    RemoveObjects(f.Model, acContents, Selected(f.Node(inner), TFocus::Contents, {deep}), none, Yes());
    // Removing deep.mp3 takes Inner to 0 and Rock from 340 to 300.
    EXPECT_EQ(inner->Size, 0);
    EXPECT_EQ(f.Rock->Size, 300);

    RemoveObjects(f.Model, acContents, Selected(f.Node(f.Zip), TFocus::Contents, {f.Live}), none, Yes());
    // Removing Live from inside the archive leaves the archive at its file size.
    EXPECT_EQ(f.Zip->Size, zip);

    DropOnNode(f.Model, {false, nullptr, f.Node(f.Rock), {f.A}, f.A}, f.Node(f.Music));
    // Moving A (100) into Music takes Rock from 300 to 200, while the disk keeps its capacity.
    EXPECT_EQ(f.Rock->Size, 200);
    EXPECT_EQ(f.Usb->Size, disk);
    EXPECT_TRUE(f.StatsConsistent());
}
} // namespace
} // namespace dexorin
