/*
 * Builds and queries the catalog tree, whose levels are vectors of owning unique_ptrs. Each node's
 * Row is kept equal to its index among its siblings as nodes are added, removed or sorted. Deep
 * trees are destroyed, counted and sorted with explicit worklists rather than recursion. Path
 * lookup walks the levels once with TPathWalk, committing to one child per level. For typed paths,
 * ResolveTreePath adds a second walk below the first root, and then a fallback to a row of a
 * container's object list. Text comparisons fold only ASCII letters.
 */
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
        // Each popped node hands its children to the worklist before it dies, so its own
        // destructor finds an empty list and does no work.
        for (auto& c : n->Children)
            pending.push_back(std::move(c));
        n->Children.clear();
    }
}

TTreeNode* TTreeNode::AddChild(PFileObject object)
{
    // The caption is copied into the node's own Text; later caption changes are not reflected.
    return AddChild(std::string(ObjectCaption(*object)), object);
}

TTreeNode* TTreeNode::AddChild(std::string text, PFileObject object)
{
    auto node = std::make_unique<TTreeNode>();
    node->Text = std::move(text);
    node->Data = object;
    node->Parent = this;
    // Row is set to the index the node gets from push_back, so the Row rule holds without
    // renumbering.
    node->Row = Children.size();
    Children.push_back(std::move(node));
    return Children.back().get();
}

long TTreeNode::IndexInParent() const
{
    // Top-level nodes answer -1 even though their Row holds their place in Roots.
    return Parent ? static_cast<long>(Row) : -1;
}

void NumberRows(std::vector<std::unique_ptr<TTreeNode>>& level, std::size_t from)
{
    // Only rows from from on are rewritten. After erasing row 2 of five siblings, the four left
    // need rows 2 and 3 renumbered.
    for (std::size_t row = from; row < level.size(); ++row)
        level[row]->Row = row;
}

TTreeNode* TTree::AddRoot(std::string text, PFileObject object)
{
    auto node = std::make_unique<TTreeNode>();
    node->Text = std::move(text);
    node->Data = object;
    // Roots keep Parent nullptr, and their Row is their index in Roots.
    node->Row = Roots.size();
    Roots.push_back(std::move(node));
    return Roots.back().get();
}

namespace {
// Pushes whole sibling lists, so every node of a list is visited before any of its descendants.
// When visit returns true, the whole walk stops at once.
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
    // Returning false keeps the walk going, so every node is counted.
    ForEachNode(Roots, [&](TTreeNode*) {
        ++count;
        return false;
    });
    return count;
}

void TTree::Remove(TTreeNode* node)
{
    auto& siblings = node->Parent ? node->Parent->Children : Roots;
    // A node whose Row does not lead back to it, such as one already removed, is ignored rather
    // than erasing whatever sibling sits at that row.
    if (node->Row >= siblings.size() || siblings[node->Row].get() != node) return;
    const std::size_t row = node->Row;
    // Erasing destroys the node and its subtree, so every pointer into that subtree dangles from
    // here on.
    siblings.erase(siblings.begin() + static_cast<std::ptrdiff_t>(row));
    // Later siblings move up one place. Removing row 1 of a, b, c gives c Row 1.
    NumberRows(siblings, row);
}

std::string TreePath(const TTreeNode* node)
{
    if (!node) return {};
    std::vector<const TTreeNode*> chain;
    for (const TTreeNode* n = node; n; n = n->Parent)
        chain.push_back(n);
    std::string path;
    for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
        // A separator goes before every text but the root's, even when the root's text is empty. A
        // root "" with a child "a" gives "\a".
        if (!path.empty() || it != chain.rbegin()) path += '\\';
        path += (*it)->Text;
    }
    return path;
}

namespace {
using TNodeList = std::vector<std::unique_ptr<TTreeNode>>;

// Where one walk of a path ended: the node named, or the node below which the rest of the path
// (one text or more) named no node.
struct TWalkEnd {
    TTreeNode* Node = nullptr;
    // nullptr when the very first text matched no top-level node, since the walk had not reached
    // any node yet.
    TTreeNode* Stopped = nullptr;
    // Starts at the text that matched nothing; for typed paths, leading separators are already
    // skipped.
    std::string_view Rest;
};

class TPathWalk {
public:
    // A typed path splits on '\' when it contains one and on '/' otherwise; the separator argument
    // counts only for the stored form. So "a/b" splits on '/', but "a\b/c" splits on '\' and keeps
    // "b/c" as one text.
    TPathWalk(std::string_view path, TTreePathForm form, char separator)
        : m_typed(form == TTreePathForm::Typed),
          m_separator(m_typed ? (path.find('\\') == std::string_view::npos ? '/' : '\\') : separator)
    {}

    [[nodiscard]] char Separator() const { return m_separator; }

    // Walks from the children of from (the top-level nodes when from is nullptr) down rest.
    [[nodiscard]] TWalkEnd Walk(const TNodeList& top, TTreeNode* from, std::string_view rest) const
    {
        const TNodeList* level = from ? &from->Children : &top;
        TTreeNode* node = from;
        while (true) {
            if (m_typed) {
                // Doubled or trailing separators vanish here, so "a\\" names a. On the first level
                // node is still nullptr, so an empty rest is not answered by this walk.
                SkipSeparators(rest);
                if (node && rest.empty()) return {node, nullptr, {}};
            }
            // Choose commits to one child. A failure deeper down is never retried with another
            // sibling.
            TTreeNode* next = Choose(*level, rest);
            if (!next) return {nullptr, node, rest};
            node = next;
            // The matched head has the chosen text's length whether it matched exactly or ignoring
            // case, so removing that many bytes is right for both.
            rest.remove_prefix(next->Text.size());
            if (rest.empty()) return {node, nullptr, {}};
            // Choose accepted this text only if the next byte is the separator, so this byte is
            // exactly one separator.
            rest.remove_prefix(1); // the separator after the text
            level = &node->Children;
        }
    }

private:
    void SkipSeparators(std::string_view& rest) const
    {
        while (!rest.empty() && rest.front() == m_separator)
            rest.remove_prefix(1);
    }

