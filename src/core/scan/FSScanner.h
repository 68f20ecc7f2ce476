#pragma once
// The file-system scanner: turns paths (volume roots, folders, single files) into trees of
// catalog objects, running the description, extraction and archive steps on the way.
//
// Threads. Start() walks on a worker thread (TWorker, below normal priority); Run() walks on
// the calling thread. Either way every event is raised on the walking thread, in order, and the
// walk waits for each handler to return. A window that must stay on its own thread does not
// handle events at all: it polls Progress() on a timer (atomic counters and the current folder,
// safe from any thread) and takes the results with TakeItems() once WaitForEnd() or OnEndScan says
// the walk is over.
// Pause(), Resume() and Abort() may be called from any thread, handlers included. Handlers must
// not destroy the scanner; the destructor aborts a running walk and waits for it.
//
// The walk on Linux. Directories are read relative to their descriptors, so paths longer than
// PATH_MAX are walked; names are recorded byte for byte. The walk is a loop over a stack of open
// folders, not a recursion, so no depth overflows the thread's stack; it keeps a bounded number
// of folder descriptors open (a share of the process's limit) and closes the shallowest ones
// when it goes deeper, reopening each through ".." of its child (checked by device and inode,
// else by its path) when it comes back, so no depth runs out of descriptors either.
// Symbolic links are recorded and never followed: a link is a file with its own size (the
// length of the text it holds, as du counts it) and its own date; with DescActive and Links its
// text becomes its Comment, as an internet shortcut's target does. Mount points (those the volume
// table lists, and folders on another device, except btrfs subvolumes nested in the walked one)
// are recorded as empty folders and not entered. An entry that vanishes before it is examined is
// skipped; a description or shortcut file that cannot be read leaves its object without that
// text.
//
// What could not be read is recorded and reported, never dropped: a folder that cannot be opened
// is recorded empty, a folder whose listing fails part way keeps what was listed, a file whose
// contents a step needed but could not read keeps its size and date. Each such object is marked
// (TFileObject::ReadProblem), counted in Statistics.UnreadableCount and listed in Unreadable.
// None of these ends the scan; running out of memory does, and is reported in Failure.

#include "core/catalog/FileObject.h"
#include "core/scan/ScanHooks.h"
#include "core/scan/ScanTypes.h"
#include "core/util/Worker.h"
#include "platform/Volumes.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <sys/stat.h>
#include <vector>

namespace dexorin {

// The figures a progress window polls while a scan runs.
struct TScanProgress {
    std::int64_t TotalSize = 0;
    std::int32_t FileCount = 0;
    std::int32_t FolderCount = 0;
    std::int32_t DiskCount = 0;
    std::int32_t DescriptionCount = 0; // audio + video + links + executables
    std::int32_t ArchiveCount = 0;
    std::int64_t HashedBytes = 0; // content read for hashes so far
    double HashRate = 0;          // bytes hashed per second since the scan started
    bool Active = false;          // a walk is under way
    std::string CurrentPath;      // the folder being read
};

class TDescriptionList;

class TFSScanner {
public:
    // Path: the folder being read (OnProgress) or the folder holding the file (OnFindFile).
    using TFindFileEvent = std::function<void(const std::string& path, PFileObject object)>;
    using TProgressEvent = std::function<void(const std::string& path, const TSearchStat& statistics)>;
    using TEndScanEvent = std::function<void()>;
    using TEndScanItemEvent = std::function<void(PFileObject item)>;

    // Volumes come from volumes, which must outlive the scanner: the programs pass the machine's
    // table (platform/linux/SystemVolumes.h), tests and benchmarks fake ones.
    explicit TFSScanner(IVolumeTable& volumes);
    ~TFSScanner();
    TFSScanner(const TFSScanner&) = delete;
    TFSScanner& operator=(const TFSScanner&) = delete;

    // --- inputs, set before Start() or Run() ---
    std::vector<std::string> Paths; // scanned in order
    // A file is accepted when its name matches one mask by wildcard, or contains one ignoring case.
    std::vector<std::string> Masks{"*"};
    TScanOptions Options;
    std::string WDXPath; // the content plug-in folder, for the extraction hook's use
    // Called per accepted file after the link step while DescActive is set (files given directly
    // too); may call WaitWhilePaused() between its own steps. Empty: skipped.
    TExtractionHook ExtractionHook;
    // Called per accepted file while BrowseInside is set. Empty: skipped.
    TArchiveHook ArchiveHook;

    // --- events, raised on the walking thread ---
    TFindFileEvent OnFindFile; // per accepted file in a folder, after extraction, before archives
    TProgressEvent OnProgress; // per folder entered, before its entries are read
    TEndScanEvent OnEndScan;   // exactly once per Start()/Run(), however the walk ended
    // Per path finished, unless aborted; also for a path not found, whose object (of Kind okNone)
    // the scanner frees after the handler returns.
    TEndScanItemEvent OnEndScanItem;

