#include "browse/CatalogTree.h"

#include "browse/Bookmarks.h"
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
    default:
        return -1;
    }
}

void NoteAddedNode(TTreeNode** newest, TTreeNode* node)
{
    if (!newest) return;
    if (*newest && NodeLevel(*newest) < NodeLevel(node)) return;
    *newest = node;
}

namespace {
void RegisterBookmark(std::vector<std::string>* bookmarks, const TTreeNode* node)
{
    if (bookmarks && !node->Data->Bookmark().empty())
        SetBookmark(*bookmarks, node->Data->Bookmark(), TreePath(node));
}

void SetLook(TTreeNode& node)
{
    const bool topRoot = !node.Parent && node.Data->Kind == okCatalog;
    SetNodeLook(node, topRoot ? kNodeStateBold : 0, NodeImage(*node.Data));
}

// Adds the nodes of object's non-file descendants below node, in Children order, depth first.
// A worklist rather than recursion: a catalog may nest deeper than the stack allows.
void AddDescendantNodes(TTreeNode* node, std::vector<std::string>* bookmarks)
{
    struct TLevel {
        TTreeNode* Node;
        std::size_t Next;
    };
    std::vector<TLevel> pending{{node, 0}};
    while (!pending.empty()) {
        TLevel& level = pending.back();
        const TObjectList* children = level.Node->Data->Children.get();
        if (!children || level.Next >= children->size()) {
            pending.pop_back();
            continue;
        }
        const PFileObject c = (*children)[level.Next++];
        if (c->Kind == okFile) continue;
        TTreeNode* child = level.Node->AddChild(c);
        // No NoteAddedNode: a descendant lies deeper than the node noted before it, and asking
        // every one for its level would cost the depth each time.
        RegisterBookmark(bookmarks, child);
        SetLook(*child);
        pending.push_back({child, 0});
    }
}

void SortLevel(std::vector<std::unique_ptr<TTreeNode>>& level)
{
    std::stable_sort(level.begin(), level.end(),
                     [](const auto& x, const auto& y) { return CompareTreeNodes(*x, *y) < 0; });
}
} // namespace

void BuildTree(TTree& tree, TTreeNode* parent, const TObjectList& objects, bool clearTree,
               std::vector<std::string>* bookmarks, bool uniqueNames, TTreeNode** newest)
{
    if (clearTree) {
        tree.Clear();
        parent = nullptr;
        if (newest) *newest = nullptr;
    }
    const PFileObject parentObject = parent ? parent->Data : nullptr;
    for (PFileObject p : objects) {
        if (parentObject) {
            if (!parentObject->Children) parentObject->Children = std::make_unique<TObjectList>();
            if (uniqueNames)
                p->SetDisplayName(UniqueCaption(ObjectCaption(*p), parentObject->Children.get(), -1));
            AppendChild(parentObject, p);
        }
        if (p->Kind == okFile) continue;
        TTreeNode* node = parent ? parent->AddChild(p) : tree.AddRoot(std::string(ObjectCaption(*p)), p);
        NoteAddedNode(newest, node);
        RegisterBookmark(bookmarks, node);
        SetLook(*node);
        AddDescendantNodes(node, bookmarks);
    }
}

void SortTree(TTree& tree)
{
    SortLevel(tree.Roots);
    for (auto& root : tree.Roots)
        SortChildNodes(*root, true);
}

TTreeNode* TargetNode(const TBrowseSelection& selection)
{
    if (selection.Focus != TFocus::Contents) return selection.Node;
    if (!selection.FocusedItem || selection.FocusedItem->Kind == okFile) return nullptr;
    return ChildNodeOf(selection.Node, selection.FocusedItem);
}

TLevelUpTarget LevelUp(const TTreeNode* node)
{
    if (!node || !node->Parent) return {};
    return {node->Parent, node->Data};
}

TTreeNode* AttachNewRoot(TBrowseModel& model)
{
    model.Tree.Clear();
    model.NewestTopNode = nullptr;
    const PFileObject root = NewObject(kRootCaption, okCatalog, true);
    model.Catalog.Objects.push_back(root);
    TTreeNode* node = model.Tree.AddRoot(kRootCaption, root);
    SetLook(*node);
    return node;
}

TTreeNode* AttachLoadedCatalog(TBrowseModel& model)
{
    BuildTree(model.Tree, nullptr, model.Catalog.Objects, true, &model.Catalog.Bookmarks, true);
    model.NewestTopNode = nullptr;
    SortTree(model.Tree);
    return model.RootNode();
}

void AttachScannedObjects(TBrowseModel& model, TTreeNode* target, const TObjectList& objects,
                          bool uniqueNames, TBrowseChange& change)
{
    if (!target || objects.empty()) return;
    BuildTree(model.Tree, target, objects, false, nullptr, uniqueNames, &model.NewestTopNode);
    for (PFileObject o : objects)
        AccumulateStats(model.Catalog.Stats, *o, +1);
    change.MarkModified(model.Catalog);
    change.TreeChanged = true;
    SortTree(model.Tree);
}

bool DeleteNode(TBrowseModel& model, TTreeNode* node, const TTreeNode* selected, TBrowseChange& change)
{
    if (!node || !node->Parent) return false;
    return RemoveFromCatalog(model, node->Data, selected, change);
}

void MoveNodeTo(TTree& tree, TTreeNode* node, TTreeNode* newParent)
{
    auto& siblings = node->Parent ? node->Parent->Children : tree.Roots;
    const auto it =
        std::find_if(siblings.begin(), siblings.end(), [&](const auto& p) { return p.get() == node; });
    if (it == siblings.end()) return;
    std::unique_ptr<TTreeNode> owned = std::move(*it);
    siblings.erase(it);
    owned->Parent = newParent;
    newParent->Children.push_back(std::move(owned));
}

} // namespace dexorin
