#pragma once
// The search: which files below a starting object fit the name masks and the conditions.
//
// TSearchEngine is the synchronous walk (the command-line tool calls it directly); TSearchThread
// runs it on a worker thread for the desktop program.
//
// Consistency while the GUI runs: a search reads the objects (Children, Name, Kind, Size, Date,
// Comment, Info) and nothing else. Everything else it needs is copied when it starts: the
// parameters, the conditions (the panel may change at once), the starting object, its tree path
// and the node count of the tree. The objects themselves are protected by TCatalogGate, which the
// catalog's owner keeps beside the catalog and which every change to the object tree (editing,
// adding, synchronising, New and Open) must hold for edit first. TSearchThread::Start joins the
// gate on the caller's thread, so from the moment Start returns every edit is refused
// (TryLockForEdit) until the search has ended; the GUI either refuses the edit or stops the
// search (TSearchThread::StopAndWait) before editing. The worker never waits for the GUI:
// progress is published, not handed over, so a GUI that waits for the gate cannot deadlock with
// the worker.

#include "core/catalog/FileObject.h"
#include "core/catalog/TreeNode.h"
#include "core/search/SearchCondition.h"
#include "core/search/SearchResults.h"
#include "core/util/Status.h"
#include "core/util/Worker.h"

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <stop_token>
#include <string>
#include <utility>
#include <vector>

namespace dexorin {

// A set of object kinds, one bit per TObjectKind; a value past the last kind has no bit.
using TKindSet = std::uint32_t;
[[nodiscard]] constexpr TKindSet KindBit(TObjectKind kind)
{
    return kind <= okFile ? TKindSet{1} << static_cast<unsigned>(kind) : 0;
}
// What a search finds unless told otherwise: the files on the media, archives among them
// (an archive is a file on its medium as well as a container of its entries).
inline constexpr TKindSet kFindFiles = KindBit(okFile) | KindBit(okArchive);

// The check boxes and the name masks of the Search page.
struct TSearchParams {
    std::vector<std::string> Masks; // SplitList of the "Filename:" field; {"*"} when it is empty
    bool CombineWithOr = false;     // "Combine Conditions With OR (Any Match)"
    bool Recurse = false;           // "Search in subfolders"
    TKindSet Kinds = kFindFiles;    // the kinds of object that can be found
};

// The masks of a "Filename:" text: SplitList of it, or the single mask "*" when the text is
// empty. (Blanks are kept: "a; b" gives "a" and " b".)
[[nodiscard]] std::vector<std::string> MasksOfFilenameField(std::string_view text);

// Where a search starts: the object, its tree path and the size of the whole tree, which scales
// the progress percentage.
struct TSearchStart {
    PFileObject Object = nullptr;
    std::string Path;
    std::size_t TreeNodeCount = 0;
};
// The node lookInPath names (FindNodeByPath with "\"), or the root node when it names none.
// Object is nullptr when the tree is empty.
[[nodiscard]] TSearchStart SearchStartOf(const TTree& tree, std::string_view lookInPath);

enum class TSearchEnd { Complete, Stopped, Failed };

struct TSearchOutcome {
    TSearchResults Results; // files found, in walk order
    TSearchEnd End = TSearchEnd::Complete;
    std::string FailureReason;      // Failed: why (an invalid mask or date, quoted)
    std::uint64_t VisitedCount = 0; // containers entered below the start
};

// Progress, published once per container entered.
struct TSearchProgress {
    int Percent = 0;                // VisitedCount / TreeNodeCount, rounded, 0..100
    std::uint64_t VisitedCount = 0; // containers entered below the start so far
    std::string_view CurrentPath;   // tree path of the container entered; valid during the call only
};
// The same, kept for a poll from another thread.
struct TSearchStatus {
    int Percent = 0;
    std::uint64_t VisitedCount = 0;
    std::string CurrentPath;
};

// The gate of one catalog (see the file comment): any number of searches, or one edit. A counting
// gate rather than a std::shared_mutex, because a search joins it on the thread that starts it and
// leaves it on its worker, and a shared_mutex must be released by the thread that took it.
// Not copyable; it must outlive every hold and lock taken from it.
class TCatalogGate {
public:
    // A search's place in the gate. While it exists no edit is granted. Movable; released by
    // Release() or the destructor, on any thread.
    class TSearchHold {
    public:
        TSearchHold() = default;
        TSearchHold(TSearchHold&& other) noexcept : m_gate(std::exchange(other.m_gate, nullptr)) {}
        TSearchHold& operator=(TSearchHold&& other) noexcept;
        ~TSearchHold() { Release(); }
        // Blocks while an edit that was granted before the search joined is still in progress.
        void WaitForEdit() const;
        void Release();
        [[nodiscard]] explicit operator bool() const { return m_gate != nullptr; }

    private:
        friend class TCatalogGate;
        explicit TSearchHold(TCatalogGate* gate) : m_gate(gate) {}
        TCatalogGate* m_gate = nullptr;
    };

    // The right to change the catalog. Movable; unlock() or the destructor gives it back.
    class TEditLock {
    public:
        TEditLock() = default;
        TEditLock(TEditLock&& other) noexcept : m_gate(std::exchange(other.m_gate, nullptr)) {}
        TEditLock& operator=(TEditLock&& other) noexcept;
        ~TEditLock() { unlock(); }
        [[nodiscard]] bool owns_lock() const { return m_gate != nullptr; }
        [[nodiscard]] explicit operator bool() const { return owns_lock(); }
        void unlock();

