#pragma once
// The catalog tree: a hierarchy of nodes that mirrors the objects that are not files, with its
// own sibling order (the tree is sorted with CompareTreeNodes; the objects' Children keep
// their display order). Nodes refer to objects and never own them.
//
// Every node knows its row among its siblings (Row): the operations below and the browse model's
// InsertNode, RemoveNode and MoveNode keep it, so a view finds a node's position in O(1). Code
// that reorders a level by other means renumbers it with NumberRows.
//
// Tree paths (TreePath) are the node texts from the root down, joined by "\"; they are the
// keys of history entries, bookmarks, search scopes, stored queries and search results.

#include "core/catalog/FileObject.h"

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace dexorin {

struct TTreeNode {
    std::string Text;            // the caption shown; normally ObjectCaption(*Data)
    PFileObject Data = nullptr;  // the object, never owned
    TTreeNode* Parent = nullptr; // nullptr for top-level nodes
    std::size_t Row = 0;         // the position in Parent->Children (or the tree's Roots)
    std::vector<std::unique_ptr<TTreeNode>> Children;

    TTreeNode() = default;
    TTreeNode(const TTreeNode&) = delete;
    TTreeNode& operator=(const TTreeNode&) = delete;
    // Frees the subtree without recursion, whatever its depth.
    ~TTreeNode();

    // Appends a child node for object (Text = its caption) and gives it.
    TTreeNode* AddChild(PFileObject object);
    TTreeNode* AddChild(std::string text, PFileObject object);
    [[nodiscard]] long IndexInParent() const; // O(1)
    [[nodiscard]] TTreeNode* FirstChild() const
    {
        return Children.empty() ? nullptr : Children.front().get();
    }
};

struct TTree {
    std::vector<std::unique_ptr<TTreeNode>> Roots;

    TTreeNode* AddRoot(std::string text, PFileObject object);
    [[nodiscard]] TTreeNode* First() const { return Roots.empty() ? nullptr : Roots.front().get(); }
    [[nodiscard]] std::size_t NodeCount() const;
    void Clear() { Roots.clear(); }
    // Removes node (and its subtree) from the tree; the objects are untouched.
    void Remove(TTreeNode* node);
};

// Sets the Row of level's nodes from position from on.
void NumberRows(std::vector<std::unique_ptr<TTreeNode>>& level, std::size_t from = 0);

// Root-first node texts joined by "\" without a trailing separator; empty for nullptr.
[[nodiscard]] std::string TreePath(const TTreeNode* node);

// The node a stored tree path names (as TreePath writes it, with separator between the node
// texts): each text from a top-level node down matched exactly (case counts). nullptr when the
// tree is empty, path is empty, separator is '\0' or a text has no match. ResolveTreePath's
// walk with the stored form.
[[nodiscard]] TTreeNode* FindNodeByPath(std::string_view path, char separator, const TTree& tree);

// How a tree path is written.
enum class TTreePathForm {
    // As TreePath writes it: every node text from a top-level node down, joined by one
    // separator, matched exactly (case counts). Names nodes only.
    Stored,
    // As a user types it: node texts joined by "\", or by "/" when the path holds no "\"; the
    // root's own text may be left out ("", "\" and "/" name the root); empty parts ("a\\b", a
    // trailing "\") are skipped; a text matches ignoring case when none matches exactly. The
    // last text may also name a row of its container's contents list (a file).
    Typed,
};

// What a tree path names: a node, or a row (a file) listed by its container's node.
struct TTreePathTarget {
    TTreeNode* Node = nullptr;      // the node named; nullptr for a row or when nothing is there
    TTreeNode* Container = nullptr; // the node listing the object; nullptr for a top-level node
    PFileObject Object = nullptr;   // nullptr when nothing is there
};

// Resolves path (separator: that of the stored form) in one walk from the top, choosing one
// child per level and never going back, so the time grows with the depth, not with the number
// of readings. At each level the child whose text starts the rest of the path (followed by the
// separator or the end) is taken; so texts that hold the separator ("DATA (/media/data)") are
// reached as they are typed. An exact match is preferred to one ignoring case, and among
// several of a kind the longest text. A typed path is read with its first text as the root's
// and, when that reading names no node, once more from below the root (the root's text left
// out): two walks at most. A row is looked up only where a walk found no node for the path's
// last text, after both readings found no node; exact before ignoring case.
[[nodiscard]] TTreePathTarget ResolveTreePath(const TTree& tree, std::string_view path, TTreePathForm form,
                                              char separator = '\\');

// The first child of node whose text equals caption ignoring case; nullptr when none.
[[nodiscard]] TTreeNode* FindChildNode(const TTreeNode* node, std::string_view caption);

// Sibling order: by the Kind of the objects, then by text ignoring case. 0 when either node has
// no object.
[[nodiscard]] int CompareTreeNodes(const TTreeNode& a, const TTreeNode& b);

// Sorts the children of node (all levels below it when recursive) with CompareTreeNodes.
void SortChildNodes(TTreeNode& node, bool recursive);

// Case-insensitive comparison for captions (ASCII letters folded); <0, 0, >0.
[[nodiscard]] int CompareTextIgnoringCase(std::string_view a, std::string_view b);

} // namespace dexorin
