/*
 * Lets a simulated change monitor and the bus wake each other. raise and wake set their flag under
 * the mutex and notify after releasing it; each wait consumes at most one flag.
 */
#include "simulated_change_monitor.h"

namespace vantorix::sim {

void SimulatedChangeSignal::raise()
{
    {
        std::lock_guard lock(m_mutex);
        m_changed = true;
    }
    m_signalled.notify_all();
}

void SimulatedChangeSignal::wake()
{
    {
        std::lock_guard lock(m_mutex);
        m_woken = true;
    }
    m_signalled.notify_all();
}

HidChangeMonitor::Wait SimulatedChangeSignal::wait(std::optional<std::chrono::milliseconds> timeout)
{
    std::unique_lock lock(m_mutex);
    const auto signalled = [this] { return m_changed || m_woken; };
    if (timeout)
        m_signalled.wait_for(lock, *timeout, signalled);
    else
        m_signalled.wait(lock, signalled);
    // Woken is reported before Changed; a pending change stays set for the next wait.
    if (m_woken) {
        m_woken = false;
        return HidChangeMonitor::Wait::Woken;
    }
    if (m_changed) {
        m_changed = false;
        return HidChangeMonitor::Wait::Changed;
    }
    return HidChangeMonitor::Wait::TimedOut;
}

} // namespace vantorix::sim
