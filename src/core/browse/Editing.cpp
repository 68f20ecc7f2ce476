/*
 * Performs the browse view's edits: adding a group, renaming, removing and drag-and-drop moves.
 * Each returns a TBrowseChange telling the caller what to refresh, select or focus, and marks the
 * catalog modified. Node changes go through InsertNode, MoveNode and SetNodeCaption so siblings
 * stay sorted and observers are told. Object-list changes go through AppendChild and
 * DetachFromParent, with folder sizes adjusted around them. Objects leaving their place get their
 * real path and medium details from DetachObject, and dialogs come in as callbacks.
 */
#include "core/browse/Editing.h"

#include "core/browse/CatalogTree.h"
#include "core/browse/MediaPaths.h"

#include <algorithm>

namespace dexorin {

TTextRange NameSelection(std::string_view text, bool selectNameOnly)
{
    if (!selectNameOnly) return {0, text.size()};
    // The last of dot, separators and colon decides, so a dot in a folder part is ignored. E.g.
    // "a.tar.gz" gives {0,5} ("a.tar"), "dir.v2\readme" gives the whole text, and ".profile" gives
    // {0,0}.
    const std::size_t dot = text.find_last_of(".\\/:");
    if (dot == std::string_view::npos || text[dot] != '.') return {0, text.size()};
    return {0, dot};
}

TBrowseChange AddGroup(TBrowseModel& model, TTreeNode* target, const TAskName& askName)
{
    TBrowseChange change;
    // Groups can only be added to a group or the catalog root; a cancelled name dialog changes
    // nothing.
    if (!target || !IsGroupOrRoot(target->Data)) return change;
    const std::optional<std::string> text = askName("");
    if (!text) return change;
    PFileObject parent = target->Data;
    // The list is made first so that UniqueCaption and AppendChild always have one; -1 means there
    // is no own entry to skip.
    if (!parent->Children) parent->Children = std::make_unique<TObjectList>();
    const std::string caption = UniqueCaption(*text, parent->Children.get(), -1);
    PFileObject group = NewObject(caption, okGroup, true);
    AppendChild(parent, group);
    auto made = std::make_unique<TTreeNode>();
    made->Text = caption;
    made->Data = group;
    // InsertNode needs the node detached with Parent already set.
    made->Parent = target;
    TTreeNode* node = InsertNode(model, std::move(made));
    NoteAddedNode(&model.NewestTopNode, node);
    change.Select = node;
    change.TreeChanged = change.ListChanged = true;
    change.MarkModified(model.Catalog);
    return change;
}

namespace {
struct TRenameSubject {
    PFileObject Object = nullptr;
    // A copy, so the results branch can add catalog siblings without touching the catalog's list.
    TObjectList Siblings; // the list the caption must be unique in
    long Index = -1;      // the object's own position in it
};

TRenameSubject RenameSubject(TActionContext context, const TBrowseSelection& selection,
                             const TSearchResults& results)
{
    TRenameSubject s;
    if (context == acResults) {
        if (selection.FocusedResult < 0 ||
            static_cast<std::size_t>(selection.FocusedResult) >= results.size())
            return s;
        s.Siblings = results.Objects();
        // Its own position, so UniqueCaption does not clash with the object's current caption.
        s.Index = selection.FocusedResult;
        s.Object = results.Object(static_cast<std::size_t>(selection.FocusedResult));
        // The caption must also be unique among the object's siblings in the catalog, or the
        // tree and the contents list would show two objects of one caption.
        if (s.Object && s.Object->Parent && s.Object->Parent->Children)
            for (PFileObject sibling : *s.Object->Parent->Children)
                if (sibling != s.Object) s.Siblings.push_back(sibling);
        return s;
    }
    if (context == acTree)
        s.Object = selection.Node ? selection.Node->Data : nullptr;
    else if (selection.Node && selection.FocusedItem && selection.FocusedItem->Parent == selection.Node->Data)
        s.Object = selection.FocusedItem;
    if (s.Object && s.Object->Parent && s.Object->Parent->Children) {
        s.Siblings = *s.Object->Parent->Children;
        // By identity: siblings may share a caption after moves.
        s.Index = IndexInParent(s.Object);
    }
    return s;
}
} // namespace

TBrowseChange RenameObject(TBrowseModel& model, TActionContext context, const TBrowseSelection& selection,
                           const TSearchResults& results, const TAskName& askName)
{
    TBrowseChange change;
    TRenameSubject s = RenameSubject(context, selection, results);
    if (!s.Object) return change;
    const std::optional<std::string> text = askName(ObjectCaption(*s.Object));
    if (!text) return change;
    // An empty answer goes back to the object's Name, still made unique among the siblings.
    const std::string_view wanted = text->empty() ? s.Object->Name() : std::string_view(*text);
    s.Object->SetDisplayName(UniqueCaption(wanted, &s.Siblings, s.Index));
    // The object's own node, wherever it is: a renamed search result may sit below a node that
    // its container path no longer finds.
    if (TTreeNode* node = FindNodeOfObject(model.Tree, s.Object)) {
        SetNodeCaption(model, node, std::string(ObjectCaption(*s.Object)));
        change.TreeChanged = true;
    }
    change.MarkModified(model.Catalog);
    if (context == acResults) {
        change.ResultsChanged = true;
        return change;
    }
    change.ListChanged = true;
    // The focus follows the renamed object in the contents list.
    if (selection.Focus == TFocus::Contents) change.Focus = s.Object;
    return change;
}

namespace {
void RemoveRows(TBrowseModel& model, const TBrowseSelection& selection, TBrowseChange& change)
{
    if (!selection.Node || !selection.Node->Data->Children) return;
    // A copy, because RemoveFromCatalog edits the Children being walked. Selected rows are removed
    // in list order, and those that are not children are ignored.
    const TObjectList rows = *selection.Node->Data->Children;
    const auto& chosen = selection.SelectedItems;
    for (PFileObject o : rows)
        if (std::find(chosen.begin(), chosen.end(), o) != chosen.end())
            RemoveFromCatalog(model, o, selection.Node, change);
}

void RemoveResults(TBrowseModel& model, const TBrowseSelection& selection, TSearchResults& results,
                   TBrowseChange& change)
{
    std::vector<std::size_t> rows = selection.SelectedResults;
    std::sort(rows.begin(), rows.end());
    // Sorted and deduplicated so each row is removed once. Out-of-range rows are skipped, and the
    // erased rows are handed over only after all objects are removed.
    rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
    const PFileObject listed = selection.Node ? selection.Node->Data : nullptr;
    for (std::size_t r : rows) {
        if (r >= results.size()) continue;
        PFileObject o = results.Object(r);
        // The contents list only needs a refresh when a removed result sat in the listed
        // container.
        if (listed && o && o->Parent == listed) change.ListChanged = true;
        RemoveFromCatalog(model, o, selection.Node, change);
    }
    results.EraseRows(std::move(rows));
    change.ResultsChanged = true;
}
} // namespace

TBrowseChange RemoveObjects(TBrowseModel& model, TActionContext context, const TBrowseSelection& selection,
                            TSearchResults& results, const TAskYesNo& confirm)
{
    TBrowseChange change;
    // The catalog root is never removed; without a selection there is nothing to ask about.
    if (context != acResults && (!selection.Node || (context == acTree && !selection.Node->Parent)))
        return change;
    if (!confirm || !confirm()) return change;
    switch (context) {
    case acTree:
        DeleteNode(model, selection.Node, selection.Node, change);
        break;
    case acContents:
        RemoveRows(model, selection, change);
        break;
    case acResults:
        RemoveResults(model, selection, results, change);
        break;
    }
    change.MarkModified(model.Catalog);
    if (context != acResults) change.ListChanged = true;
    return change;
}

void DetachObject(TFileObject& object, std::string_view realPath, const TFileObject& mediaRoot)
{
    // Groups and objects that already carry a path are left alone. Any other object gets the real
    // path and the medium root's disk details, so it still describes its medium after leaving it.
    if (object.Kind == okGroup || !object.Path().empty()) return;
    object.SetPath(realPath);
    object.SetDriveType(mediaRoot.DriveType());
    object.SetVolumeLabel(mediaRoot.VolumeLabel());
    object.SetSerialNumber(mediaRoot.SerialNumber());
    object.SetFileSystem(mediaRoot.FileSystem());
    object.SetDiskSize(mediaRoot.DiskSize());
    object.SetDiskFree(mediaRoot.DiskFree());
}

namespace {
bool AcceptTreeSource(const TTreeNode* s, const TTreeNode* t)
{
    if (!s || !s->Parent || !t || !IsGroupOrRoot(t->Data)) return false;
    // A group may only go to a node other than itself whose NodeLevel is not greater than its own.
    // Any other object may go anywhere except its current parent.
    if (s->Data->Kind == okGroup) return t != s && NodeLevel(s) >= NodeLevel(t);
    return t != s->Parent;
}

// The one object a single-row drag moves.
PFileObject DraggedRow(const TDragSource& source)
{
    if (source.Rows.size() != 1) return nullptr;
    // The focused row is preferred over the only row in Rows.
    return source.FocusedRow ? source.FocusedRow : source.Rows.front();
}

bool AcceptRowsSource(const TDragSource& source, const TTreeNode* t)
{
    const TTreeNode* c = source.ListedNode;
    // A drop onto the listed node itself would move nothing.
    if (!c || !t || source.Rows.empty() || !IsGroupOrRoot(t->Data) || t == c) return false;
    const PFileObject o = DraggedRow(source);
    if (!o) return true; // several rows: those that contain the target stay where they are
    // Dropping a group into its own node or below it would make a cycle.
    if (IsAncestorOrSelf(ChildNodeOf(c, o), t)) return false;
    // A group is refused on a node whose caption equals the group's Name.
    return o->Kind != okGroup || o->Name() != t->Text;
}

void MoveObject(TBrowseModel& model, PFileObject o, TTreeNode* from, TTreeNode* toNode, PFileObject toObject)
{
    const TTreeNode* root = MediaRoot(from);
    // The real path is built from the source location before detaching, joined with the separator
    // of the medium root's path.
    DetachObject(*o, JoinPath(RealPath(from), PathSeparatorOf(root->Data->Path()), o->Name()), *root->Data);
    TTreeNode* node = ChildNodeOf(from, o);
    // Sizes are taken off the old ancestors before the detach and added to the new ones after the
    // append. A node only moves when the object has one (files do not).
    AddToFolderSizes(o->Parent, -o->Size);
    DetachFromParent(o);
    if (node && toNode) MoveNode(model, node, toNode);
    if (!toObject->Children) toObject->Children = std::make_unique<TObjectList>();
    AppendChild(toObject, o);
    AddToFolderSizes(toObject, o->Size);
}
} // namespace

bool AcceptDropOnNode(const TDragSource& source, const TTreeNode* target)
{
    return source.FromTree ? AcceptTreeSource(source.Node, target) : AcceptRowsSource(source, target);
}

bool AcceptDropOnRow(const TDragSource& source, const TFileObject* targetRow)
{
    const PFileObject o = DraggedRow(source);
    return !source.FromTree && o && targetRow && targetRow != o && targetRow->Kind == okGroup;
}

TBrowseChange DropOnNode(TBrowseModel& model, const TDragSource& source, TTreeNode* target)
{
    TBrowseChange change;
    if (!AcceptDropOnNode(source, target)) return change;
    if (source.FromTree) {
        TTreeNode* s = source.Node;
        PFileObject o = s->Data;
        DetachObject(*o, RealPath(s), *MediaRoot(s)->Data);
        AddToFolderSizes(o->Parent, -o->Size);
        DetachFromParent(o);
        MoveNode(model, s, target);
        AppendChild(target->Data, o);
        AddToFolderSizes(target->Data, o->Size);
    } else {
        TTreeNode* c = source.ListedNode;
        // A copy, because MoveObject edits the list. Rows that are not chosen, not children, or
        // whose node contains the target are skipped.
        const TObjectList rows = c->Data->Children ? *c->Data->Children : TObjectList{};
        for (PFileObject o : rows) {
            if (o->Parent != c->Data) continue;
            if (std::find(source.Rows.begin(), source.Rows.end(), o) == source.Rows.end()) continue;
            if (IsAncestorOrSelf(ChildNodeOf(c, o), target)) continue;
            MoveObject(model, o, c, target, target->Data);
        }
        change.ListChanged = true;
    }
    change.MarkModified(model.Catalog);
    change.TreeChanged = true;
    // After a move the target node becomes the selection.
    change.Select = target;
    return change;
}

TBrowseChange DropOnRow(TBrowseModel& model, const TDragSource& source, PFileObject targetRow)
{
    TBrowseChange change;
    TTreeNode* c = source.ListedNode;
    // The target must be a group row of the listed node with its own tree node, and the dragged
    // row must also be a child of that listed node.
    if (!c || !AcceptDropOnRow(source, targetRow) || targetRow->Parent != c->Data) return change;
    const PFileObject o = DraggedRow(source);
    TTreeNode* groupNode = ChildNodeOf(c, targetRow);
    if (o->Parent != c->Data || !groupNode) return change;
    MoveObject(model, o, c, groupNode, targetRow);
    change.MarkModified(model.Catalog);
    change.TreeChanged = change.ListChanged = true;
    return change;
}

} // namespace dexorin
