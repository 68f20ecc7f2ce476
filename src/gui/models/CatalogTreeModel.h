#pragma once
// The catalog tree as an item model: one row per tree node (containers only: the catalog root,
// groups, disks, folders, archives). The index's internal pointer is the TTreeNode, so node and
// index convert in O(1) one way and O(siblings) the other (a node finds its row in its parent).
//
// The model does not copy the tree. Until the core reports changes in detail, any change of the
// tree is announced by refresh(), which resets the model.

#include "settings/ProgramOptions.h"

#include <QAbstractItemModel>
#include <QFont>

namespace dexorin {
struct TTree;
struct TTreeNode;
} // namespace dexorin

namespace dexorin::gui {

class CatalogTreeModel : public QAbstractItemModel {
    Q_OBJECT
public:
    explicit CatalogTreeModel(QObject* parent = nullptr);

    // tree may be nullptr (an empty model); it must outlive the model or be replaced first.
    void setTree(const TTree* tree);
    // The tree's nodes were added, removed, renamed or moved.
    void refresh();
    // Item colours by object kind (used when colors.Enable is set).
    void setColors(const TColorOptions& colors);
    // The view's font, of which the catalog root shows the bold form.
    void setFont(const QFont& font) { m_font = font; }

    [[nodiscard]] static TTreeNode* nodeAt(const QModelIndex& index);
    [[nodiscard]] QModelIndex indexOf(const TTreeNode* node) const; // O(siblings)

    [[nodiscard]] QModelIndex index(int row, int column, const QModelIndex& parent = {}) const override;
    [[nodiscard]] QModelIndex parent(const QModelIndex& child) const override;
    [[nodiscard]] int rowCount(const QModelIndex& parent = {}) const override;
    [[nodiscard]] int columnCount(const QModelIndex& parent = {}) const override;
    [[nodiscard]] QVariant data(const QModelIndex& index, int role) const override;

private:
    const TTree* m_tree = nullptr;
    TColorOptions m_colors;
    QFont m_font;
};

} // namespace dexorin::gui