    // --- results: read them in handlers or after the end ---
    // The top-level objects, one per path that exists, in the order of Paths, owned by the
    // scanner until taken. Only the walking thread adds to the list: read it in handlers or after
    // the end. Start() and Run() free what was not taken.
    [[nodiscard]] const TObjectList& Items() const { return m_items; }
    // Hands the top-level objects over, once: the list is empty afterwards. Call after the end.
    [[nodiscard]] TOwnedObjects TakeItems();
    TSearchStat Statistics;
    PFileObject Current = nullptr; // the top-level object being scanned
    // The folders and files recorded without being read, in the order met (one per object
    // marked with a ReadProblem; Statistics.UnreadableCount is their number).
    std::vector<TUnreadablePath> Unreadable;
    // Why the walk ended before its end, when it did: "out of memory", or the text of an error a
    // handler or step let escape. Empty after a walk that ended normally or was aborted.
    std::string Failure;

    // Starts the walk on a worker thread. False (and nothing happens) while a walk is running.
    bool Start();
    // Walks on the calling thread and returns when done (or aborted from another thread).
    void Run();
    void Pause();
    void Resume();
    // Stops the walk before its next entry; releases a paused walk. Statistics.Running is
    // cleared by the walk at that point.
    void Abort();
    // True once the walk has ended and OnEndScan has returned, or when no walk was started;
    // false when timeout passed first.
    [[nodiscard]] bool WaitForEnd(std::chrono::milliseconds timeout);

    [[nodiscard]] bool Aborted() const { return m_worker.StopRequested(); }
    [[nodiscard]] bool Paused() const { return m_paused.load(); }
    [[nodiscard]] TScanProgress Progress() const;
    // A check point: blocks while paused (until Resume or Abort). For extraction steps.
    void WaitWhilePaused();

    // The top-level object for path, built as the walk would start it (see ObjectFromPath below).
    [[nodiscard]] PFileObject ObjectFromPath(const std::string& path);

private:
    struct TWalk;
    struct TFrame;
    // A folder's entry names, each followed by a '\0', and the error that stopped the listing (0:
    // none; Names keeps what was read before it).
    struct TListing {
        std::string Names;
        int Error = 0;
    };
    [[nodiscard]] static TListing ListFolder(int fd);
    void Prepare();
    void Execute();
    void ScanPath(const std::string& path);
    void ScanTopFile(const std::string& path, TFileObject& file);
    void WalkTop(const std::string& path, PFileObject top);
    bool EnterFolder(int fd, PFileObject folder, std::size_t nameStart, TListing listing, TWalk& walk);
    void LeaveFolder(TWalk& walk);
    void AddEntry(const char* name, TWalk& walk);
    void AddFolder(const char* name, const struct stat& st, std::uint16_t attributes, TWalk& walk);
    void AddFile(const char* name, const struct stat& st, std::uint16_t attributes, bool link, TWalk& walk);
    void NoteUnreadable(TFileObject& object, const std::string& path, std::string reason,
                        TReadProblem problem);
    void AddArchiveCounters(const TArchiveCounters& counters);
    // The link step reads name in the folder dirFd (AT_FDCWD: name is a path); the hook gets fullPath.
    void RunExtraction(const std::string& fullPath, int dirFd, const char* name, TFileObject& file);
    TArchiveCounters RunArchiveStep(const TFileAt& at, TFileObject& file);
    [[nodiscard]] bool CheckPoint(); // waits while paused; true when the walk must stop
    void Publish();
    void SetCurrentPath(const std::string& path);
    void MarkEnded();

    TObjectList m_items;
    IVolumeTable& m_volumes;
    TWorker m_worker; // the walk's thread and its stop request (Abort)
    bool m_acceptAll = true;

    std::atomic<bool> m_paused{false};
    std::atomic<bool> m_active{false};
    std::mutex m_pauseMutex;
    std::condition_variable_any m_pauseSignal; // also ends its wait on Abort
    std::mutex m_endMutex;
    std::condition_variable m_endSignal;
    bool m_ended = true;

    std::atomic<std::int64_t> m_pTotalSize{0};
    std::atomic<std::int32_t> m_pFiles{0}, m_pFolders{0}, m_pDisks{0}, m_pDescriptions{0}, m_pArchives{0};
    mutable std::mutex m_pathMutex;
    std::string m_currentPath;
};

// The top-level object for path, one per entry of Paths:
//  - the mount point of a volume (trailing '/' ignored) is an okDisk: Name = the mount point,
//    Path = the mount point ending in '/', DisplayName = "<label> (<mount point>)" (a blank
//    first when there is no label), Size = capacity, Date = now, with an empty Children list;
//  - an existing folder is an okFolder named by its last component (Path = path as passed);
//  - anything else that exists is an okFile with size, date and attributes as the walk reads them;
//  - a path that cannot be found gives an object of Kind okNone.
// Every object gets the drive fields (label, serial, file system, drive type, capacity, free
// space) of the volume holding path, when the table has one. The caller owns the object.
[[nodiscard]] PFileObject ObjectFromPath(IVolumeTable& volumes, const std::string& path);

} // namespace dexorin
