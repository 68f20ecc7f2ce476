#include "gui/dialogs/ScanProgressDialog.h"

#include "core/util/Format.h"
#include "gui/Prompter.h"
#include "gui/QtText.h"
#include "platform/linux/SystemVolumes.h"
#include "ui_ScanProgressDialog.h"

#include <QApplication>
#include <QCloseEvent>
#include <QFontMetrics>
#include <chrono>
#include <cmath>

namespace dexorin::gui {

namespace {
// Often enough to look live, rarely enough to cost nothing next to the walk.
constexpr int kPollMilliseconds = 100;

QString thousands(std::int64_t value)
{
    return toQ(FormatThousands(value));
}

// The program's windows come back from the background.
void restoreMinimisedWindows()
{
    for (QWidget* window : QApplication::topLevelWidgets())
        if (window->isMinimized()) window->setWindowState(window->windowState() & ~Qt::WindowMinimized);
}
} // namespace

ScanProgressDialog::ScanProgressDialog(ScanJob job, const TMessageTable& messages, QWidget* parent)
    : QDialog(parent), m_ui(std::make_unique<Ui::frmScanProgress>()), m_messages(messages),
      m_volumes(job.Volumes)
{
    m_ui->setupUi(this);
    // The path label shortens its text to its width; it must never widen the window.
    m_ui->lbProgressPath->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    // The counters stand next to their captions; the room to the right stays empty.
    m_ui->layCounters->setColumnMinimumWidth(1, 90);
    m_ui->layCounters->setColumnStretch(2, 1);
    if (!m_volumes) {
        m_ownVolumes = MakeSystemVolumeTable();
        m_volumes = m_ownVolumes.get();
    }
    m_job = std::make_unique<TScanJob>(
        TScanRequest{std::move(job.Paths), job.Options, std::move(job.Plugins)}, *m_volumes);
    m_job->SetObserver(this);

    m_clock.setInterval(1000);
    m_poll.setInterval(kPollMilliseconds);
    connect(&m_clock, &QTimer::timeout, this, &ScanProgressDialog::tick);
    connect(&m_poll, &QTimer::timeout, this, &ScanProgressDialog::poll);
    connect(m_ui->btnPause, &QPushButton::clicked, this, &ScanProgressDialog::togglePause);
    connect(m_ui->btnCancel, &QPushButton::clicked, this, &ScanProgressDialog::reject);
    connect(m_ui->btnBackground, &QPushButton::clicked, this, &ScanProgressDialog::sendToBackground);
}

ScanProgressDialog::~ScanProgressDialog()
{
    // The job's destructor aborts and joins; nothing of the walk may outlive the window.
    m_clock.stop();
    m_poll.stop();
    m_job.reset();
}

// The only call from the worker: the end, queued to this window's thread. Posted events die with
// the window, so a late end never reaches a closed dialog.
void ScanProgressDialog::ScanEnded()
{
    QMetaObject::invokeMethod(this, &ScanProgressDialog::scanEnded, Qt::QueuedConnection);
}

QString ScanProgressDialog::elapsedText(std::int64_t seconds)
{
    return QStringLiteral("%1:%2:%3")
        .arg(seconds / 3600, 2, 10, QLatin1Char('0'))
        .arg(seconds / 60 % 60, 2, 10, QLatin1Char('0'))
        .arg(seconds % 60, 2, 10, QLatin1Char('0'));
}

void ScanProgressDialog::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    if (!m_started) start();
}

void ScanProgressDialog::start()
{
    m_started = true;
    m_seconds = 0;
    // The bar counts the bytes of files against the used space of the volumes scanned whole, so
    // it can reach its end; folders and files have no total known beforehand.
    m_total = 0;
    for (const std::string& path : m_job->Paths())
        if (IsDriveRoot(*m_volumes, path)) {
            const TDRIVE_GEOMETRY drive = DriveGeometry(*m_volumes, path);
            if (drive.Valid) m_total += std::max<std::int64_t>(0, drive.TotalBytes - drive.FreeBytes);
        }
    if (m_total > 0)
        m_ui->pbProgress->setRange(0, 100);
    else
        m_ui->pbProgress->setRange(0, 0);
    m_ui->pbProgress->setValue(0);
    for (QLabel* counter :
         {m_ui->lbFileCount, m_ui->lbFolderCount, m_ui->lbDescriptionCount, m_ui->lbArchiveCount})
        counter->setText(QStringLiteral("0"));
    m_ui->lbElapsedTime->setText(elapsedText(0));
    if (!m_job->Start()) return;
    m_clock.start();
    m_poll.start();
}

