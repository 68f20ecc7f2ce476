/*
 * Tests the catalog's object tree and the node tree laid over it: creating and renaming objects,
 * info values, caption uniqueness and lookup, detaching, totals, and objects made on one thread
 * and freed on another. Objects hang from a root that a helper owns, and nodes are added over
 * those same objects, so lookups by node path or caption read the objects' display captions.
 */
#include "core/catalog/FileObject.h"

#include "core/catalog/Catalog.h"
#include "core/catalog/TreeNode.h"

#include <gtest/gtest.h>
#include <string>
#include <thread>
#include <vector>

using namespace dexorin;

namespace {
// Owns a catalog root and frees it along with everything appended below it; objects made outside
// it, such as probes or detached subtrees, are freed by the test itself.
struct Tree {
    PFileObject root = NewObject("My Catalog", okCatalog, true);
    ~Tree() { FreeObjectTree(root); }
    PFileObject Add(PFileObject parent, std::string_view name, TObjectKind kind,
                    std::string_view display = {})
    {
        PFileObject o = NewObject(name, kind, kind != okFile);
        o->SetDisplayName(display);
        AppendChild(parent, o);
        return o;
    }
};
} // namespace

TEST(FileObject, NewObjectStartsEmpty)
{
    PFileObject o = NewObject("name", okFile, false);
    EXPECT_EQ(o->Name(), "name");
    EXPECT_EQ(o->Kind, okFile);
    EXPECT_EQ(o->Children, nullptr);
    EXPECT_FALSE(o->HasInfoList());
    EXPECT_EQ(o->Extra, nullptr);
    EXPECT_GT(o->Date, 40000.0);
    FreeObjectTree(o);
}

TEST(FileObject, InfoValuesReplaceInPlaceAndEmptyRemoves)
{
    PFileObject o = NewObject("a.mp3", okFile, false);
    o->SetInfo("001", "Stereo");
    o->SetInfo("002", "44100");
    // Setting a key that already exists replaces its value where it stands, so 001 stays first.
    o->SetInfo("001", "Mono");
    ASSERT_EQ(o->Info().size(), 2u);
    EXPECT_EQ(o->Info()[0], (TInfoValue{"001", "Mono"}));
    // An empty value removes the key, and 002 moves up to index 0.
    o->SetInfo("001", "");
    ASSERT_EQ(o->Info().size(), 1u);
    EXPECT_EQ(o->Info()[0].Key, "002");
    EXPECT_EQ(o->InfoValue("001"), "");
    o->SetInfo("009", ""); // removing an absent key is harmless
    EXPECT_EQ(o->Info().size(), 1u);
    FreeObjectTree(o);
}

TEST(FileObject, NamesAreBytesAndCanChange)
{
    // Nine bytes given by length, holding a byte that isn't UTF-8 and a newline; the name keeps
    // them unchanged.
    const std::string raw("caf\xe9\nname", 9);
    PFileObject o = NewObject(raw, okFile, false);
    EXPECT_EQ(o->Name(), raw);
    o->SetName("renamed");
    EXPECT_EQ(o->Name(), "renamed");
    FreeObjectTree(o);
}

TEST(FileObject, UniqueCaptionIgnoresCaseAndSkipsOwnPosition)
{
    Tree t;
    t.Add(t.root, "Disk", okDisk);
    t.Add(t.root, "x", okDisk, "disk (1)");
    // "Disk" is taken and "disk (1)" matches "Disk (1)" ignoring case, so the first free suffix is
    // 2.
    EXPECT_EQ(UniqueCaption("Disk", t.root->Children.get(), -1), "Disk (2)");
    // Index 0 is the caption's own position, so the "Disk" found there is skipped and the caption
    // is kept.
    EXPECT_EQ(UniqueCaption("Disk", t.root->Children.get(), 0), "Disk");
    EXPECT_EQ(UniqueCaption("Other", t.root->Children.get(), -1), "Other");
    EXPECT_EQ(UniqueCaption("Disk", nullptr, -1), "Disk");
}

TEST(FileObject, IndexOfCaption)
{
    Tree t;
    t.Add(t.root, "a", okFolder);
    PFileObject b = t.Add(t.root, "b", okFolder, "Shown");
    PFileObject probe = NewObject("SHOWN", okFile, false);
    // The probe's name SHOWN matches the display caption of b, not its name, ignoring case, at
    // index 1.
    EXPECT_EQ(IndexOfCaption(*probe, t.root->Children.get()), 1);
    EXPECT_EQ(IndexOfCaption(*b, nullptr), -1);
    FreeObjectTree(probe);
}

TEST(FileObject, DetachKeepsObjectAlive)
{
    Tree t;
    PFileObject f = t.Add(t.root, "f", okFolder);
    t.Add(f, "inner", okFile);
    ASSERT_TRUE(DetachFromParent(f));
    EXPECT_EQ(t.root->ChildCount(), 0u);
    EXPECT_EQ(f->Parent, nullptr);
    // f still holds its child, so the count takes in f itself and inner.
    EXPECT_EQ(CountObjects(*f), 2u);
    FreeObjectTree(f);
}

