/*
 * A one-field prompt whose label, text, selection and echo mode the caller sets before showing it.
 * The selection is only stored by setText and applied in showEvent, once the field can take focus.
 */
#include "gui/dialogs/NameDialog.h"

#include "gui/dialogs/DialogSetup.h"
#include "ui_NameDialog.h"

namespace dexorin::gui {

NameDialog::NameDialog(QWidget* parent) : QDialog(parent), m_ui(std::make_unique<Ui::frmNameDlg>())
{
    m_ui->setupUi(this);
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    connect(m_ui->btnOK, &QPushButton::clicked, this, &QDialog::accept);
    connect(m_ui->btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    prepareDialog(this);
}

NameDialog::~NameDialog() = default;

void NameDialog::setLabel(const QString& label)
{
    // An empty label keeps the form's text.
    if (!label.isEmpty()) m_ui->lblNewName->setText(label);
}

void NameDialog::setText(const QString& text, int start, int length)
{
    m_ui->edNewName->setText(text);
    m_selStart = start;
    m_selLength = length;
}

void NameDialog::setPassword(bool password)
{
    m_ui->edNewName->setEchoMode(password ? QLineEdit::Password : QLineEdit::Normal);
}

QString NameDialog::text() const
{
    return m_ui->edNewName->text();
}

void NameDialog::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    m_ui->edNewName->setFocus();
    // Applied on each show, after the base class has shown the dialog; setText("report.txt", 0, 6)
    // selects "report".
    m_ui->edNewName->setSelection(m_selStart, m_selLength);
}

} // namespace dexorin::gui
