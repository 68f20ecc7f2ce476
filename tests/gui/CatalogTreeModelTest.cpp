// The catalog tree model follows the core's edits row by row: an expanded view keeps its state,
// persistent indexes follow their nodes, and only New and Open reset the model.

#include "gui/models/CatalogTreeModel.h"

#include "core/browse/Editing.h"
#include "tests/core/browse/BrowseFixture.h"
#include "tests/gui/GuiFixture.h"
#include "tests/gui/ModelTester.h"

#include <QAbstractItemModelTester>
#include <QPersistentModelIndex>
#include <QSignalSpy>
#include <QTreeView>
#include <functional>
#include <gtest/gtest.h>
#include <map>
#include <set>
#include <string>
#include <vector>

using namespace dexorin;
using namespace dexorin::gui;
using dexorin::gui::test::TesterFailures;
using dexorin::test::Make;
using dexorin::test::TBrowseFixture;

namespace {

// Walks the tree depth first and adds each node before its children.
void collectNodes(const TTreeNode* node, std::vector<const TTreeNode*>& out)
{
    out.push_back(node);
    for (const auto& child : node->Children)
        collectNodes(child.get(), out);
}

// Flattens every root's subtree into one list. It is used both to record a persistent index for
// each node before an edit and to find which nodes are still present afterwards.
std::vector<const TTreeNode*> allNodes(const TTree& tree)
{
    std::vector<const TTreeNode*> nodes;
    for (const auto& root : tree.Roots)
        collectNodes(root.get(), nodes);
    return nodes;
}

// The tree as the model shows it and as the core holds it, as "caption[child,child]" text.
std::string modelText(const QAbstractItemModel& model, const QModelIndex& parent = {})
{
    std::string text;
    // Only column 0 is read. Brackets are added only when a row has children, the same rule
    // treeText uses with Children.empty(), so the two strings are equal only when both the shape
    // and the captions agree.
    for (int row = 0; row < model.rowCount(parent); ++row) {
        const QModelIndex index = model.index(row, 0, parent);
        if (row > 0) text += ",";
        text += model.data(index, Qt::DisplayRole).toString().toStdString();
        if (model.rowCount(index) > 0) text += "[" + modelText(model, index) + "]";
    }
    return text;
}

std::string treeText(const std::vector<std::unique_ptr<TTreeNode>>& level)
{
    std::string text;
    for (const auto& node : level) {
        // Comparing the element's address with the first element's address leaves out the comma
        // before the first node without keeping a counter.
        if (&node != &level.front()) text += ",";
        text += node->Text;
        if (!node->Children.empty()) text += "[" + treeText(node->Children) + "]";
    }
    return text;
}

// Builds a name callback that ignores the question and always returns the given text, so AddGroup
// and RenameObject go ahead without a dialog.
TAskName answer(std::string text)
{
    return [text](std::string_view) { return std::optional<std::string>(text); };
}

TBrowseSelection select(TBrowseFixture& f, PFileObject object, TFocus focus,
                        std::vector<PFileObject> rows = {})
{
    // FocusedItem is the first of the given rows. With no rows, as in every tree-focus case, it
    // stays null.
    TBrowseSelection s;
    s.Node = f.Node(object);
    s.Focus = focus;
    s.SelectedItems = std::move(rows);
    s.FocusedItem = s.SelectedItems.empty() ? nullptr : s.SelectedItems.front();
    return s;
}

} // namespace

