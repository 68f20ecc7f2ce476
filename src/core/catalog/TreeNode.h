#pragma once
// The catalog tree: a hierarchy of nodes that mirrors the objects that are not files, with its
// own sibling order (the tree is sorted with CompareTreeNodes; the objects' Children keep
// their display order). Nodes refer to objects and never own them.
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
    std::vector<std::unique_ptr<TTreeNode>> Children;

    TTreeNode() = default;
    TTreeNode(const TTreeNode&) = delete;
    TTreeNode& operator=(const TTreeNode&) = delete;
    // Frees the subtree without recursion, whatever its depth.
    ~TTreeNode();

    // Appends a child node for object (Text = its caption) and gives it.
    TTreeNode* AddChild(PFileObject object);
    TTreeNode* AddChild(std::string text, PFileObject object);
    [[nodiscard]] long IndexInParent() const; // O(siblings)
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

// Root-first node texts joined by "\" without a trailing separator; empty for nullptr.
[[nodiscard]] std::string TreePath(const TTreeNode* node);

// The node reached by following path's components (split at separator) from the first top-level
// node, each matched against node texts exactly (case counts) among the current node and its
// following siblings. nullptr when the tree is empty, path is empty, separator is '\0' or a
// component has no match.
[[nodiscard]] TTreeNode* FindNodeByPath(std::string_view path, char separator, const TTree& tree);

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
