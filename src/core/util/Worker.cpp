/*
 * Start, Join and the destructor coordinate through m_taskThread. The task's thread records its
 * own id, so a Join called from inside the task returns instead of joining itself.
 */
#include "core/util/Worker.h"

#include <utility>

namespace dexorin {

TWorker::~TWorker()
{
    RequestStop();
    Join();
}

void TWorker::Start(TTask task)
{
    Join();
    m_thread = std::jthread([this, task = std::move(task), stop = m_stop.get_token()] {
        m_taskThread.store(std::this_thread::get_id());
        task(stop);
    });
}

void TWorker::Join()
{
    if (m_taskThread.load() == std::this_thread::get_id()) return;
    if (!m_thread.joinable()) return;
    m_thread.join();
    m_taskThread.store(std::thread::id());
}

} // namespace dexorin
