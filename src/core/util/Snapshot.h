#pragma once
// TSnapshot<T>: a value that many threads read and one occasionally replaces, kept as an immutable
// object behind a shared pointer. A reader takes the current object and keeps it as long as it
// needs it; a writer puts a whole new object in its place, so nobody ever sees half of a change.
//
// The pointer is guarded by a mutex held only to copy it (one reference count step). The
// standard std::atomic<std::shared_ptr> would do the same with a hidden lock bit, which the
// thread sanitizer cannot see and reports as a race.

#include <memory>
#include <mutex>
#include <utility>

namespace dexorin {

template <typename T>
class TSnapshot {
public:
    explicit TSnapshot(T initial = T()) : m_current(std::make_shared<const T>(std::move(initial))) {}
    TSnapshot(const TSnapshot&) = delete;
    TSnapshot& operator=(const TSnapshot&) = delete;

    [[nodiscard]] std::shared_ptr<const T> Load() const
    {
        const std::lock_guard lock(m_mutex);
        return m_current;
    }

    void Store(T value)
    {
        std::shared_ptr<const T> next = std::make_shared<const T>(std::move(value));
        {
            const std::lock_guard lock(m_mutex);
            m_current.swap(next);
        }
        // The previous object, if this was its last reference, is freed here, outside the lock.
    }

private:
    mutable std::mutex m_mutex;
    std::shared_ptr<const T> m_current;
};

} // namespace dexorin
