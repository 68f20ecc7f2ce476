/*
 * Tests how catalog objects become tree nodes. Loading gives a node to containers only and brings
 * the bookmark list in line with the objects' bookmarks. Attaching scanned objects can make disk
 * captions unique and records the newest top node. The tests also cover node images and sorting,
 * picking a target by focus, level-up, creating a new root, and building, sorting and freeing very
 * deep chains without running out of stack. Most tests start from the TBrowseFixture catalog.
 */
#include "core/browse/CatalogTree.h"

#include "tests/core/browse/BrowseFixture.h"

#include <gtest/gtest.h>

namespace dexorin {
namespace {

using test::Make;
using test::TBrowseFixture;

// Collects the children's captions in their current order.
std::vector<std::string> ChildTexts(const TTreeNode* node)
{
    std::vector<std::string> texts;
    for (const auto& c : node->Children)
        texts.push_back(c->Text);
    return texts;
}

TEST(CatalogTree, LoadedCatalogGetsNodesForContainersOnlyAndItsBookmarks)
{
    TBrowseFixture f;
    f.Rock->SetBookmark("rock");
    // "ROCK" matches Rock's bookmark "rock" with case ignored, so its stale path is rewritten in
    // the same slot, and the bookmark name is taken from the object; "other" has no matching
    // object and stays as it is.
    f.Catalog.Bookmarks = {"ROCK=stale\\path", "other=My Catalog"};
    AttachLoadedCatalog(f.Model);

    // Seven containers get nodes; the four files, the one in the archive included, get none.
    EXPECT_EQ(f.Model.Tree.NodeCount(), 7u); // root, Music, USB, Rock, Live.zip, Win, Photos
    ASSERT_NE(f.Node(f.Rock), nullptr);
    EXPECT_EQ(f.Node(f.A), nullptr);
    // The entry of that name (ignoring case) is replaced in place with the node's path.
    EXPECT_EQ(f.Catalog.Bookmarks, (std::vector<std::string>{"rock=My Catalog\\Music\\USB (/media/usb)\\Rock",
                                                             "other=My Catalog"}));
    // Only the catalog root is drawn bold here.
    EXPECT_EQ(NodeLook(*f.Model.RootNode()).State & kNodeStateBold, kNodeStateBold);
    EXPECT_EQ(NodeLook(*f.Node(f.Usb)).State & kNodeStateBold, 0);
}

// Drive type 0 on a disk falls back to niFixed; a file has no tree image (-1).
TEST(CatalogTree, NodeImagesFollowKindAndDriveType)
{
    struct Case {
        TObjectKind kind;
        std::uint8_t drive;
        int image;
    } cases[] = {{okCatalog, 0, niCatalog},
                 {okGroup, 0, niGroup},
                 {okDisk, dtRemovable, niRemovable},
                 {okDisk, dtFixed, niFixed},
                 {okDisk, dtNetwork, niNetwork},
                 {okDisk, dtCdRom, niCdRom},
                 {okDisk, 0, niFixed},
                 {okFolder, 0, niFolder},
                 {okArchive, 0, niArchive},
                 {okFile, 0, -1}};
    for (const Case& c : cases) {
        PFileObject o = Make(nullptr, "x", c.kind);
        o->SetDriveType(c.drive);
        EXPECT_EQ(NodeImage(*o), c.image) << int(c.kind) << "/" << int(c.drive);
        // The object was made without a parent, so the test frees it itself.
        FreeObjectTree(o);
    }
}

// Three scans of the same disk are attached under Music. The first two ask for unique captions and
// become "(1)" and "(2)"; the first already clashes with the fixture's "USB (/media/usb)", so the
// clash check ignores case. The third, as in synchronisation, keeps its scanned caption. DiskCount
// is the fixture's 2 plus the 3 new disks.
TEST(CatalogTree, AttachingScannedDisksMakesCaptionsUniqueUnlessSynchronising)
{
    TBrowseFixture f;
    TTreeNode* music = f.Node(f.Music);
    auto scanned = [] {
        PFileObject d = test::MakeDisk(nullptr, "/media/usb/", "usb (/media/usb)", dtRemovable, "1234ABCD");
        Make(d, "x.txt", okFile, 5);
        return d;
    };
    TBrowseChange change;
    PFileObject first = scanned();
    AttachScannedObjects(f.Model, music, {first}, true, change);
    PFileObject second = scanned();
    AttachScannedObjects(f.Model, music, {second}, true, change);
    PFileObject third = scanned();
    AttachScannedObjects(f.Model, music, {third}, false, change);

    EXPECT_EQ(ObjectCaption(*first), "usb (/media/usb) (1)");
    EXPECT_EQ(ObjectCaption(*second), "usb (/media/usb) (2)");
    EXPECT_EQ(ObjectCaption(*third), "usb (/media/usb)");
    EXPECT_EQ(f.Node(second)->Text, "usb (/media/usb) (2)");
    EXPECT_TRUE(f.StatsConsistent());
    EXPECT_TRUE(f.Catalog.Modified);
    EXPECT_EQ(f.Catalog.Stats.DiskCount, 5u);
}

// D1 and D2 are both at the top level and their "sub" folders sit one level lower, so the newest
// top node is the later of the two, D2.
TEST(CatalogTree, NewestTopNodeIsTheLastAddedNodeOfTheSmallestLevel)
{
    TBrowseFixture f;
    PFileObject d1 = Make(nullptr, "D1", okDisk);
    Make(d1, "sub", okFolder);
    PFileObject d2 = Make(nullptr, "D2", okDisk);
    Make(d2, "sub", okFolder);
    f.Model.NewestTopNode = nullptr;
    TBrowseChange change;
    AttachScannedObjects(f.Model, f.Node(f.Music), {d1, d2}, true, change);
    ASSERT_NE(f.Model.NewestTopNode, nullptr);
    EXPECT_EQ(f.Model.NewestTopNode->Data, d2);
}

// Groups sort before disks, and within a kind captions sort ignoring case, so "Music" falls
// between "alpha" and "zeta" and "Win (D:)" comes after "b disk".
TEST(CatalogTree, SortTreeOrdersByKindThenCaptionIgnoringCase)
{
    TBrowseFixture f;
    TTreeNode* root = f.Model.RootNode();
    for (auto [name, kind] :
         {std::pair{"b disk", okDisk}, {"A disk", okDisk}, {"zeta", okGroup}, {"alpha", okGroup}})
        root->AddChild(Make(f.Root, name, kind));
    SortTree(f.Model.Tree);
    EXPECT_EQ(ChildTexts(root),
              (std::vector<std::string>{"alpha", "Music", "zeta", "A disk", "b disk", "Win (D:)"}));
    // Each node knows its new row.
    for (std::size_t row = 0; row < root->Children.size(); ++row)
        EXPECT_EQ(root->Children[row]->Row, row) << root->Children[row]->Text;
}

// Tree and None focus both target the selected node; Contents focus targets the focused item's
// node, or nullptr when there is no item or it is a file.
TEST(CatalogTree, TargetNodeDependsOnFocus)
{
    TBrowseFixture f;
    TTreeNode* usb = f.Node(f.Usb);
    struct Case {
        TFocus focus;
        PFileObject focused;
        TTreeNode* expected;
    } cases[] = {
        {TFocus::Tree, f.Rock, usb},
        {TFocus::None, f.Rock, usb},
        {TFocus::Contents, f.Rock, f.Node(f.Rock)},
        {TFocus::Contents, f.Notes, nullptr}, // a file has no node
        {TFocus::Contents, nullptr, nullptr},
    };
    for (const Case& c : cases) {
        TBrowseSelection sel;
        sel.Focus = c.focus;
        sel.Node = usb;
        sel.FocusedItem = c.focused;
        EXPECT_EQ(TargetNode(sel), c.expected);
    }
}

// Level-up from Rock selects USB and focuses Rock in the contents; the root has no parent, so
// nothing is selected.
TEST(CatalogTree, LevelUpSelectsTheParentAndHighlightsTheContainerLeft)
{
    TBrowseFixture f;
    const TLevelUpTarget up = LevelUp(f.Node(f.Rock));
    EXPECT_EQ(up.Select, f.Node(f.Usb));
    EXPECT_EQ(up.Focus, f.Rock);
    EXPECT_EQ(LevelUp(f.Model.RootNode()).Select, nullptr);
}

// AttachNewRoot is expected to create the catalog object and store it in catalog.Objects, so the
// node's Data is owned by the catalog.
TEST(CatalogTree, NewRootIsOwnedByTheCatalog)
{
    TCatalog catalog;
    catalog.New();
    TBrowseModel model(catalog);
    TTreeNode* root = AttachNewRoot(model);
    ASSERT_EQ(catalog.Objects.size(), 1u);
    EXPECT_EQ(root->Data, catalog.Objects.front());
    EXPECT_EQ(root->Text, "My Catalog");
    EXPECT_EQ(root->Data->Kind, okCatalog);
    EXPECT_TRUE(root->Data->IsContainer());
    EXPECT_EQ(NodeLook(*root).Image, niCatalog);
}

// A catalog nested tens of thousands of levels (a valid file, or a scan of a deep folder) is
// built into nodes, sorted and freed without a stack frame per level.
TEST(CatalogTree, DeeplyNestedCatalogsAreBuiltSortedAndFreed)
{
    // Each chain has kLevels folders plus a file; only the folders get nodes, so each chain adds
    // exactly kLevels nodes to the fixture's 7.
    constexpr int kLevels = 45000;
    auto chain = [](std::string_view name) {
        PFileObject top = Make(nullptr, name, okFolder);
        PFileObject o = top;
        for (int i = 1; i < kLevels; ++i)
            o = Make(o, i % 2 ? "b" : "a", okFolder);
        Make(o, "leaf.txt", okFile, 1);
        return top;
    };
    {
        TBrowseFixture f;
        AppendChild(f.Usb, chain("loaded"));
        AttachLoadedCatalog(f.Model);
        EXPECT_EQ(f.Model.Tree.NodeCount(), 7u + kLevels);

        TBrowseChange change;
        AttachScannedObjects(f.Model, f.Node(f.Photos), {chain("scanned")}, true, change);
        EXPECT_EQ(f.Model.Tree.NodeCount(), 7u + 2 * kLevels);
        // Only the chain's top folder is a top node, so it is the newest one even though the
        // deepest folder was added last.
        EXPECT_EQ(f.Model.NewestTopNode, FindChildNode(f.Node(f.Photos), "scanned"));
        SortTree(f.Model.Tree);
    } // the tree, then the objects, are freed here
}

} // namespace
} // namespace dexorin
