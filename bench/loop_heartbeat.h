#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>

#include "platform/event_loop.h"

namespace vantorix::bench {

// A 1 ms timer on an event loop that records the longest time between two of
// its beats: how long the loop was kept from its timers and tasks, which is
// how long a window on that loop would have stood still.
class LoopHeartbeat {
public:
    static constexpr std::chrono::milliseconds kPeriod{1};

    // Starts beating on `loop` (callable from any thread).
    explicit LoopHeartbeat(EventLoop& loop);
    ~LoopHeartbeat();
    LoopHeartbeat(const LoopHeartbeat&) = delete;
    LoopHeartbeat& operator=(const LoopHeartbeat&) = delete;

    // Forgets the longest gap so far; the next beat starts a new measurement.
    void reset();
    std::chrono::microseconds longestGap() const { return std::chrono::microseconds(m_longestGapUs.load()); }
    std::int64_t beats() const { return m_beats.load(); }

private:
    void beat();

    EventLoop& m_loop;
    TimerId m_timer = kNoTimer;
    // Written on the loop's thread, read and reset from the benchmark's.
    std::atomic<std::int64_t> m_lastBeatUs{0};
    std::atomic<std::int64_t> m_longestGapUs{0};
    std::atomic<std::int64_t> m_beats{0};
    std::atomic<bool> m_resetPending{true};
};

} // namespace vantorix::bench
