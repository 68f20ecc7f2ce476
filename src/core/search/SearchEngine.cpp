/*
 * Finds the objects below a start object that fit the name masks and conditions, and runs that
 * search either directly or on a worker thread. TSearchEngine::Run walks depth first with its own
 * stack of frames over one shared path buffer; Visit tests each child, and EnsurePathPart records
 * the container paths of found files as parent-linked parts. TCatalogGate keeps a count of
 * searches and one edit flag under a single mutex, and wakes every waiter through one condition
 * variable. TSearchThread joins the gate before its worker starts, finds the start under it, runs
 * the engine and keeps the latest progress in atomics for polling.
 */
#include "core/search/SearchEngine.h"

#include "core/util/Format.h"

#include <cmath>

namespace dexorin {

std::vector<std::string> MasksOfFilenameField(std::string_view text)
{
    // An empty field searches everything: the single mask "*".
    if (text.empty()) return {"*"};
    return SplitList(text);
}

TSearchStart SearchStartOf(const TTree& tree, std::string_view lookInPath)
{
    TSearchStart start;
    const TTreeNode* node = FindNodeByPath(lookInPath, '\\', tree);
    // A path that names no node falls back to the first node of the tree.
    if (!node) node = tree.First();
    // Empty tree: Object stays nullptr, and Run then gives a Complete outcome with no results.
    if (!node) return start;
    start.Object = node->Data;
    start.Path = TreePath(node);
    start.TreeNodeCount = tree.NodeCount();
    return start;
}

// One container being walked: where in its Children the walk is, how long its path is in the
// walk's path buffer, and its path part once a file was found in it or below it.
struct TSearchEngine::TFrame {
    PFileObject Object = nullptr;
    std::size_t Next = 0;
    std::size_t PathStart = 0; // where the text this container added begins
    // End of this container's path in the walk's buffer; a child's path is cut back to it before
    // the child's caption is added.
    std::size_t PathLength = 0;
    // Index into the outcome's PathParts, made only once a file is found in this container or
    // below it.
    std::uint32_t Part = kNoPathPart;
};

// The walk's state. One path buffer serves every level (a child's path extends its parent's),
// so entering a container costs its caption, not its whole path.
struct TSearchEngine::TWalk {
    std::vector<TFrame> Stack;
    std::string Path;
    TSearchOutcome Out;
};

TSearchEngine::TSearchEngine(TSearchParams params, TConditionList conditions, std::string shortDateFormat)
    : m_params(std::move(params)), m_masks(m_params.Masks),
      m_conditions(std::move(conditions), m_params.CombineWithOr, std::move(shortDateFormat))
{}

void TSearchEngine::Publish(const TSearchStart& start, std::uint64_t visited, std::string_view path) const
{
    if (!OnProgress) return;
    TSearchProgress p;
    // With no node count Percent stays 0; else 50 of 200 nodes gives 25, capped at 100 when more
    // containers are entered than the tree counted.
    if (start.TreeNodeCount > 0) {
        const double ratio = static_cast<double>(visited) / static_cast<double>(start.TreeNodeCount);
        p.Percent = static_cast<int>(std::lround(std::min(ratio, 1.0) * 100.0));
    }
    p.VisitedCount = visited;
    p.CurrentPath = path;
    OnProgress(p);
}

std::uint32_t TSearchEngine::EnsurePathPart(TWalk& walk)
{
    std::vector<TFrame>& stack = walk.Stack;
    // Searches down from the top frame for the nearest frame that already has a part. Parts always
    // cover a run of frames from the bottom, because they are made from some frame up to the top.
    std::size_t first = stack.size() - 1;
    while (stack[first].Part == kNoPathPart && first > 0)
        --first;
    // When even the bottom frame has no part, first stays 0 and the start's part is made too.
    if (stack[first].Part != kNoPathPart) ++first;
    std::vector<TPathPart>& parts = walk.Out.Results.PathParts;
    for (std::size_t f = first; f < stack.size(); ++f) {
        TFrame& frame = stack[f];
        const std::uint32_t parent = f == 0 ? kNoPathPart : stack[f - 1].Part;
        // Each part holds only what its frame added: the whole start path for the bottom frame,
        // else a separator and caption, e.g. "\Docs" after "Disk", which PartPath joins back into
        // "Disk\Docs".
        parts.push_back({parent, walk.Path.substr(frame.PathStart, frame.PathLength - frame.PathStart)});
        frame.Part = static_cast<std::uint32_t>(parts.size() - 1);
    }
    // The top frame is the container of the child being visited, since Visit runs before a child
    // is pushed.
    return stack.back().Part;
}

bool TSearchEngine::Visit(PFileObject file, TWalk& walk)
{
    // An object of an unwanted kind is not found, but Run still enters it when it is a container
    // and Recurse is set.
    if ((m_params.Kinds & KindBit(file->Kind)) == 0) return true;
    // Groups and disks have no name on a medium that a user would look for: their caption is it.
    const bool byCaption = file->Kind == okGroup || file->Kind == okDisk;
    std::string bad;
    if (!m_masks.Matches(byCaption ? ObjectCaption(*file) : file->Name(), &bad)) {
        // No mask fit and none was invalid: the object is not found and the walk goes on.
        if (bad.empty()) return true;
        walk.Out.End = TSearchEnd::Failed;
        walk.Out.FailureReason = "Invalid file mask: \"" + bad + "\"";
        return false;
    }
    const std::optional<bool> holds = m_conditions.Holds(*file, &bad);
    if (!holds) {
        walk.Out.End = TSearchEnd::Failed;
        walk.Out.FailureReason = "Invalid date: \"" + bad + "\"";
        return false;
    }
    // Parts are made only for found objects, so containers with no results add nothing to
    // PathParts.
    if (*holds) walk.Out.Results.Items.push_back({file, EnsurePathPart(walk)});
    return true;
}

TSearchOutcome TSearchEngine::Run(const TSearchStart& start, std::stop_token stop)
{
    TWalk walk;
    walk.Out.Results.Items.reserve(4096);
    const auto stopped = [&stop] { return stop.stop_requested(); };
    if (!start.Object) return std::move(walk.Out);
    if (stopped()) {
        walk.Out.End = TSearchEnd::Stopped;
        return std::move(walk.Out);
    }
    // An explicit stack instead of recursion: a hostile catalog may nest a million levels.
    walk.Path = start.Path;
    // The start frame spans the whole start path, so its part is that path given whole.
    walk.Stack.push_back({start.Object, 0, 0, walk.Path.size(), kNoPathPart});
    Publish(start, 0, walk.Path);
    while (!walk.Stack.empty()) {
        TFrame& frame = walk.Stack.back();
        const TObjectList* children = frame.Object->Children.get();
        // A frame is popped when its children are done or its object has none; a child container
        // without Children is pushed and popped straight away.
        if (!children || frame.Next >= children->size()) {
            walk.Stack.pop_back();
            continue;
        }
        if (stopped()) {
            walk.Out.End = TSearchEnd::Stopped;
            break;
        }
        // Next advances before the child is visited, so the frame resumes after that child once
        // the child's own frame is popped.
        const PFileObject child = (*children)[frame.Next++];
        if (!Visit(child, walk)) break;
        if (child->Kind != okFile && m_params.Recurse) {
            // Cuts the buffer back to this container's path, dropping the caption a previous
            // sibling appended; popping a frame does not restore the buffer.
            walk.Path.resize(frame.PathLength);
            const std::size_t from = walk.Path.size();
            // The separator belongs to the child's text, since from is taken before it; none is
            // added to an empty path or one ending in "\", so "C:\" gives "C:\Docs".
            if (!walk.Path.empty() && walk.Path.back() != '\\') walk.Path += '\\';
            walk.Path += ObjectCaption(*child);
            ++walk.Out.VisitedCount;
            walk.Stack.push_back({child, 0, from, walk.Path.size(), kNoPathPart});
            Publish(start, walk.Out.VisitedCount, walk.Path);
        }
    }
    return std::move(walk.Out);
}

// --- the gate ---

TCatalogGate::TSearchHold& TCatalogGate::TSearchHold::operator=(TSearchHold&& other) noexcept
{
    // Releasing the current place first keeps the search count right.
    if (this != &other) {
        Release();
        m_gate = std::exchange(other.m_gate, nullptr);
    }
    return *this;
}

void TCatalogGate::TSearchHold::WaitForEdit() const
{
    if (!m_gate) return;
    std::unique_lock lock(m_gate->m_mutex);
    m_gate->m_changed.wait(lock, [this] { return !m_gate->m_editing; });
}

void TCatalogGate::TSearchHold::Release()
{
    // Clearing m_gate first makes a second Release, or the destructor, do nothing.
    if (m_gate) std::exchange(m_gate, nullptr)->Leave();
}

TCatalogGate::TEditLock& TCatalogGate::TEditLock::operator=(TEditLock&& other) noexcept
{
    if (this != &other) {
        unlock();
        m_gate = std::exchange(other.m_gate, nullptr);
    }
    return *this;
}

void TCatalogGate::TEditLock::unlock()
{
    if (m_gate) std::exchange(m_gate, nullptr)->EndEdit();
}

TCatalogGate::TSearchHold TCatalogGate::JoinSearch()
{
    const std::lock_guard lock(m_mutex);
    // Counted without looking at m_editing, so once joined every later edit waits or is refused.
    ++m_searches;
    return TSearchHold(this);
}

TCatalogGate::TEditLock TCatalogGate::TryLockForEdit()
{
    const std::lock_guard lock(m_mutex);
    if (m_searches > 0 || m_editing) return {};
    m_editing = true;
    return TEditLock(this);
}

TCatalogGate::TEditLock TCatalogGate::LockForEdit()
{
    std::unique_lock lock(m_mutex);
    // Woken by Leave and EndEdit.
    m_changed.wait(lock, [this] { return m_searches == 0 && !m_editing; });
    m_editing = true;
    return TEditLock(this);
}

bool TCatalogGate::EditInProgress() const
{
    const std::lock_guard lock(m_mutex);
    return m_editing;
}

void TCatalogGate::Leave()
{
    {
        const std::lock_guard lock(m_mutex);
        --m_searches;
    }
    // Notified after the mutex is released; notify_all because edits waiting in LockForEdit and
    // searches in WaitForEdit share m_changed.
    m_changed.notify_all();
}

void TCatalogGate::EndEdit()
{
    {
        const std::lock_guard lock(m_mutex);
        m_editing = false;
    }
    m_changed.notify_all();
}

// --- the worker ---

TSearchThread::TSearchThread(const TTree& tree, std::string lookInPath, TSearchParams params,
                             TConditionList conditions, std::string shortDateFormat, TCatalogGate* gate)
    : m_tree(&tree), m_lookInPath(std::move(lookInPath)),
      m_engine(std::move(params), std::move(conditions), std::move(shortDateFormat)), m_gate(gate)
{
    WireProgress();
}

TSearchThread::TSearchThread(TSearchStart start, TSearchParams params, TConditionList conditions,
                             std::string shortDateFormat, TCatalogGate* gate)
    : m_start(std::move(start)),
      m_engine(std::move(params), std::move(conditions), std::move(shortDateFormat)), m_gate(gate)
{
    WireProgress();
}

void TSearchThread::WireProgress()
{
    m_engine.OnProgress = [this](const TSearchProgress& p) {
        m_percent.store(p.Percent, std::memory_order_relaxed);
        m_visited.store(p.VisitedCount, std::memory_order_relaxed);
        // The exchange clears the request, so the path is copied on at most one publish per poll;
        // the first publish copies it because m_pathWanted starts true.
        if (m_pathWanted.exchange(false, std::memory_order_relaxed)) {
            const std::lock_guard lock(m_pathMutex);
            m_path.assign(p.CurrentPath);
        }
    };
}

TSearchThread::~TSearchThread()
{
    StopAndWait();
}

void TSearchThread::FindStart()
{
    // Nothing to do when the start was given or already found; clearing m_tree keeps the call in
    // Run from looking again.
    if (!m_tree) return;
    m_start = SearchStartOf(*m_tree, m_lookInPath);
    m_tree = nullptr;
}

void TSearchThread::Start()
{
    if (m_worker.Started()) return;
    // Joined before EditInProgress is asked, so no edit can begin between that check and the
    // search.
    if (m_gate) m_hold = m_gate->JoinSearch();
    // No edit can begin now; one already in progress may still change the tree, so the start is
    // then found by the worker once it has ended.
    if (!m_gate || !m_gate->EditInProgress()) FindStart();
    m_running.store(true, std::memory_order_release);
    m_worker.Start([this](std::stop_token stop) { Run(std::move(stop)); });
}

void TSearchThread::Run(std::stop_token stop)
{
    // Returns at once unless an edit held the gate when Start ran; FindStart then reads the tree
    // as that edit left it.
    m_hold.WaitForEdit();
    FindStart();
    TSearchOutcome outcome = m_engine.Run(m_start, std::move(stop));
    m_running.store(false, std::memory_order_release);
    m_hold.Release();
    // OnFinished runs after the release, so the gate no longer counts this search when it is
    // called.
    if (OnFinished) OnFinished(std::move(outcome));
}

void TSearchThread::Wait()
{
    // OnFinished runs on the worker itself, where this returns at once instead of waiting for ever.
    m_worker.Join();
}

void TSearchThread::StopAndWait()
{
    Stop();
    Wait();
}

TSearchStatus TSearchThread::Progress() const
{
    TSearchStatus status;
    status.Percent = m_percent.load(std::memory_order_relaxed);
    status.VisitedCount = m_visited.load(std::memory_order_relaxed);
    {
        const std::lock_guard lock(m_pathMutex);
        status.CurrentPath = m_path;
    }
    // Asks the next publish for a fresh path, so each poll returns the path copied since the
    // previous poll.
    m_pathWanted.store(true, std::memory_order_relaxed);
    return status;
}

} // namespace dexorin
