/*
 * Shows a catalog's description from DescribeCatalog in the form and marks the kind of the
 * catalog's file in bold. On OK, done gathers the edited author, protection flag and password pair
 * and lets CheckCatalogInformation judge them. Only then does ApplyCatalogInformation write them
 * into the catalog. The catalog and the message table are held by reference, so both must outlive
 * the dialog. In read-only mode every result closes the dialog at once.
 */
#include "gui/dialogs/CatalogInfoDialog.h"

#include "core/document/CatalogInformation.h"
#include "gui/Prompter.h"
#include "gui/QtText.h"
#include "gui/dialogs/DialogSetup.h"
#include "ui_CatalogInfoDialog.h"

namespace dexorin::gui {

CatalogInfoDialog::CatalogInfoDialog(TCatalog& catalog, bool readOnly, const TMessageTable& messages,
                                     QWidget* parent)
    : QDialog(parent), m_ui(std::make_unique<Ui::frmCatalogInfo>()), m_catalog(catalog), m_messages(messages),
      m_readOnly(readOnly)
{
    m_ui->setupUi(this);
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    // Runs after setupUi, because the language texts and the dialog font replace what the form has
    // just built.
    prepareDialog(this);
    connect(m_ui->btnOK, &QPushButton::clicked, this, &QDialog::accept);
    connect(m_ui->btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    // The password and confirmation fields follow the protection box. This is connected before the
    // box is set from the catalog, so a state change made by that setChecked already passes
    // through it.
    connect(m_ui->chbReadOnly, &QCheckBox::toggled, this, [this](bool on) {
        for (QWidget* w :
             {static_cast<QWidget*>(m_ui->lblPassword), static_cast<QWidget*>(m_ui->edPassword),
              static_cast<QWidget*>(m_ui->lblConfirmation), static_cast<QWidget*>(m_ui->edConfirmation)})
            w->setEnabled(on);
    });

    // The figures arrive as ready-made strings and are shown as they are.
    const TCatalogInformation info = DescribeCatalog(catalog);
    m_ui->edAuthor->setText(toQ(info.Author));
    m_ui->lblCreatedValue->setText(toQ(info.Created));
    m_ui->lblDisksValue->setText(toQ(info.Disks));
    m_ui->lblFoldersValue->setText(toQ(info.Folders));
    m_ui->lblFilesValue->setText(toQ(info.Files));
    m_ui->lblTotalSizeValue->setText(toQ(info.TotalSize));
    m_ui->chbReadOnly->setChecked(info.Protected);
    m_ui->edPassword->setText(toQ(info.Password));
    // The kind of this catalog's file stands out.
    QLabel* kind = catalog.Kind == TCatalogKind::PasswordEncrypted ? m_ui->lblKindPassword
                   : catalog.Kind == TCatalogKind::Scrambled       ? m_ui->lblKindScrambled
                                                                   : m_ui->lblKindPlain;
    QFont bold = kind->font();
    bold.setBold(true);
    kind->setFont(bold);
    if (readOnly) {
        m_ui->edAuthor->setReadOnly(true);
        // The Protection page is taken out of the tab widget and hidden, so protection cannot be
        // reached at all.
        m_ui->pcCatalogInfo->removeTab(m_ui->pcCatalogInfo->indexOf(m_ui->tsProtection));
        m_ui->tsProtection->hide();
    }
    // The dialog always opens on the first page, whatever page the form was saved on.
    m_ui->pcCatalogInfo->setCurrentIndex(0);
}

CatalogInfoDialog::~CatalogInfoDialog() = default;

void CatalogInfoDialog::done(int result)
{
    // Cancel, or any result in read-only mode, closes at once, with no check and no change.
    if (result != Accepted || m_readOnly) return QDialog::done(result);
    TCatalogInformationEdit edit;
    edit.Author = toStd(m_ui->edAuthor->text());
    edit.Protect = m_ui->chbReadOnly->isChecked();
    edit.Password = toStd(m_ui->edPassword->text());
    edit.Confirmation = toStd(m_ui->edConfirmation->text());
    std::string reason;
    switch (CheckCatalogInformation(edit, &reason)) {
    case TInformationCheck::InvalidPassword:
        // Returning without QDialog::done keeps the dialog open, so the password can be corrected.
        prompter().showWarning(this, toQ(m_messages.Message("STR_INVALIDPASSWORD_2")));
        return;
    case TInformationCheck::Refused:
        // A refusal shows the same warning, followed by a blank line and the reason the check
        // gave.
        prompter().showWarning(this, toQ(m_messages.Message("STR_INVALIDPASSWORD_2")) +
                                         QStringLiteral("\n\n") + toQ(reason));
        return;
    case TInformationCheck::Ok:
        break;
    }
    // m_readOnly is always false here, since read-only mode returned earlier.
    ApplyCatalogInformation(m_catalog, edit, m_readOnly);
    // Set only after the catalog was changed; changedCatalog reports it.
    m_changed = true;
    QDialog::done(result);
}

} // namespace dexorin::gui