void ScanProgressDialog::poll()
{
    const TScanProgress p = m_job->Progress();
    if (!p.CurrentPath.empty()) {
        const QFontMetrics metrics(m_ui->lbProgressPath->font());
        const int width = std::max(0, m_ui->lbProgressPath->width() - 5);
        m_ui->lbProgressPath->setText(metrics.elidedText(toQ(p.CurrentPath), Qt::ElideMiddle, width));
    }
    m_ui->lbFileCount->setText(thousands(p.FileCount));
    m_ui->lbFolderCount->setText(thousands(p.FolderCount));
    m_ui->lbDescriptionCount->setText(thousands(p.DescriptionCount));
    m_ui->lbArchiveCount->setText(thousands(p.ArchiveCount));
    if (m_total > 0) {
        const double share = std::round(double(p.TotalSize) / double(m_total) * 100.0);
        m_ui->pbProgress->setValue(int(std::clamp(share, 0.0, 100.0)));
    }
}

void ScanProgressDialog::tick()
{
    ++m_seconds;
    m_ui->lbElapsedTime->setText(elapsedText(m_seconds));
}

void ScanProgressDialog::setPaused(bool paused)
{
    if (paused) {
        m_job->Pause();
        m_clock.stop();
    } else {
        m_job->Resume();
        m_clock.start();
    }
}

void ScanProgressDialog::togglePause()
{
    if (m_finished) return;
    m_userPaused = !m_userPaused;
    setPaused(m_userPaused);
    m_ui->btnPause->setText(toQ(m_messages.Message(m_userPaused ? "STR_RESUME" : "STR_PAUSE")));
}

void ScanProgressDialog::sendToBackground()
{
    for (QWidget* window : QApplication::topLevelWidgets())
        if (window->isVisible()) window->setWindowState(window->windowState() | Qt::WindowMinimized);
}

void ScanProgressDialog::reject()
{
    if (m_finished || m_asking) return;
    m_asking = true;
    setPaused(true);
    const bool abort = prompter().askConfirmation(this, toQ(m_messages.Message("STR_CONFIRMATION")),
                                                  toQ(m_messages.Message("STR_ABORT")));
    m_asking = false;
    if (abort) {
        m_cancelled = true;
        m_finished = true;
        m_clock.stop();
        m_poll.stop();
        m_job->Abort();
        // The walk stops before its next entry; events keep coming meanwhile, and the end call
        // that arrives is ignored.
        while (!m_job->WaitForEnd(std::chrono::milliseconds(50)))
            QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
        (void)m_job->TakeItems(); // freed here: nothing reaches the catalog
        // A scan sent to the background and then cancelled from its own window brings the
        // program back, as its end would.
        restoreMinimisedWindows();
        QDialog::done(Rejected);
        return;
    }
    // No: the walk goes on where it stopped, unless the user had paused it before.
    if (!m_userPaused) setPaused(false);
    if (m_endArrived) finish();
}

void ScanProgressDialog::closeEvent(QCloseEvent* event)
{
    event->ignore();
    if (!m_finished) reject();
}

void ScanProgressDialog::scanEnded()
{
    if (m_cancelled || m_finished) return;
    m_endArrived = true;
    // The end that comes while the abort question is open waits for its answer.
    if (m_asking) return;
    finish();
}

void ScanProgressDialog::finish()
{
    m_finished = true;
    m_clock.stop();
    m_poll.stop();
    poll();
    QApplication::beep();
    restoreMinimisedWindows();
    m_ui->lbProgressPath->setText(toQ(m_messages.Message("STR_BUILDING")));
    accept();
}

TOwnedObjects ScanProgressDialog::takeItems()
{
    if (m_cancelled || !m_finished) return {};
    // The end call comes just before the worker lets go of the scanner.
    while (!m_job->WaitForEnd(std::chrono::milliseconds(50))) {
    }
    return m_job->TakeItems();
}

} // namespace dexorin::gui
