#pragma once
// A small builder for object trees in search, sorting and report tests. Objects are freed with
// the builder.

#include "core/catalog/FileObject.h"
#include "core/catalog/TreeNode.h"
#include "core/util/Dates.h"

#include <string_view>

namespace dexorin::test {

class TreeBuilder {
public:
    explicit TreeBuilder(std::string_view rootName = "My Catalog")
        : m_root(NewObject(rootName, okCatalog, true))
    {}
    ~TreeBuilder() { FreeObjectTree(m_root); }
    TreeBuilder(const TreeBuilder&) = delete;
    TreeBuilder& operator=(const TreeBuilder&) = delete;

    [[nodiscard]] PFileObject Root() const { return m_root; }

    static PFileObject Add(PFileObject parent, std::string_view name, TObjectKind kind, std::int64_t size = 0)
    {
        PFileObject o = NewObject(name, kind, kind != okFile);
        o->Size = size;
        o->Date = 39000.0;
        AppendChild(parent, o);
        return o;
    }
    static PFileObject File(PFileObject parent, std::string_view name, std::int64_t size = 0)
    {
        return Add(parent, name, okFile, size);
    }

    // The catalog tree over the containers, as the main window builds it.
    void BuildTree(TTree& tree) const
    {
        TTreeNode* root = tree.AddRoot(std::string(ObjectCaption(*m_root)), m_root);
        AddNodes(root, m_root);
    }

private:
    static void AddNodes(TTreeNode* node, PFileObject object)
    {
        for (PFileObject c : *object->Children)
            if (c->Children) AddNodes(node->AddChild(c), c);
    }
    PFileObject m_root;
};

} // namespace dexorin::test
