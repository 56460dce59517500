#pragma once

#include <chrono>
#include <map>
#include <optional>
#include <utility>

#include "timer_service.h"

namespace vantorix {

// The due time of a coarse timer started at `now`: rounded up to a grain of
// at most 5 % of the delay (1, 10, 100 or 1000 ms), so coarse timers of
// nearby due times come due together.
std::chrono::milliseconds CoarseDue(std::chrono::milliseconds now, std::chrono::milliseconds delay);

// The timer bookkeeping shared by the manual clock and the event loop: due
// times in order, ties in start order. Not thread-safe; the owner locks.
class TimerQueue {
public:
    TimerId add(std::chrono::milliseconds due, std::chrono::milliseconds period, TimerRepeat repeat,
                TimerService::Callback callback);
    void remove(TimerId id);

    std::optional<std::chrono::milliseconds> nextDue() const;

    // Takes the earliest timer due at or before `now`; a repeating one is put
    // back for its next period under the same id.
    std::optional<TimerService::Callback> takeDue(std::chrono::milliseconds now);

    bool empty() const { return m_byDue.empty(); }

private:
    struct Entry {
        TimerId id;
        std::chrono::milliseconds period;
        TimerRepeat repeat;
        TimerService::Callback callback;
    };
    using Key = std::pair<std::chrono::milliseconds, std::uint64_t>; // due, sequence
    std::map<Key, Entry> m_byDue;
    std::map<TimerId, Key> m_keyOf;
    TimerId m_lastId = kNoTimer;
    std::uint64_t m_sequence = 0;
};

} // namespace vantorix
