#include "gui/search/DateEditor.h"

#include "core/search/DateText.h"
#include "core/util/Dates.h"
#include "core/util/Format.h"
#include "gui/QtText.h"
#include "gui/search/ConditionPanel.h"
#include "ui_DateEditor.h"

#include <QApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QTimer>

namespace dexorin::gui {

QString shortDateText(const QDate& date)
{
    TDateParts parts;
    parts.Year = date.year();
    parts.Month = date.month();
    parts.Day = date.day();
    return toQ(FormatShortDate(EncodeDate(parts), FormatSettings().ShortDateFormat));
}

DateEditor::DateEditor(QWidget* parent)
    : QWidget(parent, Qt::Tool), m_ui(std::make_unique<Ui::frmDateEditor>())
{
    m_ui->setupUi(this);
    setAttribute(Qt::WA_DeleteOnClose, false);
    connect(m_ui->btnDateOK, &QPushButton::clicked, this, &DateEditor::accept);
    connect(m_ui->dtpDate, &QCalendarWidget::activated, this, &DateEditor::accept);
}

DateEditor::~DateEditor() = default;

void DateEditor::editRow(ConditionPanel* panel, QTreeWidgetItem* row)
{
    m_panel = panel;
    m_row = row;
    m_ui->lbDateEditor->setText(row->text(0));
    const QRect rect = panel->visualItemRect(row);
    const int valueLeft = panel->header()->sectionPosition(1);
    const QPoint at = panel->viewport()->mapToGlobal(QPoint(valueLeft + 2, rect.top() + rect.height() + 2));
    move(at);
    if (isHidden()) show();
    raise();
    activateWindow();
    m_ui->dtpDate->setFocus();
}

QTreeWidgetItem* DateEditor::row() const
{
    if (!m_panel || !m_row) return nullptr;
    // The row may have gone with its condition since the editor opened.
    for (int i = 0; i < m_panel->topLevelItemCount(); ++i) {
        const QTreeWidgetItem* category = m_panel->topLevelItem(i);
        for (int k = 0; k < category->childCount(); ++k)
            if (category->child(k) == m_row) return m_row;
    }
    return nullptr;
}

void DateEditor::accept()
{
    if (QTreeWidgetItem* r = row()) m_panel->setDate(r, shortDateText(pickedDate()));
    hide();
}

QDate DateEditor::pickedDate() const
{
    return m_ui->dtpDate->selectedDate();
}

void DateEditor::setPickedDate(const QDate& date)
{
    m_ui->dtpDate->setSelectedDate(date);
}

void DateEditor::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    if (event->type() != QEvent::ActivationChange || !isVisible()) return;
    // A tool window counts as active while its parent is, so the application's active window
    // tells whether the user went elsewhere. Only a loss after the editor had the activation
    // closes it: showing it changes activations too.
    if (QApplication::activeWindow() == this) {
        m_hadActivation = true;
    } else if (m_hadActivation) {
        // Hiding inside the activation change would fight the window system; just after it.
        QTimer::singleShot(0, this, [this] {
            if (QApplication::activeWindow() != this) hide();
        });
    }
}

void DateEditor::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    m_hadActivation = false;
    Q_EMIT closed();
}

void DateEditor::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape) {
        hide();
        return;
    }
    QWidget::keyPressEvent(event);
}

} // namespace dexorin::gui
