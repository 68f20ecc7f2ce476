/*
 * Shows the request to insert the medium of a catalogued object and turns the button that closed
 * the dialog into a TInsertVolumeAnswer. Retry and Skip close with their own result codes through
 * done, and Cancel rejects. fill supplies the texts after construction, and answer is read once
 * the dialog has closed.
 */
#include "gui/dialogs/InsertVolumeDialog.h"

#include "gui/QtText.h"
#include "gui/dialogs/DialogSetup.h"
#include "ui_InsertVolumeDialog.h"

namespace dexorin::gui {

namespace {
// The drive type's text in the current language; "none" for a type without a name.
QString driveTypeText(const std::string& text, const TMessageTable& messages)
{
    // Only these four names are translated, each through its "STR_" message: "CDROM" looks up
    // "STR_CDROM". A missing translation keeps the name, and any other text is shown unchanged.
    for (const char* name : {"REMOVABLE", "FIXED", "NETWORK", "CDROM"})
        if (text == name) {
            const std::string translated = messages.Message(std::string("STR_") + name);
            return toQ(translated.empty() ? text : translated);
        }
    return toQ(text);
}
} // namespace

InsertVolumeDialog::InsertVolumeDialog(QWidget* parent)
    : QDialog(parent), m_ui(std::make_unique<Ui::frmInsertVolume>())
{
    m_ui->setupUi(this);
    QFont bold = m_ui->lbInsertVolume->font();
    bold.setBold(true);
    m_ui->lbInsertVolume->setFont(bold);
    connect(m_ui->btnRetry, &QPushButton::clicked, this, [this] { done(Retry); });
    connect(m_ui->btnSkip, &QPushButton::clicked, this, [this] { done(Skip); });
    connect(m_ui->btnCancel, &QPushButton::clicked, this, &QDialog::reject);
}

InsertVolumeDialog::~InsertVolumeDialog() = default;

void InsertVolumeDialog::fill(const TInsertVolumeRequest& request, const TMessageTable& messages)
{
    // The heading is a template of the language: only its "%s" is replaced, never formatted.
    m_ui->lbInsertVolume->setTextFormat(Qt::PlainText);
    // TPlaceholders::Strings replaces only a "%s", so a "%d" in the heading stays as written.
    m_ui->lbInsertVolume->setText(
        withValue(m_ui->lbInsertVolume->text(), toQ(request.Caption), TPlaceholders::Strings));
    const auto value = [](const std::string& text) {
        // An empty value reads as "none".
        return text.empty() ? QStringLiteral("none") : toQ(text);
    };
    // As plain text, a label containing markup is shown literally.
    m_ui->lbVolumeLabel->setTextFormat(Qt::PlainText);
    m_ui->lbVolumeLabel->setText(value(request.VolumeLabel));
    m_ui->lbSerialNumber->setText(value(request.SerialNumber));
    m_ui->lbDriveType->setText(driveTypeText(request.DriveTypeText, messages));
}

TInsertVolumeAnswer InsertVolumeDialog::answer() const
{
    // Any other result, including the Rejected that Escape or closing the window gives, reads as
    // Cancel.
    if (result() == Retry) return TInsertVolumeAnswer::Retry;
    if (result() == Skip) return TInsertVolumeAnswer::Skip;
    return TInsertVolumeAnswer::Cancel;
}

} // namespace dexorin::gui
