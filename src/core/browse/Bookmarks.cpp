/*
 * Keeps the catalog's "name=path" bookmark lines and the Bookmark field of each bookmarked object
 * in step. Lookups split each line on the fly with BookmarkName and BookmarkPath and scan the list
 * from the top, comparing ignoring case; SetBookmark replaces a name's row or appends one. The
 * add, rename and remove commands first ask through TBookmarkQuestions, then re-point names with
 * PointNameAt, which clears the field on the node that held the name before. Nodes are found again
 * by their tree path with '\\' separators, and each command reports what it did in a
 * TBrowseChange.
 */
#include "core/browse/Bookmarks.h"

namespace dexorin {

std::string BookmarkName(std::string_view line)
{
    // A line without '=' is all name: find gives npos and substr(0, npos) takes the whole line, so
    // "Photos" gives name "Photos" and an empty path.
    return std::string(line.substr(0, line.find('=')));
}

std::string BookmarkPath(std::string_view line)
{
    // The split is at the first '=', so a name cannot hold '=' but a path can: "a=b=c" gives name
    // "a" and path "b=c".
    const std::size_t eq = line.find('=');
    return eq == std::string_view::npos ? std::string() : std::string(line.substr(eq + 1));
}

long FindBookmarkByName(const std::vector<std::string>& list, std::string_view name)
{
    // Returns the first match, so a later entry with the same name is never found here.
    for (std::size_t i = 0; i < list.size(); ++i)
        if (SameTextIgnoringCase(BookmarkName(list[i]), name)) return static_cast<long>(i);
    return -1;
}

long FindBookmarkByPath(const std::vector<std::string>& list, std::string_view path)
{
    for (std::size_t i = 0; i < list.size(); ++i)
        if (SameTextIgnoringCase(BookmarkPath(list[i]), path)) return static_cast<long>(i);
    return -1;
}

void SetBookmark(std::vector<std::string>& list, std::string_view name, std::string_view path)
{
    std::string line = std::string(name) + "=" + std::string(path);
    // An existing name keeps its row, so re-pointing a name does not change its place in the list.
    const long at = FindBookmarkByName(list, name);
    if (at >= 0)
        list[static_cast<std::size_t>(at)] = std::move(line);
    else
        list.push_back(std::move(line));
}

TTreeNode* BookmarkTarget(const TTree& tree, const TBrowseSelection& selection, const TSearchResults& results)
{
    switch (selection.Focus) {
    case TFocus::Tree:
        return selection.Node;
    case TFocus::Contents:
        // Files have no tree node; a container row maps to the child of the selected node that
        // holds that object.
        if (!selection.FocusedItem || selection.FocusedItem->Kind == okFile) return nullptr;
        return ChildNodeOf(selection.Node, selection.FocusedItem);
    case TFocus::Results: {
        // The range check comes before the cast, which would turn -1 into a huge index.
        if (selection.FocusedResult < 0 ||
            static_cast<std::size_t>(selection.FocusedResult) >= results.size())
            return nullptr;
        const auto row = static_cast<std::size_t>(selection.FocusedResult);
        const PFileObject object = results.Object(row);
        if (!object || object->Kind == okFile) return nullptr;
        // The node is found by text, e.g. path "A\\B" and caption "C" give "A\\B\\C".
        return FindNodeByPath(results.PathOf(row) + "\\" + std::string(ObjectCaption(*object)), '\\', tree);
    }
    case TFocus::None:
        break;
    }
    return nullptr;
}

namespace {
// Points name at node. When the name was in use for another node, that node's object forgets
// it, so reopening the catalog cannot bring the name back to the old place.
void PointNameAt(TBrowseModel& model, const std::string& name, TTreeNode* node)
{
    auto& list = model.Catalog.Bookmarks;
    const std::string path = TreePath(node);
    const long previous = FindBookmarkByName(list, name);
    if (previous >= 0) {
        const std::string oldPath = BookmarkPath(list[static_cast<std::size_t>(previous)]);
        TTreeNode* old = FindNodeByPath(oldPath, '\\', model.Tree);
        // The old holder is cleared only when it is a different node that still records this name,
        // so pointing a name at its own node leaves its field alone.
        if (old && old != node && SameTextIgnoringCase(old->Data->Bookmark(), name))
            old->Data->SetBookmark("");
    }
    // List first, then field: afterwards the list entry and the node's field give the same name.
    SetBookmark(list, name, path);
    node->Data->SetBookmark(name);
}

void EraseRow(std::vector<std::string>& list, std::size_t row)
{
    // row must be below list.size(); every caller checks it first.
    list.erase(list.begin() + static_cast<std::ptrdiff_t>(row));
}
} // namespace

TBrowseChange AddBookmark(TBrowseModel& model, TTreeNode* node, const TBookmarkQuestions& ask)
{
    TBrowseChange change;
    if (!node || !node->Data) return change;
    const std::optional<std::string> name = ask.AskName(ObjectCaption(*node->Data));
    // Cancel returns an empty change; OK with an empty name sets BookmarksChanged but touches
    // neither the list nor the catalog.
    if (!name) return change;
    change.BookmarksChanged = true;
    if (name->empty()) return change;
    auto& list = model.Catalog.Bookmarks;
    const long existing = FindBookmarkByPath(list, TreePath(node));
    // A node already bookmarked under another name loses that entry once the user agrees;
    // declining changes nothing, though BookmarksChanged is already set.
    if (existing >= 0) {
        const std::string oldName = BookmarkName(list[static_cast<std::size_t>(existing)]);
        if (!ask.ConfirmRename(oldName, *name)) return change;
        EraseRow(list, static_cast<std::size_t>(existing));
    }
    PointNameAt(model, *name, node);
    change.MarkModified(model.Catalog);
    return change;
}

TBrowseChange RenameBookmark(TBrowseModel& model, std::size_t row, const TBookmarkQuestions& ask)
{
    TBrowseChange change;
    auto& list = model.Catalog.Bookmarks;
    if (row >= list.size()) return change;
    const std::optional<std::string> name = ask.AskName(BookmarkName(list[row]));
    if (!name) return change;
    // OK with an empty name marks the catalog modified and returns without setting
    // BookmarksChanged.
    change.MarkModified(model.Catalog);
    if (name->empty()) return change;
    const std::string path = BookmarkPath(list[row]);
    // The node is looked up before the row is erased, since the path comes from that row.
    TTreeNode* node = FindNodeByPath(path, '\\', model.Tree);
    // After the erase, the new name is appended, or overwrites the row of another entry that
    // already has that name.
    EraseRow(list, row);
    // A bookmark whose place was renamed or moved keeps its path under the new name: reopening
    // the catalog finds its node again.
    if (node)
        PointNameAt(model, *name, node);
    else
        SetBookmark(list, *name, path);
    change.BookmarksChanged = true;
    return change;
}

TBrowseChange RemoveBookmark(TBrowseModel& model, std::size_t row, const TBookmarkQuestions& ask)
{
    TBrowseChange change;
    auto& list = model.Catalog.Bookmarks;
    if (row >= list.size()) return change;
    if (!ask.ConfirmRemove(BookmarkName(list[row]))) return change;
    // Found before EraseRow, because the path is read from the row being erased.
    TTreeNode* node = FindNodeByPath(BookmarkPath(list[row]), '\\', model.Tree);
    EraseRow(list, row);
    if (node) node->Data->SetBookmark("");
    change.BookmarksChanged = true;
    change.MarkModified(model.Catalog);
    return change;
}

TTreeNode* BookmarkNode(const TBrowseModel& model, std::size_t row)
{
    const auto& list = model.Catalog.Bookmarks;
    if (row >= list.size()) return nullptr;
    // nullptr when the node was removed or renamed since the bookmark was set.
    return FindNodeByPath(BookmarkPath(list[row]), '\\', model.Tree);
}

} // namespace dexorin
