#pragma once
// Calls that may block for ever (statvfs or a path lookup on a hung network mount) run on a
// helper thread while the caller waits a limited time. At most one call per key (a mount point)
// is in flight: a caller whose key is still busy waits for it within its own time limit and
// gives up without starting another, at once when the busy query has already outlasted a whole
// limit. A mount that never answers holds one thread, not one per call, and costs one wait.

#include "core/util/Log.h"

#include <chrono>
#include <condition_variable>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

namespace dexorin {

template <class T>
class TTimedCalls {
public:
    using TQuery = std::function<std::optional<T>()>;

    // The query's answer, or nullopt when it gave none, or none in time (the query then goes on
    // on its thread, and its key stays busy until it returns).
    std::optional<T> Call(const std::string& key, TQuery query, std::chrono::milliseconds timeout)
    {
        const auto now = std::chrono::steady_clock::now();
        const auto deadline = now + timeout;
        auto call = std::make_shared<TCall>();
        std::unique_lock lock(m_state->Mutex);
        // A query that has already run out a whole time limit is taken as hung: no waiting again.
        if (const auto busy = m_state->Busy.find(key);
            busy != m_state->Busy.end() && now - busy->second >= timeout) {
            Log(TLogLevel::Info, logcat::Platform,
                "'" + key + "' has not answered an earlier call: not asked again");
            return std::nullopt;
        }
        if (!m_state->Done.wait_until(lock, deadline, [&] { return m_state->Busy.count(key) == 0; })) {
            GaveUp(key, timeout);
            return std::nullopt;
        }
        m_state->Busy.emplace(key, std::chrono::steady_clock::now());
        ++m_state->Started;
        lock.unlock();
        // Detached on purpose, unlike every other worker of the program (TWorker joins): a query
        // stuck in the kernel on a hung network mount cannot be stopped, and joining it would hang
        // its caller, or the program at exit, with it. The thread owns what it touches (the shared
        // state, its call) and ends by itself whenever the query returns.
        std::thread([state = m_state, call, key, query = std::move(query)] {
            std::optional<T> answer;
            try {
                answer = query();
            } catch (...) {
                // An answer that could not be made is no answer.
            }
            const std::lock_guard guard(state->Mutex);
            call->Answer = std::move(answer);
            call->Finished = true;
            state->Busy.erase(key);
            state->Done.notify_all();
        }).detach();
        lock.lock();
        if (!m_state->Done.wait_until(lock, deadline, [&] { return call->Finished; })) {
            GaveUp(key, timeout);
            return std::nullopt;
        }
        return std::move(call->Answer);
    }

    // Threads started so far (for tests).
    [[nodiscard]] int Started() const
    {
        const std::lock_guard lock(m_state->Mutex);
        return m_state->Started;
    }

private:
    static void GaveUp(const std::string& key, std::chrono::milliseconds timeout)
    {
        Log(TLogLevel::Warning, logcat::Platform,
            "'" + key + "' gave no answer within " + std::to_string(timeout.count()) + " ms: given up");
    }

    struct TCall {
        std::optional<T> Answer;
        bool Finished = false;
    };
    // Shared with the threads, which may outlive this object.
    struct TState {
        std::mutex Mutex;
        std::condition_variable Done;
        std::map<std::string, std::chrono::steady_clock::time_point> Busy; // key -> when its query began
        int Started = 0;
    };
    std::shared_ptr<TState> m_state = std::make_shared<TState>();
};

} // namespace dexorin