    private:
        friend class TCatalogGate;
        explicit TEditLock(TCatalogGate* gate) : m_gate(gate) {}
        TCatalogGate* m_gate = nullptr;
    };

    TCatalogGate() = default;
    TCatalogGate(const TCatalogGate&) = delete;
    TCatalogGate& operator=(const TCatalogGate&) = delete;

    // Joins a search at once, never blocking: even while an edit is in progress (the search then
    // waits for it with TSearchHold::WaitForEdit), so that no later edit is granted.
    [[nodiscard]] TSearchHold JoinSearch();
    // The edit lock when no search holds the gate and no other edit runs; an empty lock otherwise.
    [[nodiscard]] TEditLock TryLockForEdit();
    // Waits until no search holds the gate and no other edit runs. Searches keep joining while it
    // waits; stop them first (TSearchThread::StopAndWait).
    [[nodiscard]] TEditLock LockForEdit();
    // True while an edit holds the gate.
    [[nodiscard]] bool EditInProgress() const;

private:
    void Leave();
    void EndEdit();

    mutable std::mutex m_mutex;
    std::condition_variable m_changed;
    std::size_t m_searches = 0;
    bool m_editing = false;
};

// The synchronous search. Stop, when given, is polled before every child object.
class TSearchEngine {
public:
    TSearchEngine(TSearchParams params, TConditionList conditions, std::string shortDateFormat);

    // Called on the searching thread each time a container is entered (the start included).
    std::function<void(const TSearchProgress&)> OnProgress;

    // Walks start.Object: its children, and with Recurse the children of every container below
    // (archive entries included), in Children order. An object of a kind in Kinds is found when a
    // mask fits its Name and the conditions hold; a container is tested before it is entered. A mask that is
    // not a valid pattern, or a date condition that is not a valid date, ends the walk at the first file
    // where it is evaluated: End = Failed with the reason, and the files found until then are kept. Deep
    // trees do not grow the call stack.
    [[nodiscard]] TSearchOutcome Run(const TSearchStart& start, std::stop_token stop = {});

private:
    struct TFrame;
    struct TWalk;
    bool Visit(PFileObject object, TWalk& walk);
    static std::uint32_t EnsurePathPart(TWalk& walk);
    void Publish(const TSearchStart& start, std::uint64_t visited, std::string_view path) const;

    TSearchParams m_params;
    TMaskSet m_masks;
    TConditionSet m_conditions;
};

// The search worker. Construct, set OnFinished, then Start. The destructor stops and joins.
class TSearchThread {
public:
    // Searches from lookInPath of tree (as SearchStartOf finds it). The start is found under the
    // gate: by Start on the caller's thread, or, when an edit holds the gate then, by the worker
    // once that edit ended. tree must outlive the search; gate may be nullptr when nothing else can
    // change the catalog (tests, the command line).
    TSearchThread(const TTree& tree, std::string lookInPath, TSearchParams params, TConditionList conditions,
                  std::string shortDateFormat, TCatalogGate* gate);
    // Searches from start, which the caller captured while no edit could run; it must stay valid
    // until the search ends, which the gate ensures once Start has returned.
    TSearchThread(TSearchStart start, TSearchParams params, TConditionList conditions,
                  std::string shortDateFormat, TCatalogGate* gate);
    ~TSearchThread();
    TSearchThread(const TSearchThread&) = delete;
    TSearchThread& operator=(const TSearchThread&) = delete;

    // The end notification: called once on the worker thread after the walk ended for any reason
    // and after the gate was released; a GUI forwards it to its own thread (a queued call).
    std::function<void(TSearchOutcome&&)> OnFinished;

    // Joins the gate on the calling thread, then starts the worker. Nothing happens on a second call.
    void Start();
    // Asks the walk to stop; it finishes the object in hand and unwinds. Returns at once.
    void Stop() { m_worker.RequestStop(); }
    // Stop, then wait for the end (OnFinished has run when this returns).
    void StopAndWait();
    // Waits for the end without stopping.
    void Wait();
    // True from Start until the walk ended; false again before the gate is released.
    [[nodiscard]] bool Running() const { return m_running.load(std::memory_order_acquire); }

    // The latest progress; safe to call from any thread at any time. The path is copied for the
    // next call only when asked for, so the worker copies at most one path per poll.
    [[nodiscard]] TSearchStatus Progress() const;
    [[nodiscard]] std::uint64_t VisitedCount() const { return m_visited.load(std::memory_order_relaxed); }

private:
    void Run(std::stop_token stop);
    void WireProgress();
    void FindStart();

    const TTree* m_tree = nullptr; // set when the start is still to be found
    std::string m_lookInPath;
    TSearchStart m_start;
    TSearchEngine m_engine;
    TCatalogGate* m_gate;
    TCatalogGate::TSearchHold m_hold;
    std::atomic<bool> m_running{false};
    std::atomic<std::uint64_t> m_visited{0};
    std::atomic<int> m_percent{0};
    mutable std::atomic<bool> m_pathWanted{true};
    mutable std::mutex m_pathMutex;
    std::string m_path;
    TWorker m_worker; // last: joined before the members the walk uses go
};

} // namespace dexorin
