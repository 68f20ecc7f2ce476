#pragma once
// "Browse For Catalog": picks a branch of the catalog tree as the scope of a search. The tree is
// shown through its own model over the catalog (the dialog is modal, so the tree cannot change
// while it is open); the node selected when it closes is remembered.

#include <QDialog>
#include <memory>

namespace Ui {
class frmCatalogTree;
}

namespace dexorin {
struct TBrowseModel;
struct TTreeNode;
} // namespace dexorin

namespace dexorin::gui {

class CatalogTreeModel;

class CatalogTreeDialog : public QDialog {
    Q_OBJECT
public:
    // browse must outlive the dialog; current, when given, is selected first.
    CatalogTreeDialog(TBrowseModel& browse, const TTreeNode* current, QWidget* parent = nullptr);
    ~CatalogTreeDialog() override;

    // The node selected in the tree (nullptr when none).
    [[nodiscard]] TTreeNode* selectedNode() const;
    void selectNode(const TTreeNode* node);

private:
    std::unique_ptr<Ui::frmCatalogTree> m_ui;
    CatalogTreeModel* m_model = nullptr;
};

} // namespace dexorin::gui
