#pragma once
// "Scan in progress...": runs one scan job on its worker thread and shows how far it got.
//
// The window never waits on the walk: a timer polls the job's progress (counters, the folder
// being read, the bytes for the bar) and the end arrives in one queued call, after which the
// dialog closes with Accepted and the caller takes the scanned objects. Pause stops the walk and
// the clock; Cancel, Escape and the close box pause and ask "Abort operation?": Yes aborts, waits
// for the worker and closes with Rejected (the objects are freed, nothing reaches the catalog),
// No goes on where the walk stopped, or stays paused when the user had paused it. Background
// minimises the program while the scan goes on.

#include "core/scan/FSScanner.h"
#include "core/scan/pipeline/ScanJob.h"
#include "core/settings/MessageTable.h"
#include "platform/Volumes.h"

#include <QDialog>
#include <QTimer>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace Ui {
class frmScanProgress;
}

namespace dexorin::gui {

// What the window's scan job reads, with which options, on which volume table and plug-in
// folders.
struct ScanJob {
    std::vector<std::string> Paths;
    TScanOptions Options;
    IVolumeTable* Volumes = nullptr; // not owned; outlives the dialog
    TPluginFolders Plugins;
};

class ScanProgressDialog : public QDialog, private IScanObserver {
    Q_OBJECT
public:
    ScanProgressDialog(ScanJob job, const TMessageTable& messages, QWidget* parent = nullptr);
    ~ScanProgressDialog() override;

    // The scanner, set up with the job's paths, options and steps. The walk starts when the dialog
    // is first shown; until then its hooks may be wrapped.
    [[nodiscard]] TFSScanner& scanner() { return m_job->Scanner(); }
    // The scan itself: after the end, what could not be read and why.
    [[nodiscard]] const TScanJob& job() const { return *m_job; }
    // After Accepted: the scanned top-level objects, handed over once. Empty after Rejected.
    [[nodiscard]] TOwnedObjects takeItems();
    [[nodiscard]] const TSearchStat& statistics() const { return m_job->Statistics(); }

    [[nodiscard]] int elapsedSeconds() const { return m_seconds; }
    [[nodiscard]] bool clockRunning() const { return m_clock.isActive(); }
    [[nodiscard]] bool pausedByUser() const { return m_userPaused; }
    // The bytes the bar counts up to: the used space of the volumes scanned from their roots; 0
    // when no path is a volume root (the bar then only shows that the scan runs).
    [[nodiscard]] std::int64_t progressTotal() const { return m_total; }

    // "hh:mm:ss", the hours not limited to two digits.
    [[nodiscard]] static QString elapsedText(std::int64_t seconds);

public Q_SLOTS:
    // Cancel and Escape: asks before aborting.
    void reject() override;

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void ScanEnded() override; // on the worker
    void start();
    void poll();
    void tick();
    void togglePause();
    void sendToBackground();
    void scanEnded();
    void finish();
    void setPaused(bool paused);

    std::unique_ptr<Ui::frmScanProgress> m_ui;
    const TMessageTable& m_messages;
    IVolumeTable* m_volumes;
    std::unique_ptr<IVolumeTable> m_ownVolumes;
    std::unique_ptr<TScanJob> m_job;
    QTimer m_clock;
    QTimer m_poll;
    std::int64_t m_total = 0;
    int m_seconds = 0;
    bool m_started = false;
    bool m_userPaused = false;
    bool m_asking = false;
    bool m_endArrived = false;
    bool m_cancelled = false;
    bool m_finished = false;
};

} // namespace dexorin::gui
