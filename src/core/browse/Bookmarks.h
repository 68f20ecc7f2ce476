#pragma once
// Named bookmarks on containers. The catalog's Bookmarks list holds "name=tree path" lines and
// each bookmarked object records the name in its Bookmark field (the only part that is stored);
// these operations keep the two in step. Names are compared ignoring letter case.

#include "core/browse/BrowseModel.h"

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace dexorin {

// The name dialog: given the initial text, the text confirmed with OK, or nullopt for Cancel.
using TAskName = std::function<std::optional<std::string>(std::string_view initial)>;
// A yes/no question; true for Yes.
using TAskYesNo = std::function<bool()>;

// --- the "name=path" list ---
[[nodiscard]] std::string BookmarkName(std::string_view line);
[[nodiscard]] std::string BookmarkPath(std::string_view line);
// Index of the first entry whose name (or path) equals the text ignoring case; -1 when none.
[[nodiscard]] long FindBookmarkByName(const std::vector<std::string>& list, std::string_view name);
[[nodiscard]] long FindBookmarkByPath(const std::vector<std::string>& list, std::string_view path);
// Points the entry called name at path: the first entry of that name is replaced in place,
// otherwise a new entry is appended.
void SetBookmark(std::vector<std::string>& list, std::string_view name, std::string_view path);

// The node to bookmark: the tree's selected node; with the contents list focused, the child node
// for the focused row; with the results focused, the node at the focused result's container path plus its
// caption. nullptr for files and when nothing fits.
[[nodiscard]] TTreeNode* BookmarkTarget(const TTree& tree, const TBrowseSelection& selection,
                                        const TSearchResults& results);

// Questions of the bookmark commands.
struct TBookmarkQuestions {
    TAskName AskName;
    // "Link on selected path already exists ... rename it from "old" to "new"?"
    std::function<bool(std::string_view oldName, std::string_view newName)> ConfirmRename;
    // "Do you really want to delete bookmark "name" from catalog?"
    std::function<bool(std::string_view name)> ConfirmRemove;
};

// Bookmarks node under a name asked for (initially its caption). A path that already has a
// bookmark is renamed after a confirmation; a name already used elsewhere moves to this node.
TBrowseChange AddBookmark(TBrowseModel& model, TTreeNode* node, const TBookmarkQuestions& ask);
// Renames the bookmark of row; the renamed entry moves to the end of the list. A bookmark whose
// node can no longer be found by its path keeps that path under the new name.
TBrowseChange RenameBookmark(TBrowseModel& model, std::size_t row, const TBookmarkQuestions& ask);
// Deletes the bookmark of row after a confirmation and clears its object's Bookmark field.
TBrowseChange RemoveBookmark(TBrowseModel& model, std::size_t row, const TBookmarkQuestions& ask);
// The node of the bookmark of row; nullptr when its path no longer leads to a node.
[[nodiscard]] TTreeNode* BookmarkNode(const TBrowseModel& model, std::size_t row);

} // namespace dexorin
