#pragma once

#include <condition_variable>
#include <mutex>

namespace vantorix::testing {

// Holds a worker inside a job until the test lets it go.
class Gate {
public:
    void open()
    {
        std::lock_guard lock(m_mutex);
        m_open = true;
        m_wake.notify_all();
    }
    void pass()
    {
        std::unique_lock lock(m_mutex);
        m_wake.wait(lock, [this] { return m_open; });
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_wake;
    bool m_open = false;
};

} // namespace vantorix::testing
