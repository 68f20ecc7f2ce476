#pragma once
// Building, sorting and addressing the catalog tree: the tree holds one node for every object
// that is not a file, captioned ObjectCaption of it, with its own sibling order.

#include "core/browse/BrowseModel.h"

#include <string>
#include <string_view>
#include <vector>

namespace dexorin {

// Node icons: indexes into the tree's image list.
enum TNodeImage : int {
    niCatalog = 0,
    niGroup = 1,
    niRemovable = 2,
    niFixed = 3,
    niCdRom = 4,
    niFolder = 5,
    niArchive = 6,
    niNetwork = 7,
};
inline constexpr char kRootCaption[] = "My Catalog";

// The icon of object's node; a disk of an unknown drive type looks like a fixed disk; -1 for
// files, which have no node.
[[nodiscard]] int NodeImage(const TFileObject& object);

// Records that node was added: it becomes the newest top node unless that one lies at a smaller
// level. newest may be nullptr (nothing is tracked then).
void NoteAddedNode(TTreeNode** newest, TTreeNode* node);

// How a node looks: bold for the catalog's own top-level node, and its icon. Computed from the
// node each time; the tree keeps no view state.
inline constexpr int kNodeStateBold = 16;
inline constexpr int kNodeStateCut = 4;
struct TNodeLook {
    int State = 0;
    int Image = -1;
};
[[nodiscard]] TNodeLook NodeLook(const TTreeNode& node);

// Attaches objects (and their descendants) under parent, in list order, and adds their nodes:
//  - clearTree: the whole tree is replaced (AboutToReset/Reset) and the objects become top-level
//    nodes;
//  - with a parent, each object is appended to the parent object's Children (the list is made
//    when missing); with uniqueNames its DisplayName first becomes UniqueCaption of its caption
//    among those Children (only the listed objects, never their descendants). Each object's node
//    is built whole, then inserted at its sorted place among parent's children with one
//    AboutToInsert/Inserted pair;
//  - bookmarks, when given, gets the entry "Bookmark=tree path" of every non-file object whose
//    Bookmark is not empty (an entry of that name, ignoring case, is replaced).
// Objects attached under a parent become owned by it; top-level objects stay the caller's.
// The statistics are not touched: the callers add them. newest, when given, tracks
// NewestTopNode. A full rebuild is sorted before Reset is raised.
void BuildTree(TBrowseModel& model, TTreeNode* parent, const TObjectList& objects, bool clearTree,
               std::vector<std::string>* bookmarks, bool uniqueNames, TTreeNode** newest = nullptr);

// Orders the top level and the children of every node with CompareTreeNodes. Raises nothing:
// for trees that no view shows yet (building, tests).
void SortTree(TTree& tree);

// --- the changes every edit is made of; each keeps the siblings sorted and notifies the
// model's observers before and after. Each costs O(siblings): the place is found by a walk over
// them, never by sorting. ---

// Inserts node (built detached, with Parent set to a node of the tree) at its sorted place among
// its parent's children. Gives the node.
TTreeNode* InsertNode(TBrowseModel& model, std::unique_ptr<TTreeNode> node);
// Removes node and its subtree from the tree (the objects are untouched). Not for top-level nodes
// (a full rebuild replaces those).
void RemoveNode(TBrowseModel& model, TTreeNode* node);
// Makes node a child of newParent (nullptr: a top-level node) at its sorted place. newParent must
// not lie in node's subtree. Nothing is raised when node already stands there.
void MoveNode(TBrowseModel& model, TTreeNode* node, TTreeNode* newParent);
// Sets node's caption and moves it to its new sorted place among its siblings.
void SetNodeCaption(TBrowseModel& model, TTreeNode* node, std::string text);

// The node an add operation works on: the selected node when the tree has the focus; with the
// contents list focused, the child node of the selected node for the focused row (nullptr when
// that row is a file or there is none); otherwise the selected node.
[[nodiscard]] TTreeNode* TargetNode(const TBrowseSelection& selection);

// Level Up from node: the parent to select and the contents row to highlight there (the
// container just left). Both nullptr at the top level.
struct TLevelUpTarget {
    TTreeNode* Select = nullptr;
    PFileObject Focus = nullptr;
};
[[nodiscard]] TLevelUpTarget LevelUp(const TTreeNode* node);

// Starts the tree of a new, empty catalog: replaces the tree (AboutToReset/Reset) and clears
// NewestTopNode, makes the root object "My Catalog" (kind okCatalog, Date now, empty Children),
// hands it to Catalog.Objects, which owns it, and adds its bold top-level node. Call after TCatalog::New
// (which frees the previous objects) and after the search results were emptied. Gives the root node.
TTreeNode* AttachNewRoot(TBrowseModel& model);

// Rebuilds the tree from a catalog just loaded into Catalog.Objects (AboutToReset/Reset): clears
// NewestTopNode, builds the nodes, fills Catalog.Bookmarks from the objects' Bookmark fields and
// sorts the tree. Gives the root node (nullptr when nothing was loaded).
TTreeNode* AttachLoadedCatalog(TBrowseModel& model);

// Attaches freshly scanned top-level objects under target (a scan's end): BuildTree with the
// given unique-names rule (one insert per object, at its sorted place), adds their statistics and
// marks the catalog modified. The objects become owned by the catalog.
void AttachScannedObjects(TBrowseModel& model, TTreeNode* target, const TObjectList& objects,
                          bool uniqueNames, TBrowseChange& change);
// The same for the owned result of a scan (nothing when it is empty).
void AttachScanResult(TBrowseModel& model, TTreeNode* target, TOwnedObjects objects, bool uniqueNames,
                      TBrowseChange& change);

// Deletes node with its subtree and takes its object out of the catalog (RemoveFromCatalog).
// The root node is never deleted (false). selected is the caller's selected node.
bool DeleteNode(TBrowseModel& model, TTreeNode* node, const TTreeNode* selected, TBrowseChange& change);

} // namespace dexorin
