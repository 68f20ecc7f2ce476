#include "core/util/Log.h"

#include <atomic>
#include <memory>
#include <mutex>

namespace dexorin {

namespace {
struct TSinkSlot {
    std::mutex Mutex;
    std::shared_ptr<const TLogSink> Sink;
    std::atomic<bool> Enabled{false};
};

TSinkSlot& Slot()
{
    // Never destroyed: threads that outlive main (timed calls) may still log while the process ends.
    static auto* slot = new TSinkSlot;
    return *slot;
}
} // namespace

void SetLogSink(TLogSink sink)
{
    TSinkSlot& slot = Slot();
    const bool enabled = static_cast<bool>(sink);
    auto shared = enabled ? std::make_shared<const TLogSink>(std::move(sink)) : nullptr;
    const std::lock_guard lock(slot.Mutex);
    slot.Sink = std::move(shared);
    slot.Enabled.store(enabled, std::memory_order_release);
}

bool LogEnabled()
{
    return Slot().Enabled.load(std::memory_order_acquire);
}

void Log(TLogLevel level, std::string_view category, std::string_view message)
{
    if (!LogEnabled()) return;
    std::shared_ptr<const TLogSink> sink;
    {
        TSinkSlot& slot = Slot();
        const std::lock_guard lock(slot.Mutex);
        sink = slot.Sink;
    }
    // Called outside the lock, so a sink may log or replace itself.
    if (sink) (*sink)(level, category, message);
}

std::string_view LogLevelName(TLogLevel level)
{
    switch (level) {
    case TLogLevel::Debug:
        return "debug";
    case TLogLevel::Info:
        return "info";
    case TLogLevel::Warning:
        return "warning";
    }
    return "warning";
}

} // namespace dexorin
