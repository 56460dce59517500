#pragma once

#include <condition_variable>
#include <memory>
#include <mutex>

#include "devicelink/hid_backend.h"

namespace vantorix::sim {

// What a monitor and the bus that raises its changes share: the bus keeps a
// weak reference, so a monitor may go before the bus does.
class SimulatedChangeSignal {
public:
    void raise();
    void wake();
    HidChangeMonitor::Wait wait(std::optional<std::chrono::milliseconds> timeout);

private:
    std::mutex m_mutex;
    std::condition_variable m_signalled;
    bool m_changed = false;
    bool m_woken = false;
};

// The simulator's arrivals and removals, as udev announces a machine's.
class SimulatedChangeMonitor final : public HidChangeMonitor {
public:
    explicit SimulatedChangeMonitor(std::shared_ptr<SimulatedChangeSignal> signal) : m_signal(std::move(signal)) {}

    Wait wait(std::optional<std::chrono::milliseconds> timeout) override { return m_signal->wait(timeout); }
    void wake() override { m_signal->wake(); }

private:
    std::shared_ptr<SimulatedChangeSignal> m_signal;
};

} // namespace vantorix::sim
