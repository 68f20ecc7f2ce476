#pragma once
// The catalog tree as an item model: one row per tree node (containers only: the catalog root,
// groups, disks, folders, archives). The index's internal pointer is the TTreeNode, and a node
// knows its row, so node and index convert in O(1) both ways.
//
// The model does not copy the tree. It listens to the browse model's tree observers and turns each
// change into the matching row insertion, removal, move or data change, so views keep their
// expanded nodes, selection and persistent indexes across edits; only New and Open reset it.

#include "core/browse/TreeObserver.h"
#include "core/settings/ProgramOptions.h"

#include <QAbstractItemModel>
#include <QFont>

namespace dexorin {
struct TBrowseModel;
struct TTree;
struct TTreeNode;
} // namespace dexorin

namespace dexorin::gui {

class CatalogTreeModel : public QAbstractItemModel, private ITreeObserver {
    Q_OBJECT
public:
    explicit CatalogTreeModel(QObject* parent = nullptr);
    ~CatalogTreeModel() override;
    CatalogTreeModel(const CatalogTreeModel&) = delete;
    CatalogTreeModel& operator=(const CatalogTreeModel&) = delete;

    // Shows browse's tree and follows its changes. browse may be nullptr (an empty model); it must
    // outlive the model or be replaced first.
    void setBrowseModel(TBrowseModel* browse);
    // Resets the model: for a change of the tree that was not announced to the observers.
    void refresh();
    // Item colours by object kind (used when colors.Enable is set).
    void setColors(const TColorOptions& colors);
    // The view's font, of which the catalog root shows the bold form.
    void setFont(const QFont& font) { m_font = font; }

    [[nodiscard]] static TTreeNode* nodeAt(const QModelIndex& index);
    [[nodiscard]] QModelIndex indexOf(const TTreeNode* node) const; // O(1)

    [[nodiscard]] QModelIndex index(int row, int column, const QModelIndex& parent = {}) const override;
    [[nodiscard]] QModelIndex parent(const QModelIndex& child) const override;
    [[nodiscard]] int rowCount(const QModelIndex& parent = {}) const override;
    [[nodiscard]] int columnCount(const QModelIndex& parent = {}) const override;
    [[nodiscard]] QVariant data(const QModelIndex& index, int role) const override;

private:
    QModelIndex parentIndex(const TTreeNode* parent) const
    {
        return parent ? indexOf(parent) : QModelIndex();
    }

    void AboutToInsert(const TTreeRows& rows) override;
    void Inserted(const TTreeRows& rows) override;
    void AboutToRemove(const TTreeRows& rows) override;
    void Removed(const TTreeRows& rows) override;
    void AboutToMove(const TTreeRows& from, const TTreeNode* to, std::size_t toRow) override;
    void Moved(const TTreeRows& from, const TTreeNode* to, std::size_t toRow) override;
    void CaptionChanged(const TTreeNode* node) override;
    void AboutToReset() override;
    void Reset() override;

    TBrowseModel* m_browse = nullptr;
    const TTree* m_tree = nullptr;
    // A move Qt refused (it should never happen) is shown as a reset instead.
    bool m_moveAsReset = false;
    TColorOptions m_colors;
    QFont m_font;
};

} // namespace dexorin::gui