// The fixture's tree: My Catalog[Music[USB (/media/usb)[Rock,Live.zip]],Win (D:)[Photos]]
TEST(CatalogTreeModel, FollowsEachEditWithoutLosingTheViewsState)
{
    struct Case {
        const char* name;
        std::function<void(TBrowseFixture&)> edit;
        // When resets is set, exactly one modelReset is expected and every earlier persistent
        // index must become invalid. Otherwise no reset may happen at all.
        bool resets = false;
        const char* captionChanged = nullptr; // the caption a dataChanged must announce
    } cases[] = {
        {"add a group", [](TBrowseFixture& f) { AddGroup(f.Model, f.Model.RootNode(), answer("Alpha")); }},
        {"rename a group past its sibling",
         [](TBrowseFixture& f) {
             // Three edits in a row: Music is renamed, a group is added at the root, and then
             // whichever node comes first under the root after that add is renamed to "Zulu". A
             // dataChanged showing "Zulu" must follow.
             RenameObject(f.Model, acTree, select(f, f.Music, TFocus::Tree), {}, answer("Zeta"));
             AddGroup(f.Model, f.Model.RootNode(), answer("Alpha"));
             RenameObject(f.Model, acTree, select(f, f.Model.RootNode()->Children[0]->Data, TFocus::Tree), {},
                          answer("Zulu"));
         },
         false, "Zulu"},
        {"rename in place",
         [](TBrowseFixture& f) {
             RenameObject(f.Model, acTree, select(f, f.Rock, TFocus::Tree), {}, answer("Stone"));
         },
         false, "Stone"},
        {"remove a node",
         [](TBrowseFixture& f) {
             TSearchResults none;
             // No search results are kept, and the confirmation callback always agrees, so the
             // removal goes ahead without asking.
             RemoveObjects(f.Model, acTree, select(f, f.Rock, TFocus::Tree), none, [] { return true; });
         }},
        {"remove contents rows, one of them a node",
         [](TBrowseFixture& f) {
             TSearchResults none;
             // Both rows are picked in the contents of USB. Live.zip also has a node in the tree,
             // so its removal must take out a tree row, while the other row has no node.
             RemoveObjects(f.Model, acContents, select(f, f.Usb, TFocus::Contents, {f.Notes, f.Zip}), none,
                           [] { return true; });
         }},
        {"remove a subtree with expanded descendants",
         [](TBrowseFixture& f) {
             TSearchResults none;
             // expandAll has opened Music's whole subtree, so every persistent index under it must
             // become invalid, not just the index of Music.
             RemoveObjects(f.Model, acTree, select(f, f.Music, TFocus::Tree), none, [] { return true; });
         }},
        {"drop a node onto another parent",
         [](TBrowseFixture& f) {
             // Moves Win's node under Music. The persistent indexes of Win and Photos must follow
             // them to their new parent.
             DropOnNode(f.Model, {true, f.Node(f.Win), nullptr, {}, nullptr}, f.Node(f.Music));
         }},
        {"drop contents rows onto the root",
         [](TBrowseFixture& f) {
             DropOnNode(f.Model, {false, nullptr, f.Node(f.Usb), {f.Notes, f.Rock}, nullptr},
                        f.Model.RootNode());
         }},
        {"attach scanned objects with subfolders",
         [](TBrowseFixture& f) {
             // The disk carries a chain of two folders, "sub" and then "deep", and is attached
             // under Music together with a loose folder. The nested subfolders must appear as rows
             // too.
             PFileObject disk = dexorin::test::MakeDisk(nullptr, "/mnt/a/", "A (/mnt/a)", dtRemovable, "1");
             Make(Make(disk, "sub", okFolder), "deep", okFolder);
             PFileObject folder = Make(nullptr, "Loose", okFolder);
             TBrowseChange change;
             AttachScannedObjects(f.Model, f.Node(f.Music), {folder, disk}, true, change);
         }},
        {"load the catalog again", [](TBrowseFixture& f) { AttachLoadedCatalog(f.Model); }, true},
        {"a new catalog", [](TBrowseFixture& f) { AttachNewRoot(f.Model); }, true},
    };
    // Each case builds a fresh fixture, model, tester and view, so no edit carries over into the
    // next case.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TesterFailures failures;
        TBrowseFixture f;
        CatalogTreeModel model;
        model.setBrowseModel(&f.Model);
        // In Warning mode the tester reports problems instead of aborting, and TesterFailures
        // collects them. They are checked just after the edit.
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Warning);
        QTreeView view;
        view.setModel(&model);
        // Every node with children is expanded before the edit, so the expansion check further
        // down can tell row moves apart from a rebuild.
        view.expandAll();

        std::map<const TTreeNode*, QPersistentModelIndex> before;
        for (const TTreeNode* node : allNodes(f.Model.Tree))
            before[node] = QPersistentModelIndex(model.indexOf(node));
        // The spies are attached after setBrowseModel and expandAll, so only signals caused by the
        // edit are counted.
        QSignalSpy resets(&model, &QAbstractItemModel::modelReset);
        QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);

        c.edit(f);

        EXPECT_EQ(failures.messages(), std::vector<std::string>{});
        EXPECT_EQ(resets.count(), c.resets ? 1 : 0);
        EXPECT_EQ(modelText(model), treeText(f.Model.Tree.Roots));
        const std::vector<const TTreeNode*> after = allNodes(f.Model.Tree);
        const std::set<const TTreeNode*> alive(after.begin(), after.end());
        for (const auto& [node, index] : before) {
            // A reset must invalidate every earlier index, and a removed node's index must become
            // invalid rather than point at another row.
            if (c.resets || !alive.count(node)) {
                EXPECT_FALSE(index.isValid());
                continue;
            }
            // The index moved with its node: same node, its current row and parent.
            if (!index.isValid()) {
                ADD_FAILURE() << node->Text << " lost its index";
                continue;
            }
            // Both directions are checked: the moved index resolves to its node, and the model
            // gives that same index for the node.
            EXPECT_EQ(CatalogTreeModel::nodeAt(index), node) << node->Text;
            EXPECT_EQ(QModelIndex(index), model.indexOf(node)) << node->Text;
            if (!node->Children.empty()) {
                // A node that has children and is still expanded shows that its row was inserted
                // or moved in place and not rebuilt.
                EXPECT_TRUE(view.isExpanded(index)) << node->Text;
            }
        }
        if (c.captionChanged) {
            bool announced = false;
            // Only the first index of each dataChanged is read. The case passes if any emission
            // shows the expected caption.
            for (const QList<QVariant>& signal : changed)
                announced = announced || signal.at(0).toModelIndex().data().toString() ==
                                             QString::fromUtf8(c.captionChanged);
            EXPECT_TRUE(announced);
        }
    }
}

