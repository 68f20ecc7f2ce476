#pragma once
// Editing the catalog by hand: groups, renaming, removing, and moving objects by drag and drop.
// Every operation that changes something marks the catalog modified and keeps the statistics
// equal to what loading the catalog would compute: removing subtracts the whole subtree.

#include "core/browse/Bookmarks.h"
#include "core/browse/BrowseModel.h"

#include <cstddef>
#include <string_view>

namespace dexorin {

// The part of the name dialog's text that is preselected: the whole text, or with
// selectNameOnly the text before its extension (a name without a dot is selected whole).
struct TTextRange {
    std::size_t Start = 0;
    std::size_t Length = 0;
    friend bool operator==(const TTextRange&, const TTextRange&) = default;
};
[[nodiscard]] TTextRange NameSelection(std::string_view text, bool selectNameOnly);

// A new group under target (the catalog root or a group; anything else does nothing), captioned
// with the name asked for made unique among target's children. Selects the new group's node.
TBrowseChange AddGroup(TBrowseModel& model, TTreeNode* target, const TAskName& askName);

// Gives one object a new caption (DisplayName), unique among: its siblings (context 1, the
// selected node; context 2, the focused contents row), or the other search results and its
// siblings (context 3, the focused result). An empty text gives the caption back from Name.
// Name never changes.
TBrowseChange RenameObject(TBrowseModel& model, TActionContext context, const TBrowseSelection& selection,
                           const TSearchResults& results, const TAskName& askName);

// After confirm() says yes, removes the selected node (context 1; never the root), the selected
// contents rows (context 2) or the selected search results (context 3; rows leave the results and
// objects still in the catalog leave it). Removed objects are kept in the model's bin.
TBrowseChange RemoveObjects(TBrowseModel& model, TActionContext context, const TBrowseSelection& selection,
                            TSearchResults& results, const TAskYesNo& confirm);

// Prepares an object to leave the place where it was scanned: unless it is a group or already
// has a Path, its Path becomes realPath and it takes the volume fields of mediaRoot (DriveType,
// VolumeLabel, SerialNumber, FileSystem, DiskSize, DiskFree), so it can still be found on its
// medium and synchronised.
void DetachObject(TFileObject& object, std::string_view realPath, const TFileObject& mediaRoot);

// --- drag and drop ---
struct TDragSource {
    bool FromTree = false;
    TTreeNode* Node = nullptr;        // from the tree: the dragged node
    TTreeNode* ListedNode = nullptr;  // from the contents list: the node whose contents it shows
    std::vector<PFileObject> Rows;    // from the contents list: the selected rows
    PFileObject FocusedRow = nullptr; // from the contents list: the focused row
};

// Whether target (a tree node, or nullptr) accepts the drag. Groups are never dropped into
// themselves or their descendants.
[[nodiscard]] bool AcceptDropOnNode(const TDragSource& source, const TTreeNode* target);
// Whether a contents row accepts the drag: only one row dragged within the list, onto another
// row that is a group.
[[nodiscard]] bool AcceptDropOnRow(const TDragSource& source, const TFileObject* targetRow);

// Moves the dragged objects under target (detaching them first); the moved objects keep their
// captions. Selects target. Does nothing when the drop is not accepted.
TBrowseChange DropOnNode(TBrowseModel& model, const TDragSource& source, TTreeNode* target);
// Moves the dragged row into the group of targetRow; the listed node's contents change.
TBrowseChange DropOnRow(TBrowseModel& model, const TDragSource& source, PFileObject targetRow);

} // namespace dexorin
