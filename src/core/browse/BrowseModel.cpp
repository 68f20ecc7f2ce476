/*
 * Navigation helpers over the catalog's objects and their tree nodes, plus the removal step shared
 * by the delete operations. Objects and nodes each link upward through Parent; FindNodeOfObject
 * climbs an object's chain to its top object and then walks down the node tree, matching each
 * level by object identity rather than caption. RemoveFromCatalog combines these to drop the node,
 * correct the selection and NewestTopNode, subtract statistics and folder sizes, and hand the
 * object to the bin.
 */
#include "core/browse/BrowseModel.h"

#include "core/browse/CatalogTree.h"

#include <algorithm>

namespace dexorin {

int NodeLevel(const TTreeNode* node)
{
    // Starts at -1, so a top-level node, one step in the chain, gives 0, and a null node gives -1.
    int level = -1;
    for (; node; node = node->Parent)
        ++level;
    return level;
}

bool IsAncestorOrSelf(const TTreeNode* ancestor, const TTreeNode* node)
{
    for (; node; node = node->Parent)
        if (node == ancestor) return true;
    return false;
}

TTreeNode* ChildNodeOf(const TTreeNode* parent, const TFileObject* object)
{
    if (!parent || !object) return nullptr;
    for (const auto& c : parent->Children)
        if (c->Data == object) return c.get();
    return nullptr;
}

TTreeNode* FindNodeOfObject(const TTree& tree, const TFileObject* object)
{
    if (!object || object->Kind == okFile) return nullptr;
    std::vector<const TFileObject*> chain;
    // The chain runs from object up to its top object, e.g. [folder, disk, root]; the last entry
    // is matched against the roots, then the rest are consumed from the back, one tree level each.
    for (const TFileObject* o = object; o; o = o->Parent)
        chain.push_back(o);
    TTreeNode* node = nullptr;
    for (const auto& root : tree.Roots)
        if (root->Data == chain.back()) node = root.get();
    chain.pop_back();
    // Stops with nullptr as soon as a level has no node for the next object, or when no root
    // matched.
    while (node && !chain.empty()) {
        node = ChildNodeOf(node, chain.back());
        chain.pop_back();
    }
    return node;
}

bool IsInCatalog(const TTree& tree, const TFileObject* object)
{
    if (!object) return false;
    // Climbs to the top object; only a chain ending at a root's object counts, so a detached
    // subtree gives false.
    while (object->Parent)
        object = object->Parent;
    return std::any_of(tree.Roots.begin(), tree.Roots.end(),
                       [&](const auto& r) { return r->Data == object; });
}

long IndexInParent(const TFileObject* object)
{
    // -1 also when object is not found among its parent's Children.
    if (!object || !object->Parent || !object->Parent->Children) return -1;
    const TObjectList& list = *object->Parent->Children;
    const auto it = std::find(list.begin(), list.end(), object);
    return it == list.end() ? -1 : static_cast<long>(it - list.begin());
}

bool IsGroupOrRoot(const TFileObject* object)
{
    return object && (object->Kind == okGroup || object->Kind == okCatalog);
}

bool RemoveFromCatalog(TBrowseModel& model, PFileObject object, const TTreeNode* selected,
                       TBrowseChange& change)
{
    // An object listed twice (search results after a removal through the contents list) must
    // not be subtracted from the statistics a second time.
    if (!object || !object->Parent || !IsInCatalog(model.Tree, object)) return false;
    // The node is removed only when the object has one (files have none); statistics and folder
    // sizes change either way.
    if (TTreeNode* node = FindNodeOfObject(model.Tree, object)) {
        // NewestTopNode would otherwise point into freed nodes.
        if (IsAncestorOrSelf(node, model.NewestTopNode)) model.NewestTopNode = nullptr;
        // The selection moves to the parent when the caller's selection or one chosen by an
        // earlier removal in the same change lies in the subtree.
        if (IsAncestorOrSelf(node, selected) || IsAncestorOrSelf(node, change.Select))
            change.Select = node->Parent;
        RemoveNode(model, node);
        change.TreeChanged = true;
    }
    AccumulateStats(model.Catalog.Stats, *object, -1);
    // Runs before DetachFromParent, while object->Parent still names the old parent.
    AddToFolderSizes(object->Parent, -object->Size);
    DetachFromParent(object);
    model.Removed.Keep(object);
    change.RemovedObjects.push_back(object);
    return true;
}

} // namespace dexorin