TEST(FileObject, ObjectsOutliveTheirThreadAndAreFreedByAnother)
{
    // Each round a new thread makes a tree and frees the one the previous round's thread made,
    // then ends; the memory it freed, and what it left of its own, serves the next rounds. Every
    // object must keep its own name and kind throughout: no two live objects share memory.
    auto name = [](int round, int i) {
        // Round 2, object 45 gives "2", five dots and "45", so names differ in both content and
        // length.
        return std::to_string(round) + std::string(i % 40, '.') + std::to_string(i);
    };
    constexpr int kObjects = 3000;
    PFileObject previous = nullptr;
    for (int round = 0; round < 4; ++round) {
        PFileObject made = nullptr;
        // join() returns before the checks, so made is set and previous has been freed by then.
        std::thread([&] {
            made = NewObject("root", okFolder, true);
            for (int i = 0; i < kObjects; ++i)
                AppendChild(made, NewObject(name(round, i), i % 2 ? okFile : okFolder, i % 2 == 0));
            FreeObjectTree(previous);
        }).join();
        ASSERT_EQ(made->ChildCount(), static_cast<std::size_t>(kObjects));
        for (int i = 0; i < kObjects; ++i) {
            const TFileObject& o = *(*made->Children)[static_cast<std::size_t>(i)];
            ASSERT_EQ(o.Name(), name(round, i));
            ASSERT_EQ(o.Kind, i % 2 ? okFile : okFolder);
        }
        previous = made;
    }
    FreeObjectTree(previous);
}

TEST(FileObject, StatsCountWhatLoadingCounts)
{
    Tree t;
    PFileObject disk = t.Add(t.root, "D", okDisk);
    disk->Size = 1'000'000; // capacity is not a file size
    PFileObject folder = t.Add(disk, "Music", okFolder);
    t.Add(folder, "a", okFile)->Size = 10;
    PFileObject arc = t.Add(folder, "b.tar", okArchive);
    arc->Size = 100;
    t.Add(arc, "inside", okFile)->Size = 7;
    TCatalogStats s;
    // The total 117 is 10 + 100 + 7; the disk's 1,000,000 is left out.
    AccumulateStats(s, *t.root, +1);
    EXPECT_EQ(s, (TCatalogStats{117, 3, 1, 1}));
    // Subtracting the folder's subtree brings the first three counts back to zero; the last stays
    // at 1, since the folder's subtree adds nothing to it.
    AccumulateStats(s, *folder, -1);
    EXPECT_EQ(s, (TCatalogStats{0, 0, 0, 1}));
}

namespace {
// Each node is created over the object passed to AddRoot or AddChild, so the node tree follows the
// object tree.
struct NodeTree {
    Tree objects;
    TTree tree;
    TTreeNode* root;
    TTreeNode* disk;
    TTreeNode* docs;
    NodeTree()
    {
        root = tree.AddRoot("My Catalog", objects.root);
        PFileObject d = objects.Add(objects.root, "C", okDisk, "Disk (C:)");
        disk = root->AddChild(d);
        docs = disk->AddChild(objects.Add(d, "Docs", okFolder));
    }
};
} // namespace

TEST(TreeNode, TreePathAndFindByPathCaseCounts)
{
    NodeTree n;
    // The disk's step uses its display caption rather than its name C, and the steps are joined
    // with a backslash.
    EXPECT_EQ(TreePath(n.docs), "My Catalog\\Disk (C:)\\Docs");
    EXPECT_EQ(TreePath(nullptr), "");
    EXPECT_EQ(FindNodeByPath("My Catalog\\Disk (C:)\\Docs", '\\', n.tree), n.docs);
    EXPECT_EQ(FindNodeByPath("my catalog\\disk (c:)\\docs", '\\', n.tree), nullptr);
    EXPECT_EQ(FindNodeByPath("My Catalog", '\\', n.tree), n.root);
    EXPECT_EQ(FindNodeByPath("", '\\', n.tree), nullptr);
    EXPECT_EQ(FindNodeByPath("My Catalog", '\0', n.tree), nullptr);
    EXPECT_EQ(FindNodeByPath("My Catalog\\Nope", '\\', n.tree), nullptr);
    EXPECT_EQ(FindNodeByPath("x", '\\', TTree{}), nullptr);
}

TEST(TreeNode, FindChildNodeIgnoresCase)
{
    NodeTree n;
    EXPECT_EQ(FindChildNode(n.disk, "DOCS"), n.docs);
    EXPECT_EQ(FindChildNode(n.disk, "other"), nullptr);
}

TEST(TreeNode, CompareByKindThenCaption)
{
    Tree t;
    TTree tree;
    TTreeNode* root = tree.AddRoot("My Catalog", t.root);
    TTreeNode* diskA = root->AddChild(t.Add(t.root, "a", okDisk, "Alpha"));
    TTreeNode* group = root->AddChild(t.Add(t.root, "Zeta", okGroup));
    TTreeNode* diskB = root->AddChild(t.Add(t.root, "b", okDisk, "alpha"));
    // A group comes before a disk even though its caption Zeta sorts after Alpha.
    EXPECT_EQ(CompareTreeNodes(*group, *diskA), -1);
    // The same kind with captions equal ignoring case compares as 0.
    EXPECT_EQ(CompareTreeNodes(*diskA, *diskB), 0);
    TTreeNode noData;
    EXPECT_EQ(CompareTreeNodes(noData, *diskA), 0);
    // group, added second, is moved to the front.
    SortChildNodes(*root, true);
    EXPECT_EQ(root->Children.front().get(), group);
}