// After switching from the first browse model to the second, edits to the first must not reach
// this model.
TEST(CatalogTreeModel, ListensOnlyToTheBrowseModelItShows)
{
    TBrowseFixture first, second;
    auto model = std::make_unique<CatalogTreeModel>();
    model->setBrowseModel(&first.Model);
    model->setBrowseModel(&second.Model);
    QSignalSpy inserted(model.get(), &QAbstractItemModel::rowsInserted);

    AddGroup(first.Model, first.Model.RootNode(), answer("Elsewhere"));
    EXPECT_EQ(inserted.count(), 0);
    AddGroup(second.Model, second.Model.RootNode(), answer("Here"));
    EXPECT_EQ(inserted.count(), 1);
    EXPECT_EQ(modelText(*model), treeText(second.Model.Tree.Roots));

    // A deleted model has stopped listening: the next edit calls nothing that is gone.
    model.reset();
    AddGroup(second.Model, second.Model.RootNode(), answer("After"));
    // Trace: the root starts with Music and Win, and "Here" and "After" bring it to 4. The edit
    // goes through even though no model listens any more.
    EXPECT_EQ(second.Model.RootNode()->Children.size(), 4u);
}

namespace {
class CatalogTreeWindow : public dexorin::gui::test::GuiFixture {};
} // namespace

// The window's tree follows edits of the catalog it opened: the new row appears and the selected
// node, expanded around it, stays selected.
TEST_F(CatalogTreeWindow, OpenedCatalogsEditsReachTheTreeWithoutAReset)
{
    TBrowseFixture f;
    // The catalog is saved and then opened through the window, so the tree under test is the model
    // the window builds for itself.
    ASSERT_TRUE(f.Catalog.SaveToFile(Path("music.zkc"), *f.Root, f.Model.Tree.NodeCount()));
    const auto w = Show();
    ASSERT_TRUE(w->openCatalog(Path("music.zkc")));
    auto* tree = dexorin::gui::test::Child<QTreeView>(w.get(), "tvFolders");
    TBrowseModel& browse = w->browse();
    const TTreeNode* rock = FindNodeByPath("My Catalog\\Music\\USB (/media/usb)\\Rock", '\\', browse.Tree);
    ASSERT_NE(rock, nullptr);
    w->selectNode(rock);
    // The current row is Rock. Its parent is USB and the grandparent is Music, held as a
    // persistent index so that its row can be checked after the insert.
    const QPersistentModelIndex music = tree->currentIndex().parent().parent();
    QSignalSpy resets(tree->model(), &QAbstractItemModel::modelReset);

    AddGroup(browse, browse.RootNode(), answer("Alpha"));

    EXPECT_EQ(resets.count(), 0);
    EXPECT_EQ(modelText(*tree->model()), treeText(browse.Tree.Roots));
    EXPECT_EQ(CatalogTreeModel::nodeAt(tree->currentIndex()), rock);
    EXPECT_TRUE(tree->isExpanded(tree->currentIndex().parent()));
    // Music was row 0 under My Catalog. Adding "Alpha" ahead of it moves the persistent index to
    // row 1 without a reset.
    EXPECT_EQ(music.row(), 1); // below the new group
    EXPECT_TRUE(tree->isExpanded(music));
}
