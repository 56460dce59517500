/*
 * Keeps one flag under a mutex: set() wakes every waiter, reset() only clears the flag, and each
 * wait method blocks on the condition variable until it sees the flag set.
 */
#include "stop_event.h"

namespace vantorix {

void StopEvent::set()
{
    {
        std::lock_guard lock(m_mutex);
        m_set = true;
    }
    m_changed.notify_all();
}

void StopEvent::reset()
{
    std::lock_guard lock(m_mutex);
    m_set = false;
}

bool StopEvent::isSet() const
{
    std::lock_guard lock(m_mutex);
    return m_set;
}

bool StopEvent::waitFor(std::chrono::milliseconds timeout) const
{
    return waitUntil(std::chrono::steady_clock::now() + timeout);
}

bool StopEvent::waitUntil(std::chrono::steady_clock::time_point deadline) const
{
    std::unique_lock lock(m_mutex);
    // wait_until returns the predicate's value, so a set that lands at the deadline still reports
    // true.
    return m_changed.wait_until(lock, deadline, [this] { return m_set; });
}

void StopEvent::wait() const
{
    std::unique_lock lock(m_mutex);
    m_changed.wait(lock, [this] { return m_set; });
}

} // namespace vantorix
