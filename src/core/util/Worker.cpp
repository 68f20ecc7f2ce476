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
    m_thread = std::jthread([task = std::move(task), stop = m_stop.get_token()] { task(stop); });
}

void TWorker::Join()
{
    if (m_thread.joinable() && m_thread.get_id() != std::this_thread::get_id()) m_thread.join();
}

} // namespace dexorin
