#pragma once
// What the browse operations work on and what they report back.
//
// A TBrowseModel is one open catalog as the browsing code sees it: the TCatalog (header fields,
// bookmarks, statistics, the root object in Objects), the tree of its non-file objects, and the
// objects that were removed from the catalog but may still be listed by the search results.
// The GUI and the command-line tool each keep one per open catalog and describe what the user
// selected with a TBrowseSelection. Every operation returns a TBrowseChange saying what changed,
// so a view can update itself afterwards; questions to the user are callbacks given by the caller.
// Item models over the tree subscribe to Observers instead: they hear of each change to the
// tree before and after it (see TreeObserver.h).
//
// Pointers to tree nodes stay valid until the node is removed; an operation that removes the
// node the caller had selected says so through TBrowseChange::Select. Only the browse operations
// change the tree; each keeps the children of every node sorted with CompareTreeNodes, sorting
// only the siblings it changed.

#include "core/browse/TreeObserver.h"
#include "core/catalog/Catalog.h"
#include "core/catalog/FileObject.h"
#include "core/catalog/TreeNode.h"
#include "core/search/SearchResults.h"

#include <cstddef>
#include <string>
#include <vector>

namespace dexorin {

// Objects taken out of the catalog. They are detached, not freed, because the search results
// may still list them; FreeAll releases them once nothing refers to them any more (after the
// next search, New or Open).
class TObjectBin {
public:
    TObjectBin() = default;
    TObjectBin(const TObjectBin&) = delete;
    TObjectBin& operator=(const TObjectBin&) = delete;
    ~TObjectBin() { FreeAll(); }

    // Takes ownership of object, which must have no parent.
    void Keep(PFileObject object) { m_objects.push_back(object); }
    void FreeAll() { FreeObjects(m_objects); }
    [[nodiscard]] std::size_t Count() const { return m_objects.size(); }

private:
    TObjectList m_objects;
};

struct TBrowseModel {
    explicit TBrowseModel(TCatalog& catalog) : Catalog(catalog) {}
    TBrowseModel(const TBrowseModel&) = delete;
    TBrowseModel& operator=(const TBrowseModel&) = delete;

    TCatalog& Catalog;
    TTree Tree; // declared before Removed: nodes only refer to objects
    TObjectBin Removed;
    TTreeObservers Observers;
    // The last-added node of the smallest level since it was last cleared (before each scan,
    // New and Open); what the add commands show the properties of.
    TTreeNode* NewestTopNode = nullptr;

    [[nodiscard]] TTreeNode* RootNode() const { return Tree.First(); }
};

// The control that has the keyboard focus, as far as the browse commands care.
enum class TFocus { None, Tree, Contents, Results };

// The place an action acts on: 1 the tree, 2 the contents list, 3 the search results.
enum TActionContext : int { acTree = 1, acContents = 2, acResults = 3 };

// What the user has selected. The contents list shows the Children of Node's object in their
// order, so its rows are named by their objects.
struct TBrowseSelection {
    TFocus Focus = TFocus::None;
    TTreeNode* Node = nullptr;                // the node selected in the tree
    PFileObject FocusedItem = nullptr;        // the focused row of the contents list
    std::vector<PFileObject> SelectedItems;   // the selected rows of the contents list, any order
    long FocusedResult = -1;                  // the focused row of the results list
    std::vector<std::size_t> SelectedResults; // the selected rows of the results list
};

struct TBrowseChange {
    bool Modified = false;         // the catalog changed (its Modified flag was set)
    bool TreeChanged = false;      // nodes were added, removed, renamed or moved (the tree is sorted)
    bool ListChanged = false;      // the selected node's contents changed: list them again
    bool ResultsChanged = false;   // rows of the search results were removed or renamed
    bool BookmarksChanged = false; // the bookmark list changed: refill the bookmark page
    TTreeNode* Select = nullptr;   // select this node now (nullptr: keep the selection)
    PFileObject Focus = nullptr;   // focus this row of the contents list now (nullptr: keep)
    std::vector<PFileObject> RemovedObjects; // taken out of the catalog (now in the bin)

    void MarkModified(TCatalog& catalog)
    {
        catalog.Modified = true;
        Modified = true;
    }
};

// --- helpers on objects and nodes shared by the operations ---

// The depth of node: 0 for a top-level node.
[[nodiscard]] int NodeLevel(const TTreeNode* node);
// True when ancestor is node or one of node's ancestors.
[[nodiscard]] bool IsAncestorOrSelf(const TTreeNode* ancestor, const TTreeNode* node);
// The child node of parent whose object is object (not matched by caption: two siblings may
// share a caption ignoring case); nullptr when none.
[[nodiscard]] TTreeNode* ChildNodeOf(const TTreeNode* parent, const TFileObject* object);
// The node of object, found by following its Parent chain down the tree; nullptr for files and
// for objects that are not in the tree. O(depth × siblings).
[[nodiscard]] TTreeNode* FindNodeOfObject(const TTree& tree, const TFileObject* object);
// True when object's Parent chain ends at the object of a top-level node, that is, when the
// object is still part of the catalog.
[[nodiscard]] bool IsInCatalog(const TTree& tree, const TFileObject* object);
// The position of object in its parent's Children, -1 when it has none.
[[nodiscard]] long IndexInParent(const TFileObject* object);
[[nodiscard]] bool IsGroupOrRoot(const TFileObject* object);

// Takes object (with its subtree and its node) out of the catalog: subtracts the statistics of
// the whole subtree, detaches it from its parent and keeps it in the bin. The catalog root and
// objects no longer in the catalog are left alone (false). Records what happened in change,
// including a new selection when selected lay in the removed subtree.
bool RemoveFromCatalog(TBrowseModel& model, PFileObject object, const TTreeNode* selected,
                       TBrowseChange& change);

} // namespace dexorin
