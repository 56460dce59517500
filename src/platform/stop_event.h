#pragma once

#include <chrono>
#include <condition_variable>
#include <mutex>

namespace vantorix {

// A manual-reset event: once set it stays set until reset, and wakes every
// waiter. Workers block on it instead of polling a flag.
class StopEvent {
public:
    void set();
    void reset();
    bool isSet() const;

    // Blocks until the event is set or the time has passed; true when set.
    bool waitFor(std::chrono::milliseconds timeout) const;
    bool waitUntil(std::chrono::steady_clock::time_point deadline) const;
    void wait() const;

private:
    mutable std::mutex m_mutex;
    mutable std::condition_variable m_changed;
    bool m_set = false;
};

} // namespace vantorix
