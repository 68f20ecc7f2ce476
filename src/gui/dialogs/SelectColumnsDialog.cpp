/*
 * Shows a TSelectColumns edit state as a checkable list with Show, Hide, Move and width controls.
 * Each user action goes to m_columns first, and the widgets are then redrawn from it. fill()
 * rebuilds the whole list, and showSelection() updates the buttons and the width box. Both set
 * m_filling, so the signals their own changes raise are ignored instead of being fed back into
 * m_columns.
 */
#include "gui/dialogs/SelectColumnsDialog.h"

#include "core/settings/ColumnLayout.h"
#include "gui/QtText.h"
#include "ui_SelectColumnsDialog.h"

namespace dexorin::gui {

SelectColumnsDialog::SelectColumnsDialog(const TColumnSet& set, const TMessageTable& messages,
                                         QWidget* parent)
    : QDialog(parent), m_columns(set, messages), m_ui(std::make_unique<Ui::frmSelectColumns>())
{
    m_ui->setupUi(this);
    m_ui->edWidth->setRange(kMinColumnWidth, kMaxColumnWidth);
    m_ui->clbColumns->setUniformItemSizes(true);
    // Rebuilding the list can report row -1, and rows set during fill() are already what m_columns
    // holds; both cases are skipped.
    connect(m_ui->clbColumns, &QListWidget::currentRowChanged, this, [this](int row) {
        if (m_filling || row < 0) return;
        m_columns.Select(std::size_t(row));
        showSelection();
    });
    connect(m_ui->clbColumns, &QListWidget::itemChanged, this,
            [this](QListWidgetItem* item) { itemChanged(m_ui->clbColumns->row(item)); });
    // Show, Hide and the moves can change order, text or check state, so every edit rebuilds the
    // list. Focus then returns to the list for the keyboard.
    const auto edit = [this](void (TSelectColumns::*change)()) {
        (m_columns.*change)();
        fill();
        m_ui->clbColumns->setFocus();
    };
    connect(m_ui->btnShow, &QPushButton::clicked, this, [edit] { edit(&TSelectColumns::Show); });
    connect(m_ui->btnHide, &QPushButton::clicked, this, [edit] { edit(&TSelectColumns::Hide); });
    connect(m_ui->btnMoveUp, &QPushButton::clicked, this, [edit] { edit(&TSelectColumns::MoveUp); });
    connect(m_ui->btnMoveDown, &QPushButton::clicked, this, [edit] { edit(&TSelectColumns::MoveDown); });
    // showSelection() sets this value from m_columns; without the guard, that would be written
    // straight back as a user edit.
    connect(m_ui->edWidth, &QSpinBox::valueChanged, this, [this](int width) {
        if (!m_filling) m_columns.SetWidth(width);
    });
    connect(m_ui->bbOk, &QPushButton::clicked, this, &QDialog::accept);
    connect(m_ui->bbCancel, &QPushButton::clicked, this, &QDialog::reject);
    fill();
    // Fixed to the size after the first fill.
    setFixedSize(sizeHint());
}

SelectColumnsDialog::~SelectColumnsDialog() = default;

void SelectColumnsDialog::fill()
{
    m_filling = true;
    QListWidget* list = m_ui->clbColumns;
    list->clear();
    for (std::size_t i = 0; i < m_columns.Count(); ++i) {
        auto* item = new QListWidgetItem(toQ(m_columns.Text(i)), list);
        Qt::ItemFlags flags = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
        if (m_columns.Checkable(i)) flags |= Qt::ItemIsUserCheckable;
        item->setFlags(flags);
        item->setCheckState(m_columns.Checked(i) ? Qt::Checked : Qt::Unchecked);
    }
    // Restores the selection, which clear() dropped.
    list->setCurrentRow(int(m_columns.Selected()));
    m_filling = false;
    showSelection();
}

void SelectColumnsDialog::showSelection()
{
    m_filling = true;
    m_ui->btnShow->setEnabled(m_columns.CanShow());
    m_ui->btnHide->setEnabled(m_columns.CanHide());
    m_ui->btnMoveUp->setEnabled(m_columns.CanMoveUp());
    m_ui->btnMoveDown->setEnabled(m_columns.CanMoveDown());
    m_ui->edWidth->setEnabled(m_columns.CanSetWidth());
    // An empty set has no selected column to read a width from.
    if (m_columns.Count() > 0) m_ui->edWidth->setValue(m_columns.Width(m_columns.Selected()));
    m_filling = false;
}

void SelectColumnsDialog::itemChanged(int row)
{
    if (m_filling || row < 0) return;
    QListWidgetItem* item = m_ui->clbColumns->item(row);
    // Row and column index agree, because fill() adds one item per column in order.
    m_columns.SetChecked(std::size_t(row), item->checkState() == Qt::Checked);
    showSelection();
}

} // namespace dexorin::gui