    // The child whose text starts rest, followed by the separator or the end: exact before
    // ignoring case (typed paths only), the longest text of a kind, the first of equals.
    [[nodiscard]] TTreeNode* Choose(const TNodeList& children, std::string_view rest) const
    {
        TTreeNode* exact = nullptr;
        TTreeNode* folded = nullptr;
        for (const auto& child : children) {
            const std::string& text = child->Text;
            // In the stored form an empty text still matches when rest starts with the separator;
            // the typed form skips it, since it would match before any text.
            if (text.size() > rest.size() || (m_typed && text.empty())) continue;
            // The text must end at a separator or at the end of rest. For rest "ab\c", "a" is
            // rejected and "ab" is accepted.
            if (rest.size() > text.size() && rest[text.size()] != m_separator) continue;
            const std::string_view head = rest.substr(0, text.size());
            if (head == text) {
                // With separator '/' and rest "a/b/c", both "a" and "a/b" qualify and "a/b" wins.
                // The strict > keeps the first of equal lengths.
                if (!exact || text.size() > exact->Text.size()) exact = child.get();
            } else if (m_typed && SameTextIgnoringCase(head, text)) {
                if (!folded || text.size() > folded->Text.size()) folded = child.get();
            }
        }
        // An exact match wins even when a case-folded match is longer.
        return exact ? exact : folded;
    }

    bool m_typed;
    char m_separator;
};

// The row of container's contents list that the rest of a path names, when that rest is one
// text (trailing separators aside): exact before ignoring case.
PFileObject RowNamed(const TTreeNode* container, std::string_view rest, char separator)
{
    // Only a node whose object has a Children list can list rows.
    if (!container || !container->Data || !container->Data->Children) return nullptr;
    while (!rest.empty() && rest.back() == separator)
        rest.remove_suffix(1);
    // A rest that still holds a separator spans more than one text, so it cannot name a single
    // row.
    if (rest.empty() || rest.find(separator) != std::string_view::npos) return nullptr;
    PFileObject folded = nullptr;
    for (PFileObject o : *container->Data->Children) {
        const std::string_view caption = ObjectCaption(*o);
        // An exact caption returns at once; otherwise the first case-folded caption is kept.
        if (caption == rest) return o;
        if (!folded && SameTextIgnoringCase(caption, rest)) folded = o;
    }
    return folded;
}
} // namespace

TTreePathTarget ResolveTreePath(const TTree& tree, std::string_view path, TTreePathForm form, char separator)
{
    // An empty typed path passes this check. The first walk finds nothing, and the walk from the
    // first root returns that root.
    if (tree.Roots.empty() || (form == TTreePathForm::Stored && (path.empty() || separator == '\0')))
        return {};
    const TPathWalk walk(path, form, separator);
    const TWalkEnd first = walk.Walk(tree.Roots, nullptr, path);
    if (first.Node) return {first.Node, first.Node->Parent, first.Node->Data};
    // The stored form reads the path only once, from the top.
    if (form == TTreePathForm::Stored) return {};
    // Below the root: its text left out, or a child that carries the root's text.
    const TWalkEnd below = walk.Walk(tree.Roots, tree.First(), path);
    if (below.Node) return {below.Node, below.Node->Parent, below.Node->Data};
    // The first reading's stop point is tried before the second's. A reading that failed at the
    // top level has Stopped nullptr, and RowNamed turns that down.
    for (const TWalkEnd& end : {first, below})
        if (PFileObject row = RowNamed(end.Stopped, end.Rest, walk.Separator()))
            return {nullptr, end.Stopped, row};
    return {};
}

TTreeNode* FindNodeByPath(std::string_view path, char separator, const TTree& tree)
{
    // Only the node is kept; a stored walk never yields a row.
    return ResolveTreePath(tree, path, TTreePathForm::Stored, separator).Node;
}

TTreeNode* FindChildNode(const TTreeNode* node, std::string_view caption)
{
    if (!node) return nullptr;
    // Siblings are searched in their current order, so the first case-folded match wins.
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
        // Only 'a' to 'z' are folded to upper case. So '_' (95) sorts after every letter: "A_"
        // against "AB" gives 1.
        if (ca >= 'a' && ca <= 'z') ca = static_cast<unsigned char>(ca - 32);
        if (cb >= 'a' && cb <= 'z') cb = static_cast<unsigned char>(cb - 32);
        if (ca != cb) return ca < cb ? -1 : 1;
    }
    // When one text is a prefix of the other, it sorts first: "ab" comes before "abc".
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
        // stable_sort keeps siblings that compare equal in their earlier order.
        std::stable_sort(n->Children.begin(), n->Children.end(),
                         [](const auto& x, const auto& y) { return CompareTreeNodes(*x, *y) < 0; });
        // Sorting moves nodes, so the whole level is renumbered.
        NumberRows(n->Children);
        // Only nodes that have children are queued, which keeps the worklist to real work.
        if (recursive)
            for (auto& c : n->Children)
                if (!c->Children.empty()) pending.push_back(c.get());
    }
}

} // namespace dexorin
