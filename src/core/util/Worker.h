#pragma once
// One task at a time on a thread of its own (a std::jthread) that can be asked to stop: the task
// is given a std::stop_token and checks it where it can stop. The walks of the scanner and of the
// search run this way.
//
// The stop request belongs to the worker rather than to one thread: it can be made before the
// task starts (the task then begins stopped), and a task run on the calling thread (Run) is
// stopped from another thread in the same way. Reset clears it for the next task.
//
// The worker always joins its thread; it never leaves one running. (The timed calls of the
// platform layer, which must not wait for a hung network mount, detach theirs on purpose.)

#include <atomic>
#include <functional>
#include <stop_token>
#include <thread>

namespace dexorin {

class TWorker {
public:
    using TTask = std::function<void(std::stop_token)>;

    TWorker() = default;
    // Asks the task to stop and waits for its thread. Not to be destroyed from its own task.
    ~TWorker();
    TWorker(const TWorker&) = delete;
    TWorker& operator=(const TWorker&) = delete;

    // Runs task on a new thread; a thread of an earlier task is joined first.
    void Start(TTask task);
    // Runs task on the calling thread, with the worker's stop token.
    void Run(const TTask& task) const { task(m_stop.get_token()); }
    // Waits for the thread to end. Returns at once when no thread was started, and when called on
    // the worker's own thread (a task's end notification must not wait for itself).
    void Join();
    // True from Start until Join.
    [[nodiscard]] bool Started() const noexcept { return m_thread.joinable(); }

    // Asks the task to stop; safe from any thread at any time.
    void RequestStop() noexcept { m_stop.request_stop(); }
    [[nodiscard]] bool StopRequested() const noexcept { return m_stop.stop_requested(); }
    [[nodiscard]] std::stop_token StopToken() const noexcept { return m_stop.get_token(); }
    // A fresh stop request for the next task. Only while no task runs.
    void Reset() { m_stop = std::stop_source(); }

private:
    std::stop_source m_stop;
    std::jthread m_thread;
    // Set by the thread itself, so that its own Join never reads m_thread while Start may still
    // be assigning it.
    std::atomic<std::thread::id> m_taskThread;
};

} // namespace dexorin
