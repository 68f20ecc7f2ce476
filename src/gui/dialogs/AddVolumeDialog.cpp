/*
 * Lists the machine's volumes in a combo box and shows the selected one's label, size and file
 * system, enabling OK only when its geometry could be read. fillVolumes takes the list from the
 * volume table, drops mount points that are files, fills the combo and then calls volumeSelected,
 * which sets m_ready; selectedVolume depends on that flag. The dialog keeps its own copy of the
 * scan options, which ScanParamsDialog may replace.
 */
#include "gui/dialogs/AddVolumeDialog.h"

#include "core/browse/CatalogTree.h"
#include "core/scan/pipeline/ScanParameters.h"
#include "gui/LanguageApplier.h"
#include "gui/QtText.h"
#include "gui/dialogs/ScanParamsDialog.h"
#include "gui/platform/Icons.h"
#include "ui_AddVolumeDialog.h"

#include <QFile>
#include <QFileInfo>

namespace dexorin::gui {

// Any type without a name of its own, fixed disks included, is listed as "Local Disk".
QString volumeTypeName(std::uint8_t driveType)
{
    switch (driveType) {
    case dtRemovable:
        return QStringLiteral("Removable Disk");
    case dtCdRom:
        return QStringLiteral("CD Drive");
    case dtNetwork:
        return QStringLiteral("Network Drive");
    case dtRamDisk:
        return QStringLiteral("RAM Disk");
    default:
        return QStringLiteral("Local Disk");
    }
}

namespace {
// Removable, fixed, optical and network volumes have images; other types have none.
QIcon volumeIcon(std::uint8_t driveType)
{
    switch (driveType) {
    case dtRemovable:
        return nodeIcon(niRemovable);
    case dtFixed:
        return nodeIcon(niFixed);
    case dtCdRom:
        return nodeIcon(niCdRom);
    case dtNetwork:
        return nodeIcon(niNetwork);
    default:
        return {};
    }
}

// Bytes in a gigabyte, 2 to the 30th, for the disk space line.
constexpr double kGigabyte = 1073741824.0;
} // namespace

AddVolumeDialog::AddVolumeDialog(IVolumeTable& volumes, const TScanOptions& options, TPluginFolders plugins,
                                 const TMessageTable& messages, std::function<void(QWidget*)> translate,
                                 QWidget* parent)
    : QDialog(parent), m_ui(std::make_unique<Ui::frmAddVolume>()), m_volumes(volumes),
      m_options(CopyScanOptions(options)), m_plugins(std::move(plugins)), m_messages(messages),
      m_translate(std::move(translate))
{
    m_ui->setupUi(this);
    // Marks the combo's items as filled at run time so the language applier leaves them alone.
    m_ui->cbDrivesList->setProperty(kRuntimeItems, true);
    // Plain text keeps volume labels and file system names from being read as rich text.
    for (QLabel* value : {m_ui->lbVolumeLabel, m_ui->lbDiskSpace, m_ui->lbFileSystem})
        value->setTextFormat(Qt::PlainText);
    connect(m_ui->cbDrivesList, &QComboBox::currentIndexChanged, this, &AddVolumeDialog::volumeSelected);
    connect(m_ui->btnChangeParams, &QPushButton::clicked, this, &AddVolumeDialog::changeParameters);
    connect(m_ui->bbOk, &QPushButton::clicked, this, &QDialog::accept);
    connect(m_ui->bbCancel, &QPushButton::clicked, this, &QDialog::reject);
    fillVolumes();
}

AddVolumeDialog::~AddVolumeDialog() = default;

void AddVolumeDialog::fillVolumes()
{
    m_list = m_volumes.List();
    // A file mounted over a file (a container's hosts or resolv.conf) is no volume to catalogue.
    // Network volumes are not asked: a share that does not answer would hold the dialog up.
    std::erase_if(m_list, [](const TVolume& v) {
        // Network volumes are kept without touching their mount point; others are dropped only
        // when the path exists and is not a folder, so a missing mount point stays listed.
        if (v.DriveType == dtNetwork) return false;
        const QFileInfo mountPoint(QFile::decodeName(QByteArray::fromStdString(v.MountPoint)));
        return mountPoint.exists() && !mountPoint.isDir();
    });
    // Blocking signals keeps clear and addItem from calling volumeSelected; it runs once,
    // explicitly, after the index is set.
    const QSignalBlocker quiet(m_ui->cbDrivesList);
    m_ui->cbDrivesList->clear();
    for (const TVolume& v : m_list)
        m_ui->cbDrivesList->addItem(
            volumeIcon(v.DriveType),
            QStringLiteral("%1 (%2)").arg(volumeTypeName(v.DriveType), toQ(v.MountPoint)));
    m_ui->cbDrivesList->setCurrentIndex(m_list.empty() ? -1 : 0);
    volumeSelected();
}

void AddVolumeDialog::volumeSelected()
{
    const QString none = QStringLiteral("none");
    m_ui->lbVolumeLabel->setText(none);
    m_ui->lbDiskSpace->setText(none);
    m_ui->lbFileSystem->setText(none);
    m_ready = false;
    const int row = m_ui->cbDrivesList->currentIndex();
    // With no volumes the index is -1, so the labels keep "none" and OK stays disabled.
    if (row >= 0 && std::size_t(row) < m_list.size()) {
        const TDRIVE_GEOMETRY drive = DriveGeometry(m_volumes, m_list[std::size_t(row)].MountPoint);
        if (drive.Valid) {
            m_ready = true;
            m_ui->lbVolumeLabel->setText(drive.VolumeLabel.empty() ? none : toQ(drive.VolumeLabel));
            // For example, 2147483648 total bytes shows as "2.00 Gb" before the free space.
            m_ui->lbDiskSpace->setText(QString::asprintf("%3.2f Gb / %3.2f Gb Free",
                                                         double(drive.TotalBytes) / kGigabyte,
                                                         double(drive.FreeBytes) / kGigabyte));
            m_ui->lbFileSystem->setText(toQ(drive.FileSystem));
        }
    }
    m_ui->bbOk->setEnabled(m_ready);
}

std::optional<TVolume> AddVolumeDialog::selectedVolume() const
{
    const int row = m_ui->cbDrivesList->currentIndex();
    // No volume is returned unless volumeSelected found its geometry valid.
    if (!m_ready || row < 0 || std::size_t(row) >= m_list.size()) return std::nullopt;
    return m_list[std::size_t(row)];
}

void AddVolumeDialog::changeParameters()
{
    ScanParamsDialog dialog(m_options, m_plugins, m_messages, this);
    if (m_translate) m_translate(&dialog);
    // The options change only on OK; the dialog opened is translated first.
    if (dialog.exec() == QDialog::Accepted) m_options = CopyScanOptions(dialog.options());
}

} // namespace dexorin::gui
