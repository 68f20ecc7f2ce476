/*
 * Shows the catalog in a tree through a CatalogTreeModel that is a child of the dialog, preselects
 * a given node, and reports the node of the selected row when asked. A double-click on a row
 * accepts the dialog. The destructor detaches the model from the browse model while the widgets
 * still exist.
 */
#include "gui/search/CatalogTreeDialog.h"

#include "gui/models/CatalogTreeModel.h"
#include "ui_CatalogTreeDialog.h"

namespace dexorin::gui {

CatalogTreeDialog::CatalogTreeDialog(TBrowseModel& browse, const TTreeNode* current, QWidget* parent)
    : QDialog(parent), m_ui(std::make_unique<Ui::frmCatalogTree>())
{
    m_ui->setupUi(this);
    // Removes the title bar's help button.
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    m_model = new CatalogTreeModel(this);
    m_model->setBrowseModel(&browse);
    m_ui->tvCatalog->setModel(m_model);
    // The selection shows even while the buttons have the focus.
    QPalette palette = m_ui->tvCatalog->palette();
    palette.setColor(QPalette::Inactive, QPalette::Highlight,
                     palette.color(QPalette::Active, QPalette::Highlight));
    palette.setColor(QPalette::Inactive, QPalette::HighlightedText,
                     palette.color(QPalette::Active, QPalette::HighlightedText));
    m_ui->tvCatalog->setPalette(palette);
    // Depth 0 expands only the top-level nodes, so their direct children are visible.
    m_ui->tvCatalog->expandToDepth(0);
    if (current) selectNode(current);
    connect(m_ui->tvCatalog, &QAbstractItemView::doubleClicked, this, &QDialog::accept);
}

CatalogTreeDialog::~CatalogTreeDialog()
{
    // The model stops listening to the catalog before the view goes.
    m_model->setBrowseModel(nullptr);
}

TTreeNode* CatalogTreeDialog::selectedNode() const
{
    const QModelIndexList rows = m_ui->tvCatalog->selectionModel()->selectedRows();
    // Only the first selected row counts; nodeAt maps its index back to the node.
    return rows.isEmpty() ? nullptr : CatalogTreeModel::nodeAt(rows.first());
}

void CatalogTreeDialog::selectNode(const TTreeNode* node)
{
    // Scrolls the row into view first, then makes it current, which also selects it.
    const QModelIndex index = m_model->indexOf(node);
    m_ui->tvCatalog->scrollTo(index);
    m_ui->tvCatalog->setCurrentIndex(index);
}

} // namespace dexorin::gui
