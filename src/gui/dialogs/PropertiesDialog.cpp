/*
 * Shows one TPropertiesView and hands the caption and comment back through edit(); every other
 * field is display only. The view decides whether the name and comment can be edited. The
 * constructor fills every page from the view, lets fillSummary add the summary rows, and then
 * removes each tab whose flag in the view is false. A change to the comment text sets
 * m_commentEdited, which edit() returns together with the current texts.
 */
#include "gui/dialogs/PropertiesDialog.h"

#include "gui/QtText.h"
#include "gui/dialogs/DialogSetup.h"
#include "ui_PropertiesDialog.h"

#include <QHeaderView>

namespace dexorin::gui {

PropertiesDialog::PropertiesDialog(const TPropertiesView& v, const QIcon& icon, QWidget* parent)
    : QDialog(parent), m_ui(std::make_unique<Ui::frmProperties>())
{
    m_ui->setupUi(this);
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    prepareDialog(this);
    connect(m_ui->btnOK, &QPushButton::clicked, this, &QDialog::accept);
    connect(m_ui->btnCancel, &QPushButton::clicked, this, &QDialog::reject);

    setWindowTitle(toQ(v.Title));
    m_ui->imgObject->setPixmap(icon.pixmap(32, 32));
    m_ui->edName->setText(toQ(v.Caption));
    m_ui->edName->setReadOnly(v.CaptionReadOnly);
    m_ui->edLocation->setText(toQ(v.Location));
    m_ui->mmComments->setPlainText(toQ(v.Comment));
    m_ui->mmComments->setReadOnly(v.CommentReadOnly);
    // This is connected only after setPlainText, so filling the box from the view does not count
    // as an edit. Any later change sets the flag for good, even one that is typed and then undone.
    connect(m_ui->mmComments, &QPlainTextEdit::textChanged, this, [this] { m_commentEdited = true; });

    m_ui->lblPathValue->setText(toQ(v.Path));
    m_ui->lblTypeValue->setText(toQ(v.Type));
    m_ui->lblSizeValue->setText(toQ(v.Size));
    m_ui->lblModifiedValue->setText(toQ(v.Modified));
    // Only these four bits of Attributes reach a checkbox; any other bit set in the value is not
    // shown.
    m_ui->chbReadOnly->setChecked(v.Attributes & 0x01);
    m_ui->chbHidden->setChecked(v.Attributes & 0x02);
    m_ui->chbSystem->setChecked(v.Attributes & 0x04);
    m_ui->chbArchive->setChecked(v.Attributes & 0x20);

    m_ui->lblVolumeLabelValue->setText(toQ(v.VolumeLabel));
    m_ui->lblSerialNumberValue->setText(toQ(v.SerialNumber));
    m_ui->lblDriveTypeValue->setText(toQ(v.DriveType));
    m_ui->lblFileSystemValue->setText(toQ(v.FileSystem));
    m_ui->lblTotalSpaceValue->setText(toQ(v.TotalSpace));
    m_ui->lblUsedSpaceValue->setText(toQ(v.UsedSpace));
    m_ui->lblFreeSpaceValue->setText(toQ(v.FreeSpace));
    fillSummary(v.SummaryRows);

    // Pages without data go, last first so the indexes stay right.
    const auto drop = [this](QWidget* page, bool shown) {
        if (!shown) m_ui->pcProperties->removeTab(m_ui->pcProperties->indexOf(page));
    };
    drop(m_ui->tsSummary, v.Summary);
    drop(m_ui->tsVolumeInfo, v.VolumeInfo);
    drop(m_ui->tsFileInfo, v.FileInfo);
    // After the drops, index 0 is whichever page is now first.
    m_ui->pcProperties->setCurrentIndex(0);
    m_ui->edName->setFocus();
}

PropertiesDialog::~PropertiesDialog() = default;

// Category rows span both columns in bold; item rows show caption and value.
void PropertiesDialog::fillSummary(const std::vector<TSummaryRow>& rows)
{
    QTreeWidget* list = m_ui->lbSummary;
    list->header()->setSectionResizeMode(QHeaderView::Stretch);
    for (const TSummaryRow& row : rows) {
        // Every row's caption is bold. Category rows also span both columns and take the palette's
        // tooltip colours.
        auto* item = new QTreeWidgetItem(list, {toQ(row.Caption), toQ(row.Value)});
        QFont font = item->font(0);
        font.setBold(true);
        item->setFont(0, font);
        if (row.Category) {
            item->setFirstColumnSpanned(true);
            item->setBackground(0, palette().toolTipBase());
            item->setForeground(0, palette().toolTipText());
        }
    }
}

TPropertiesEdit PropertiesDialog::edit() const
{
    // The flag tells the caller whether the comment was touched, even when the text now reads the
    // same as before.
    return {toStd(m_ui->edName->text()), toStd(m_ui->mmComments->toPlainText()), m_commentEdited};
}

} // namespace dexorin::gui
