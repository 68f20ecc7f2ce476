#pragma once
// One scan as the programs run it: what to scan with which options, the steps built for them
// (TScanPipeline) and the scanner that walks with those steps. The job makes the steps first and
// frees them last, so no hook of the scanner outlives what it calls; the command-line tool's scan
// and synchronisation and the desktop program's progress window all scan through a job.
//
// What the walk has to tell goes to one observer (IScanObserver), on the walking thread. A window
// that must stay on its own thread handles only the end there and polls Progress() on a timer.

#include "core/scan/FSScanner.h"
#include "core/scan/ScanTypes.h"
#include "core/scan/pipeline/HashQueue.h"
#include "core/scan/pipeline/ScanPipeline.h"
#include "platform/Volumes.h"

#include <chrono>
#include <memory>
#include <string>
#include <vector>

namespace dexorin {

// What one scan reads, and with what.
struct TScanRequest {
    std::vector<std::string> Paths; // scanned in order
    TScanOptions Options;
    TPluginFolders Plugins;
};

// What a scan job tells while it runs. Called on the walking thread, in order; the walk waits for
// each call to return. A handler must not destroy the job; it may Pause or Abort it.
class IScanObserver {
public:
    virtual ~IScanObserver() = default;
    // A folder is entered, before its entries are read: progress holds the figures so far, its
    // CurrentPath the folder.
    virtual void FolderEntered(const TScanProgress& /*progress*/) {}
    // The walk is over (done, aborted or failed), once per Run or Start.
    virtual void ScanEnded() {}
};

class TScanJob {
public:
    // volumes (the machine's table, or a test's) must outlive the job.
    TScanJob(TScanRequest request, IVolumeTable& volumes);
    // Aborts a running walk and waits for it.
    ~TScanJob();
    TScanJob(const TScanJob&) = delete;
    TScanJob& operator=(const TScanJob&) = delete;

    // Set before Run or Start; not owned, and must outlive the walk. nullptr: nobody is told.
    void SetObserver(IScanObserver* observer) { m_observer = observer; }

    // Walks on the calling thread and returns when done.
    void Run();
    // Walks on a worker thread; false (and nothing happens) while a walk is running.
    bool Start();
    // From any thread, handlers included.
    void Pause();
    void Resume();
    void Abort(); // stops before the next entry; releases a paused walk
    // True once the walk has ended and the observer heard of it, or when none was started.
    [[nodiscard]] bool WaitForEnd(std::chrono::milliseconds timeout);
    [[nodiscard]] bool Paused() const;
    // The figures so far (with the bytes hashed and the rate); safe from any thread.
    [[nodiscard]] TScanProgress Progress() const;

    // --- results, once the walk is over ---
    // The top-level objects, one per path that exists, in the order of the paths; handed over
    // once.
    [[nodiscard]] TOwnedObjects TakeItems();
    [[nodiscard]] const TSearchStat& Statistics() const;
    // What was recorded without being read, and why.
    [[nodiscard]] const std::vector<TUnreadablePath>& Unreadable() const;
    // Why the walk stopped before its end, or "".
    [[nodiscard]] const std::string& Failure() const;

    [[nodiscard]] const std::vector<std::string>& Paths() const;
    // The scanner itself, set up with the steps: its hooks may be wrapped before the walk starts
    // (tests hold a walk at a step this way).
    [[nodiscard]] TFSScanner& Scanner() { return *m_scanner; }
    // With content hashes on, called on the hashing thread after the first block of each file
    // (tests change a file there). Set before the walk.
    std::function<void(const std::string& path)> AfterFirstHashBlock;

private:
    void StartHashing();
    void AddFigures(TScanProgress& progress) const;

    // The steps first: the scanner's hooks refer to them until its walk has ended.
    std::unique_ptr<TScanPipeline> m_pipeline;
    std::unique_ptr<TFSScanner> m_scanner;
    IScanObserver* m_observer = nullptr;
    // With content hashes on: the files of the current walk, hashed beside it.
    std::unique_ptr<THashQueue> m_hashes;
};

} // namespace dexorin
