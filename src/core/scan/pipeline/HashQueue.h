#pragma once
// Hashes the files a walk finds on a thread of its own, so that reading their contents overlaps
// reading the folders. The walking thread queues each file as it is found; the hashing thread
// reads them in order; once the walk is over, Finish waits for the rest and writes the hashes
// into the objects on the walking thread, so no object is touched by two threads.

#include "core/catalog/FileObject.h"
#include "core/scan/ContentHash.h"
#include "core/scan/ScanTypes.h"
#include "core/util/Worker.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

namespace dexorin {

class THashQueue {
public:
    explicit THashQueue(THashKind kind);
    // Stops the hashing thread and waits for it.
    ~THashQueue();
    THashQueue(const THashQueue&) = delete;
    THashQueue& operator=(const THashQueue&) = delete;

    // Queues the file at path for object (walking thread). The object must live until Finish.
    void Add(PFileObject object, std::string path);
    // Waits until every queued file is hashed (or the queue was aborted), then stores each hash
    // as the object's "hash" information value. A file that changed while it was read, or could
    // not be read, gets no hash: it is marked, counted and listed in unreadable.
    void Finish(std::vector<TUnreadablePath>& unreadable, std::int32_t& unreadableCount);

    // From any thread.
    void Pause();
    void Resume();
    void Abort();
    [[nodiscard]] std::int64_t BytesHashed() const { return m_bytes.load(std::memory_order_relaxed); }
    // Bytes per second since the first file was queued.
    [[nodiscard]] double Rate() const;

    // Called on the hashing thread after the first block of each file. Set before the walk.
    std::function<void(const std::string& path)> AfterFirstBlock;

private:
    struct TItem {
        PFileObject Object;
        std::string Path;
        std::int64_t Size;
    };
    void Work(std::stop_token stop);
    bool CheckPoint(const std::stop_token& stop);

    THashKind m_kind;
    TWorker m_worker;
    std::mutex m_mutex;
    std::condition_variable_any m_signal;
    std::deque<TItem> m_pending;
    bool m_closed = false;
    bool m_paused = false;
    std::vector<std::pair<TItem, THashResult>> m_done; // the hashing thread's until Finish
    std::atomic<std::int64_t> m_bytes{0};
    std::atomic<std::int64_t> m_startNs{0};
};

} // namespace dexorin
