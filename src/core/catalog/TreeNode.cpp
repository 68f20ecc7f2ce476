#include "core/catalog/TreeNode.h"

#include <algorithm>

namespace dexorin {

TTreeNode::~TTreeNode()
{
    // Children would otherwise destroy their own children recursively, one stack frame per
    // level: take the subtree's lists apart level by level instead.
    std::vector<std::unique_ptr<TTreeNode>> pending = std::move(Children);
    while (!pending.empty()) {
        std::unique_ptr<TTreeNode> n = std::move(pending.back());
        pending.pop_back();
        for (auto& c : n->Children)
            pending.push_back(std::move(c));
        n->Children.clear();
    }
}

TTreeNode* TTreeNode::AddChild(PFileObject object)
{
    return AddChild(std::string(ObjectCaption(*object)), object);
}

TTreeNode* TTreeNode::AddChild(std::string text, PFileObject object)
{
    auto node = std::make_unique<TTreeNode>();
    node->Text = std::move(text);
    node->Data = object;
    node->Parent = this;
    Children.push_back(std::move(node));
    return Children.back().get();
}

long TTreeNode::IndexInParent() const
{
    if (!Parent) return -1;
    const auto& siblings = Parent->Children;
    for (std::size_t i = 0; i < siblings.size(); ++i)
        if (siblings[i].get() == this) return static_cast<long>(i);
    return -1;
}

TTreeNode* TTree::AddRoot(std::string text, PFileObject object)
{
    auto node = std::make_unique<TTreeNode>();
    node->Text = std::move(text);
    node->Data = object;
    Roots.push_back(std::move(node));
    return Roots.back().get();
}

namespace {
template <typename Visit>
void ForEachNode(const std::vector<std::unique_ptr<TTreeNode>>& level, Visit&& visit)
{
    std::vector<const std::vector<std::unique_ptr<TTreeNode>>*> pending{&level};
    while (!pending.empty()) {
        const auto* nodes = pending.back();
        pending.pop_back();
        for (const auto& n : *nodes) {
            if (visit(n.get())) return;
            if (!n->Children.empty()) pending.push_back(&n->Children);
        }
    }
}
} // namespace

std::size_t TTree::NodeCount() const
{
    std::size_t count = 0;
    ForEachNode(Roots, [&](TTreeNode*) {
        ++count;
        return false;
    });
    return count;
}

void TTree::Remove(TTreeNode* node)
{
    auto& siblings = node->Parent ? node->Parent->Children : Roots;
    auto it = std::find_if(siblings.begin(), siblings.end(), [&](const auto& p) { return p.get() == node; });
    if (it != siblings.end()) siblings.erase(it);
}

std::string TreePath(const TTreeNode* node)
{
    if (!node) return {};
    std::vector<const TTreeNode*> chain;
    for (const TTreeNode* n = node; n; n = n->Parent)
        chain.push_back(n);
    std::string path;
    for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
        if (!path.empty() || it != chain.rbegin()) path += '\\';
        path += (*it)->Text;
    }
    return path;
}

TTreeNode* FindNodeByPath(std::string_view path, char separator, const TTree& tree)
{
    if (tree.Roots.empty() || path.empty() || separator == '\0') return nullptr;
    const std::vector<std::unique_ptr<TTreeNode>>* level = &tree.Roots;
    TTreeNode* match = nullptr;
    std::size_t start = 0;
    while (true) {
        const std::size_t end = path.find(separator, start);
        const std::string_view component =
            path.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start);
        match = nullptr;
        for (const auto& n : *level)
            if (n->Text == component) {
                match = n.get();
                break;
            }
        if (!match || end == std::string_view::npos) return match;
        level = &match->Children;
        start = end + 1;
    }
}

TTreeNode* FindChildNode(const TTreeNode* node, std::string_view caption)
{
    if (!node) return nullptr;
    for (const auto& c : node->Children)
        if (SameTextIgnoringCase(c->Text, caption)) return c.get();
    return nullptr;
}

int CompareTextIgnoringCase(std::string_view a, std::string_view b)
{
    const std::size_t n = std::min(a.size(), b.size());
    for (std::size_t i = 0; i < n; ++i) {
        auto ca = static_cast<unsigned char>(a[i]);
        auto cb = static_cast<unsigned char>(b[i]);
        if (ca >= 'a' && ca <= 'z') ca = static_cast<unsigned char>(ca - 32);
        if (cb >= 'a' && cb <= 'z') cb = static_cast<unsigned char>(cb - 32);
        if (ca != cb) return ca < cb ? -1 : 1;
    }
    return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
}

int CompareTreeNodes(const TTreeNode& a, const TTreeNode& b)
{
    if (!a.Data || !b.Data) return 0;
    if (a.Data->Kind != b.Data->Kind) return a.Data->Kind < b.Data->Kind ? -1 : 1;
    const int c = CompareTextIgnoringCase(a.Text, b.Text);
    return c < 0 ? -1 : (c > 0 ? 1 : 0);
}

void SortChildNodes(TTreeNode& node, bool recursive)
{
    // A worklist rather than recursion: a catalog may nest deeper than the stack allows.
    std::vector<TTreeNode*> pending{&node};
    while (!pending.empty()) {
        TTreeNode* n = pending.back();
        pending.pop_back();
        std::stable_sort(n->Children.begin(), n->Children.end(),
                         [](const auto& x, const auto& y) { return CompareTreeNodes(*x, *y) < 0; });
        if (recursive)
            for (auto& c : n->Children)
                if (!c->Children.empty()) pending.push_back(c.get());
    }
}

} // namespace dexorin
