/*
 * Works out which main-window commands and operations-popup entries are enabled from a snapshot of
 * the selection, the focus, the modified flag and read-only mode. IdleUpdate starts from the
 * previous states and sets the general flags and the three button sets. EntryContext then picks
 * which control the Rename and Remove menu entries act on. ByFocus runs last and refines Add, Sync
 * and PropertiesContext for the focused control. PopupStates picks one row helper by focus and
 * object kind, and read-only mode then clears Add, Sync and Rename. Any field a path does not
 * assign keeps its previous value.
 */
#include "core/browse/CommandStates.h"

namespace dexorin {

namespace {
// With no focused control among the three, the previous context stands.
int FocusContext(TFocus focus, int previous)
{
    switch (focus) {
    case TFocus::Tree:
        return acTree;
    case TFocus::Contents:
        return acContents;
    case TFocus::Results:
        return acResults;
    case TFocus::None:
        break;
    }
    return previous;
}

// The context of a menu entry from the three buttons it stands for: the focused control's when
// all are enabled, else the first enabled one in the order tree, contents, results.
int EntryContext(bool tree, bool contents, bool results, TFocus focus, int previous)
{
    // Focus only decides when every button is enabled; e.g. with the root selected (tree Rename
    // off) and both lists enabled, the context is acContents whatever has the focus.
    if (tree && contents && results) return FocusContext(focus, previous);
    if (tree) return acTree;
    if (contents) return acContents;
    if (results) return acResults;
    return previous;
}

// Properties only needs a non-empty list, while Rename and Remove also need write access.
void ListButtons(TButtonStates& buttons, bool listEnabled, bool readOnly)
{
    buttons.Rename = buttons.Remove = listEnabled && !readOnly;
    buttons.Properties = listEnabled;
}

// Needs a non-null FocusedItem, which ByFocus checks. When several rows are selected, the first
// selected non-group row decides Sync instead of the focused row; if every selected row is a
// group, the focused row's value stays.
void ContentsFocus(const TCommandInput& in, TCommandStates& s)
{
    const TFileObject* f = in.FocusedItem;
    s.Add = f->Kind == okGroup && !in.ReadOnly;
    s.Sync = f->Kind != okGroup && !in.ReadOnly && !f->InArchive;
    if (in.SelectedItems.size() > 1)
        for (const TFileObject* o : in.SelectedItems)
            if (o && o->Kind != okGroup) {
                s.Sync = !in.ReadOnly && !o->InArchive;
                break;
            }
    s.PropertiesContext = acContents;
}

// Needs in.Node and its Data to be non-null, which ByFocus checks.
void TreeFocus(const TCommandInput& in, TCommandStates& s)
{
    if (IsGroupOrRoot(in.Node->Data)) {
        s.Add = !in.ReadOnly;
        s.Sync = false;
    } else {
        s.Add = false;
        s.Sync = !in.ReadOnly && !in.Node->Data->InArchive;
    }
    s.PropertiesContext = acTree;
}

// With no focus, or when a condition below fails, Add, Sync and PropertiesContext keep their
// previous values.
void ByFocus(const TCommandInput& in, TCommandStates& s)
{
    const TFileObject* listed = in.Node ? in.Node->Data : nullptr;
    if (in.Focus == TFocus::Results)
        s.PropertiesContext = acResults;
    else if (in.Focus == TFocus::Contents && listed && listed->ChildCount() > 0 && in.FocusedItem)
        ContentsFocus(in, s);
    else if (in.Focus == TFocus::Tree && listed)
        TreeFocus(in, s);
}
} // namespace

TCommandStates IdleUpdate(const TCommandInput& in, const TCommandStates& previous)
{
    TCommandStates s = previous;
    s.FilesEnabled = in.ContentsCount > 0;
    s.ResultsEnabled = in.ResultsCount > 0;
    s.Save = in.Modified && !in.ReadOnly;
    // Without a selected node both flags keep their previous values.
    if (in.Node) s.ToTheRoot = s.LevelUp = in.Node->Parent != nullptr;
    s.SelectAll = in.ResultsPageShown ? s.ResultsEnabled : s.FilesEnabled;
    s.Back = in.HistoryIndex > 0;
    // The cast keeps an empty history from wrapping: with a count of 0 the bound is -1. At index 2
    // of 3 entries, 2 < 2 fails and Forward is off.
    s.Forward = in.HistoryIndex < static_cast<long>(in.HistoryCount) - 1;
    if (in.Node && in.Node->Data) {
        const bool root = in.Node->Data->Kind == okCatalog;
        // The catalog root can never be renamed or removed from the tree; without a node and data
        // the tree buttons keep their old values.
        s.TreeButtons.Rename = s.TreeButtons.Remove = !root && !in.ReadOnly;
    }
    ListButtons(s.ContentsButtons, s.FilesEnabled, in.ReadOnly);
    ListButtons(s.ResultsButtons, s.ResultsEnabled, in.ReadOnly);
    s.RenameContext = EntryContext(s.TreeButtons.Rename, s.ContentsButtons.Rename, s.ResultsButtons.Rename,
                                   in.Focus, previous.RenameContext);
    s.RemoveContext = EntryContext(s.TreeButtons.Remove, s.ContentsButtons.Remove, s.ResultsButtons.Remove,
                                   in.Focus, previous.RemoveContext);
    // Only the tree and contents buttons feed these entries.
    s.Rename = (s.TreeButtons.Rename || s.ContentsButtons.Rename) && !in.ReadOnly;
    s.Remove = (s.TreeButtons.Remove || s.ContentsButtons.Remove) && !in.ReadOnly;
    // Runs after the general rules, so its Add and Sync values win.
    ByFocus(in, s);
    s.BookmarksRename = in.BookmarkSelected;
    s.LocateInCatalog = s.ResultsEnabled && in.ResultFocused;
    s.DeleteCondition = in.ConditionSelected;
    return s;
}

namespace {
// The rows of the popup table for a group-like object (the catalog root or a group).
void GroupRow(TPopupStates& p, bool renamable)
{
    // Sep1 is shown and Sep2/Sep3 hidden, so the group layout differs from the object layout.
    p.Add = true;
    p.Sync = p.OpenInExplorer = p.Execute = false;
    p.Rename = renamable;
    p.Properties = p.AddBookmark = true;
    p.Sep1 = true;
    p.Sep2 = p.Sep3 = false;
}

void ObjectRow(TPopupStates& p, const TFileObject& o, bool contents)
{
    const bool file = o.Kind == okFile;
    p.Add = false;
    // Execute is offered only for a file row in the contents list that is not inside an archive.
    // AddBookmark is hidden only for files in that list.
    p.Sync = p.OpenInExplorer = !o.InArchive;
    p.Execute = contents && file && !o.InArchive;
    p.Rename = p.Properties = true;
    p.AddBookmark = !contents || !file;
    p.Sep1 = p.Sep2 = false;
    p.Sep3 = true;
    // Outside the contents list, Sep5 keeps its previous value.
    if (contents) p.Sep5 = !file;
}

void ResultRow(TPopupStates& p, const TFileObject& o)
{
    p.Add = p.Sync = p.OpenInExplorer = p.Execute = false;
    p.Rename = p.Properties = true;
    // Directories and other non-file results can be bookmarked; files cannot.
    p.AddBookmark = p.Sep5 = o.Kind != okFile;
    p.Sep1 = p.Sep2 = p.Sep3 = false;
}
} // namespace

TPopupStates PopupStates(TFocus focus, const TFileObject* object, bool readOnly, const TPopupStates& previous)
{
    TPopupStates p = previous;
    // The Context is also left as it was.
    if (focus == TFocus::None || !object) return p;
    p.Context = FocusContext(focus, previous.Context);
    // A catalog object reached from the contents list falls through to ObjectRow, because only the
    // tree gives it the group row.
    if (focus == TFocus::Results)
        ResultRow(p, *object);
    else if (object->Kind == okCatalog && focus == TFocus::Tree)
        GroupRow(p, false);
    else if (object->Kind == okGroup)
        GroupRow(p, true);
    else
        ObjectRow(p, *object, focus == TFocus::Contents);
    // Applied after every row helper, so read-only mode overrides all of them.
    if (readOnly) p.Add = p.Sync = p.Rename = false;
    return p;
}

} // namespace dexorin
