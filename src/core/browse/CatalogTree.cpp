/*
 * Builds and maintains the tree of nodes mirroring the catalog's non-file objects, keeping every
 * sibling list sorted and its rows numbered. Whole builds (a BuildTree that clears the tree,
 * AttachNewRoot, AttachLoadedCatalog) go through ResetTree, which wraps the work in AboutToReset
 * and Reset notifications. Single changes go through InsertNode, RemoveNode and MoveNode: each
 * finds the sorted row, notifies observers before and after, and renumbers from the first row
 * affected. MakeSubtree builds a detached subtree while recording bookmarks and the newest top
 * node. The attach functions also add scanned objects to the catalog's statistics and folder
 * sizes.
 */
#include "core/browse/CatalogTree.h"

#include "core/browse/Bookmarks.h"
#include "core/browse/TreeObserver.h"
#include "platform/Volumes.h"

#include <algorithm>

namespace dexorin {

int NodeImage(const TFileObject& object)
{
    switch (object.Kind) {
    case okCatalog:
        return niCatalog;
    case okGroup:
        return niGroup;
    case okFolder:
        return niFolder;
    case okArchive:
        return niArchive;
    case okDisk:
        // Disks take their image from the drive type; any type not listed shows as fixed.
        switch (object.DriveType()) {
        case dtRemovable:
            return niRemovable;
        case dtNetwork:
            return niNetwork;
        case dtCdRom:
            return niCdRom;
        default:
            return niFixed;
        }
    // Files and any other kind give -1.
    default:
        return -1;
    }
}

void NoteAddedNode(TTreeNode** newest, TTreeNode* node)
{
    if (!newest) return;
    // A new node replaces the noted one unless it lies deeper: with level 1 noted, another level 1
    // node replaces it but a level 2 node does not.
    if (*newest && NodeLevel(*newest) < NodeLevel(node)) return;
    *newest = node;
}

TNodeLook NodeLook(const TTreeNode& node)
{
    // Only a top-level catalog object is bold; a catalog object nested deeper is not.
    const bool topRoot = !node.Parent && node.Data && node.Data->Kind == okCatalog;
    return {topRoot ? kNodeStateBold : 0, node.Data ? NodeImage(*node.Data) : -1};
}

namespace {
void RegisterBookmark(std::vector<std::string>* bookmarks, const TTreeNode* node)
{
    if (bookmarks && !node->Data->Bookmark().empty())
        SetBookmark(*bookmarks, node->Data->Bookmark(), TreePath(node));
}

// Adds the nodes of object's non-file descendants below node, in Children order, each level
// sorted once it is complete (the node is not in any view yet, so nothing is raised). A worklist
// rather than recursion: a catalog may nest deeper than the stack allows.
void AddDescendantNodes(TTreeNode* node, std::vector<std::string>* bookmarks)
{
    struct TLevel {
        TTreeNode* Node;
        std::size_t Next;
    };
    // A stack of nodes, each with the index of its next child object; a node is sorted and popped
    // only once all its children were added, so deeper levels are sorted first.
    std::vector<TLevel> pending{{node, 0}};
    while (!pending.empty()) {
        TLevel& level = pending.back();
        const TObjectList* children = level.Node->Data->Children.get();
        if (!children || level.Next >= children->size()) {
            SortChildNodes(*level.Node, false);
            pending.pop_back();
            continue;
        }
        const PFileObject c = (*children)[level.Next++];
        // Files get no node, but Next has already moved past them.
        if (c->Kind == okFile) continue;
        TTreeNode* child = level.Node->AddChild(c);
        // No NoteAddedNode: a descendant lies deeper than the node noted before it, and asking
        // every one for its level would cost the depth each time.
        RegisterBookmark(bookmarks, child);
        pending.push_back({child, 0});
    }
}

bool NodeLess(const std::unique_ptr<TTreeNode>& x, const std::unique_ptr<TTreeNode>& y)
{
    return CompareTreeNodes(*x, *y) < 0;
}

void SortLevel(std::vector<std::unique_ptr<TTreeNode>>& level)
{
    // stable_sort keeps equal nodes in their previous order, which SortedRow mirrors when a single
    // node is inserted.
    std::stable_sort(level.begin(), level.end(), NodeLess);
    NumberRows(level);
}

std::vector<std::unique_ptr<TTreeNode>>& SiblingsOf(TTree& tree, const TTreeNode* node)
{
    return node->Parent ? node->Parent->Children : tree.Roots;
}

// node's row among siblings, or siblings.size() when it is not one of them.
std::size_t RowOf(const std::vector<std::unique_ptr<TTreeNode>>& siblings, const TTreeNode* node)
{
    // Trusts the cached Row only when it still points at node; a stale Row gives siblings.size(),
    // so callers leave the tree alone.
    return node->Row < siblings.size() && siblings[node->Row].get() == node ? node->Row : siblings.size();
}

// Where node belongs among siblings (which are sorted and may hold node itself, which is then
// skipped): after every sibling that does not sort after it, as a stable sort would put it.
std::size_t SortedRow(const std::vector<std::unique_ptr<TTreeNode>>& siblings, const TTreeNode& node)
{
    std::size_t row = 0;
    for (const auto& s : siblings) {
        if (s.get() == &node) continue;
        // E.g. siblings sorting A, B, B, C and a new B: it passes A and both Bs and gets row 3.
        if (CompareTreeNodes(node, *s) < 0) break;
        ++row;
    }
    return row;
}

// Makes the node of object (not a file) with its whole subtree, ready for InsertNode.
std::unique_ptr<TTreeNode> MakeSubtree(TTreeNode* parent, PFileObject object,
                                       std::vector<std::string>* bookmarks, TTreeNode** newest)
{
    auto node = std::make_unique<TTreeNode>();
    node->Text = std::string(ObjectCaption(*object));
    node->Data = object;
    node->Parent = parent;
    // Noted before its descendants exist; only the top of the subtree is noted.
    NoteAddedNode(newest, node.get());
    RegisterBookmark(bookmarks, node.get());
    AddDescendantNodes(node.get(), bookmarks);
    return node;
}

// Appends objects to parent's Children, each captioned uniquely among them when asked to.
void AppendObjects(PFileObject parentObject, const TObjectList& objects, bool uniqueNames)
{
    if (!parentObject->Children) parentObject->Children = std::make_unique<TObjectList>();
    for (PFileObject p : objects) {
        // UniqueCaption sees the children appended so far, so two new objects with the same
        // caption also differ from each other.
        if (uniqueNames)
            p->SetDisplayName(UniqueCaption(ObjectCaption(*p), parentObject->Children.get(), -1));
        AppendChild(parentObject, p);
    }
}

template <typename Build>
void ResetTree(TBrowseModel& model, Build&& build)
{
    model.Observers.Notify([](ITreeObserver& o) { o.AboutToReset(); });
    // AboutToReset is sent before Clear frees the nodes observers may point into.
    model.Tree.Clear();
    model.NewestTopNode = nullptr;
    build();
    model.Observers.Notify([](ITreeObserver& o) { o.Reset(); });
}
} // namespace

void BuildTree(TBrowseModel& model, TTreeNode* parent, const TObjectList& objects, bool clearTree,
               std::vector<std::string>* bookmarks, bool uniqueNames, TTreeNode** newest)
{
    if (clearTree) {
        ResetTree(model, [&] {
            // Roots are collected and sorted once, with no per-node insert notifications: Reset
            // covers them all.
            for (PFileObject p : objects)
                if (p->Kind != okFile) model.Tree.Roots.push_back(MakeSubtree(nullptr, p, bookmarks, newest));
            // Sorts only the roots; each subtree's levels were sorted by AddDescendantNodes.
            SortLevel(model.Tree.Roots);
        });
        return;
    }
    // Without clearTree, a null parent means nothing is attached and the objects are not appended
    // anywhere.
    if (!parent) return;
    // Objects join the parent object first so their captions are final before their nodes are
    // sorted into place; files are appended but get no node.
    AppendObjects(parent->Data, objects, uniqueNames);
    for (PFileObject p : objects)
        if (p->Kind != okFile) InsertNode(model, MakeSubtree(parent, p, bookmarks, newest));
}

void SortTree(TTree& tree)
{
    SortLevel(tree.Roots);
    for (auto& root : tree.Roots)
        SortChildNodes(*root, true);
}

TTreeNode* InsertNode(TBrowseModel& model, std::unique_ptr<TTreeNode> node)
{
    auto& siblings = SiblingsOf(model.Tree, node.get());
    const std::size_t row = SortedRow(siblings, *node);
    // The single row inserted under node->Parent, which is null for a top-level node.
    const TTreeRows rows{node->Parent, row, row};
    model.Observers.Notify([&](ITreeObserver& o) { o.AboutToInsert(rows); });
    TTreeNode* added =
        siblings.insert(siblings.begin() + static_cast<std::ptrdiff_t>(row), std::move(node))->get();
    // Only rows from the insertion point on shift by one and are renumbered.
    NumberRows(siblings, row);
    model.Observers.Notify([&](ITreeObserver& o) { o.Inserted(rows); });
    return added;
}

void RemoveNode(TBrowseModel& model, TTreeNode* node)
{
    auto& siblings = SiblingsOf(model.Tree, node);
    const std::size_t row = RowOf(siblings, node);
    // A node not found among its siblings is left alone and observers hear nothing.
    if (row == siblings.size()) return;
    const TTreeRows rows{node->Parent, row, row};
    model.Observers.Notify([&](ITreeObserver& o) { o.AboutToRemove(rows); });
    siblings.erase(siblings.begin() + static_cast<std::ptrdiff_t>(row));
    NumberRows(siblings, row);
    model.Observers.Notify([&](ITreeObserver& o) { o.Removed(rows); });
}

void MoveNode(TBrowseModel& model, TTreeNode* node, TTreeNode* newParent)
{
    auto& from = SiblingsOf(model.Tree, node);
    auto& to = newParent ? newParent->Children : model.Tree.Roots;
    const std::size_t row = RowOf(from, node);
    if (row == from.size()) return;
    std::size_t target = SortedRow(to, *node); // counted without node
    // Nothing happens when the node already sits at its sorted row.
    if (&from == &to && target == row) return;
    const TTreeRows rows{node->Parent, row, row};
    // Counted before the move, as a model's beginMoveRows wants it.
    const std::size_t toRow = &from == &to && target > row ? target + 1 : target;
    model.Observers.Notify([&](ITreeObserver& o) { o.AboutToMove(rows, newParent, toRow); });
    std::unique_ptr<TTreeNode> owned = std::move(from[row]);
    from.erase(from.begin() + static_cast<std::ptrdiff_t>(row));
    owned->Parent = newParent;
    to.insert(to.begin() + static_cast<std::ptrdiff_t>(target), std::move(owned));
    NumberRows(from, row);
    // Within one list every row from the lower of the two positions shifts; across lists each list
    // is renumbered from where it changed.
    NumberRows(to, &from == &to ? std::min(row, target) : target);
    model.Observers.Notify([&](ITreeObserver& o) { o.Moved(rows, newParent, toRow); });
}

void SetNodeCaption(TBrowseModel& model, TTreeNode* node, std::string text)
{
    if (node->Text == text) return;
    node->Text = std::move(text);
    model.Observers.Notify([&](ITreeObserver& o) { o.CaptionChanged(node); });
    // A new caption may break the sort order, so the node moves to its new sorted row under the
    // same parent; MoveNode returns early when that row is unchanged.
    MoveNode(model, node, node->Parent);
}

TTreeNode* TargetNode(const TBrowseSelection& selection)
{
    // Outside the contents list the tree's selected node is the target, even when it is null.
    if (selection.Focus != TFocus::Contents) return selection.Node;
    if (!selection.FocusedItem || selection.FocusedItem->Kind == okFile) return nullptr;
    return ChildNodeOf(selection.Node, selection.FocusedItem);
}

TLevelUpTarget LevelUp(const TTreeNode* node)
{
    // Top-level and null nodes give an empty target; otherwise the parent and the node's object.
    if (!node || !node->Parent) return {};
    return {node->Parent, node->Data};
}

TTreeNode* AttachNewRoot(TBrowseModel& model)
{
    ResetTree(model, [&] {
        // The new root object is added to Catalog.Objects; its node is added as the tree's root
        // without sorting.
        const PFileObject root = NewObject(kRootCaption, okCatalog, true);
        model.Catalog.Objects.push_back(root);
        model.Tree.AddRoot(kRootCaption, root);
    });
    return model.RootNode();
}

TTreeNode* AttachLoadedCatalog(TBrowseModel& model)
{
    // Bookmarks are rebuilt from each object's Bookmark field through SetBookmark; uniqueNames has
    // no effect on a full build.
    BuildTree(model, nullptr, model.Catalog.Objects, true, &model.Catalog.Bookmarks, true);
    return model.RootNode();
}

void AttachScannedObjects(TBrowseModel& model, TTreeNode* target, const TObjectList& objects,
                          bool uniqueNames, TBrowseChange& change)
{
    if (!target || objects.empty()) return;
    BuildTree(model, target, objects, false, nullptr, uniqueNames, &model.NewestTopNode);
    for (PFileObject o : objects) {
        AccumulateStats(model.Catalog.Stats, *o, +1);
        // o->Parent is now target's object, set by AppendObjects; +1 is the counterpart of the -1
        // in RemoveFromCatalog.
        AddToFolderSizes(o->Parent, o->Size);
    }
    change.MarkModified(model.Catalog);
    change.TreeChanged = true;
}

void AttachScanResult(TBrowseModel& model, TTreeNode* target, TOwnedObjects objects, bool uniqueNames,
                      TBrowseChange& change)
{
    if (!target || objects.empty()) return;
    TObjectList list;
    list.reserve(objects.size());
    // Released into a plain list here; the objects then belong to the catalog under target.
    for (TOwnedObject& o : objects)
        list.push_back(o.release());
    AttachScannedObjects(model, target, list, uniqueNames, change);
}

bool DeleteNode(TBrowseModel& model, TTreeNode* node, const TTreeNode* selected, TBrowseChange& change)
{
    // Null and top-level nodes, which have no parent, are refused.
    if (!node || !node->Parent) return false;
    return RemoveFromCatalog(model, node->Data, selected, change);
}

} // namespace dexorin
