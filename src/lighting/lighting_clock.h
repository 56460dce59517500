#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <mutex>
#include <vector>

#include "platform/dispatcher.h"
#include "platform/stop_event.h"
#include "platform/timer_service.h"

namespace vantorix {

// The time a lighting thread reads and sleeps on. The thread sleeps until its
// next step is due or its wake event is set; a test drives both through the
// manual clock instead of waiting for real time to pass.
class LightingClock {
public:
    virtual ~LightingClock() = default;

    // Monotonic time since an arbitrary start.
    virtual std::chrono::milliseconds now() const = 0;

    // Blocks until `wake` is set or the clock reaches `deadline`; returns at
    // once when the deadline has passed. A clock may set `wake` itself when
    // the deadline comes, so the sleeper resets the event after waking.
    virtual void sleepUntil(StopEvent& wake, std::chrono::milliseconds deadline) = 0;
};

// Real time (steady_clock): the program's lighting clock.
class SteadyLightingClock final : public LightingClock {
public:
    std::chrono::milliseconds now() const override;
    void sleepUntil(StopEvent& wake, std::chrono::milliseconds deadline) override;

    static SteadyLightingClock& instance();
};

// Follows a thread-safe timer service (the manual clock in tests): a one-shot
// timer set for the deadline sets the sleeper's wake event, so the sleeper
// blocks until the service's time gets there. The timer is cancelled before
// sleepUntil returns; the wake event must outlive any timer callback that
// the service may already have taken out to run.
class TimerLightingClock final : public LightingClock {
public:
    // With `asleepNotice`, each sleeper posts an empty task there once it
    // sleeps, so that a thread waiting on that queue for the sleepers (a
    // test's manual clock) looks again at once.
    explicit TimerLightingClock(TimerService& timers, Dispatcher* asleepNotice = nullptr)
        : m_timers(timers), m_asleepNotice(asleepNotice)
    {
    }

    std::chrono::milliseconds now() const override { return m_timers.now(); }
    void sleepUntil(StopEvent& wake, std::chrono::milliseconds deadline) override;

    // How many sleeps have begun (their timer set): a test that wakes the
    // sleeper waits for the count to grow to know it went back to sleep.
    std::uint64_t sleeps() const { return m_sleeps.load(); }

    // Sleepers whose wake has not come (neither their deadline nor their
    // event): once every lighting thread is one of them, nothing will change
    // the LEDs until the service's time moves on or something wakes them.
    int sleepersAtRest() const;

private:
    TimerService& m_timers;
    Dispatcher* m_asleepNotice;
    std::atomic<std::uint64_t> m_sleeps{0};
    mutable std::mutex m_sleepersMutex;
    std::vector<const StopEvent*> m_sleepers;
};

} // namespace vantorix
