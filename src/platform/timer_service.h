#pragma once

#include <chrono>
#include <cstdint>
#include <functional>

namespace vantorix {

using TimerId = std::uint64_t;
constexpr TimerId kNoTimer = 0;

enum class TimerRepeat { Once, Every };

// A coarse timer may fire up to about 5 % of its delay late (a real clock
// may also fire it as much early), so that timers due at nearly the same time
// wake the program once. For timers whose exact moment does not matter:
// status reads, keep-alives, watches.
enum class TimerPrecision { Precise, Coarse };

// Timers that fire on the UI thread. A one-shot timer is gone once it has
// fired; cancelling an unknown or fired timer does nothing.
class TimerService {
public:
    using Callback = std::function<void()>;
    virtual ~TimerService() = default;

    virtual TimerId startTimer(std::chrono::milliseconds delay, TimerRepeat repeat, Callback callback,
                               TimerPrecision precision = TimerPrecision::Precise) = 0;
    virtual void cancelTimer(TimerId id) = 0;

    // Monotonic time since an arbitrary start; the manual clock's is its own.
    virtual std::chrono::milliseconds now() const = 0;
};

} // namespace vantorix
