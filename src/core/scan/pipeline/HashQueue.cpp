/*
 * One worker thread hashes the files given to Add, in the order they came, with HashFile and the
 * queue's hash kind, and keeps each result to itself until Finish applies them to the file
 * objects. The callers and the worker share the pending list and the paused and closed flags under
 * one mutex, with one condition variable to wake the waits. Abort, and the destructor through it,
 * requests a stop, which ends every wait. Pause holds the worker between files and, through
 * CheckPoint, inside a file. Finish closes the queue and lets the worker drain what is pending.
 */
#include "core/scan/pipeline/HashQueue.h"

#include "core/util/Log.h"

namespace dexorin {

namespace {
std::int64_t NowNs()
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}
} // namespace

THashQueue::THashQueue(THashKind kind) : m_kind(kind)
{
    m_worker.Start([this](std::stop_token stop) { Work(std::move(stop)); });
}

THashQueue::~THashQueue()
{
    Abort();
    m_worker.Join();
}

void THashQueue::Add(PFileObject object, std::string path)
{
    // Only the first Add moves the start time from 0, so Rate measures from the first queued file
    // on.
    std::int64_t expected = 0;
    (void)m_startNs.compare_exchange_strong(expected, NowNs());
    {
        const std::lock_guard lock(m_mutex);
        // The object's size is taken now and handed to HashFile with the path.
        m_pending.push_back({object, std::move(path), object->Size});
    }
    m_signal.notify_all();
}

void THashQueue::Pause()
{
    const std::lock_guard lock(m_mutex);
    m_paused = true;
}

void THashQueue::Resume()
{
    {
        const std::lock_guard lock(m_mutex);
        m_paused = false;
    }
    m_signal.notify_all();
}

void THashQueue::Abort()
{
    m_worker.RequestStop(); // ends the waits below
}

double THashQueue::Rate() const
{
    const std::int64_t start = m_startNs.load(std::memory_order_relaxed);
    if (start == 0) return 0;
    const double seconds = static_cast<double>(NowNs() - start) / 1e9;
    return seconds > 0 ? static_cast<double>(BytesHashed()) / seconds : 0;
}

bool THashQueue::CheckPoint(const std::stop_token& stop)
{
    std::unique_lock lock(m_mutex);
    // Returns once unpaused or once a stop is requested; true tells HashFile to stop.
    m_signal.wait(lock, stop, [this] { return !m_paused; });
    return stop.stop_requested();
}

void THashQueue::Work(std::stop_token stop)
{
    THashControl control;
    control.CheckPoint = [this, &stop] { return CheckPoint(stop); };
    control.BytesRead = &m_bytes;
    for (;;) {
        TItem item;
        {
            std::unique_lock lock(m_mutex);
            // Closing wakes the worker too; it returns only on a stop, or once the queue is closed
            // and nothing is pending.
            m_signal.wait(lock, stop, [this] { return (!m_pending.empty() && !m_paused) || m_closed; });
            if (stop.stop_requested() || m_pending.empty()) return;
            item = std::move(m_pending.front());
            m_pending.pop_front();
        }
        control.AfterFirstBlock = AfterFirstBlock;
        THashResult result = HashFile(item.Path, m_kind, item.Size, control);
        // A stopped hash is dropped and ends the worker; a file that is not regular gets no result
        // and no report.
        if (result.Outcome == THashOutcome::Stopped) return;
        if (result.Outcome != THashOutcome::NotRegular)
            m_done.emplace_back(std::move(item), std::move(result));
    }
}

void THashQueue::Finish(std::vector<TUnreadablePath>& unreadable, std::int32_t& unreadableCount)
{
    {
        const std::lock_guard lock(m_mutex);
        m_closed = true;
    }
    m_signal.notify_all();
    m_worker.Join();
    // The worker has joined, so m_done, written by it without the lock, is read safely here.
    for (auto& [item, result] : m_done) {
        // A file the walk already reported keeps that report.
        if (result.Outcome != THashOutcome::Done && item.Object->ReadProblem() != TReadProblem::None)
            continue;
        switch (result.Outcome) {
        case THashOutcome::Done:
            item.Object->SetInfo(kHashInfoKey, result.Value);
            break;
        case THashOutcome::Changed:
            item.Object->SetReadProblem(TReadProblem::FileChanged);
            ++unreadableCount;
            Log(TLogLevel::Info, logcat::Scan, "'" + item.Path + "' changed while it was hashed");
            unreadable.push_back({item.Path, "it changed while it was read; no hash is recorded", false});
            break;
        case THashOutcome::Unreadable:
            item.Object->SetReadProblem(TReadProblem::FileNotRead);
            ++unreadableCount;
            unreadable.push_back({item.Path, result.Error, false});
            break;
        case THashOutcome::NotRegular:
        case THashOutcome::Stopped:
            break;
        }
    }
    // Emptied so that a second Finish reports nothing twice.
    m_done.clear();
}

} // namespace dexorin
