#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <mutex>

#include "dispatcher.h"
#include "task_queue.h"
#include "timer_queue.h"
#include "timer_service.h"

namespace vantorix {

// A dispatcher and timer service driven by the test: the thread that built it
// is the "UI thread"; time moves only in advance(); tasks that workers send or
// post run when the test calls runPending() (or advance()).
class ManualClock final : public Dispatcher, public TimerService {
public:
    ManualClock();

    void send(Task task) override;
    void post(Task task) override;

    TimerId startTimer(std::chrono::milliseconds delay, TimerRepeat repeat, Callback callback,
                       TimerPrecision precision = TimerPrecision::Precise) override;
    void cancelTimer(TimerId id) override;
    std::chrono::milliseconds now() const override;

    // Runs queued tasks until none is left; returns how many ran.
    int runPending();

    // Moves time forward, firing every timer that falls due, in order, with
    // queued tasks run before each timer and at the end.
    void advance(std::chrono::milliseconds step);

    // Runs tasks as they come until the predicate holds or the real-time
    // bound passes; for waiting on a worker without sleeping blindly.
    bool runUntil(const std::function<bool()>& done,
                  std::chrono::milliseconds bound = std::chrono::milliseconds(5000));

    bool hasTimers() const;

    // How many timers have fired so far: what a real clock would have woken
    // the UI thread for.
    std::uint64_t timersFired() const;

    // Work that timers hand to other threads (a device's work queue): after
    // each timer, advance() waits for `idle` (bounded, in real time) and runs
    // what the work posts back, so time moves on only once the work a timer
    // started is done, as it would be on a real clock that long.
    void setBackgroundWork(std::function<bool()> idle);

private:
    void settle();

    TaskQueue m_queue;
    mutable std::mutex m_mutex; // timers and time
    TimerQueue m_timers;
    std::chrono::milliseconds m_now{0};
    std::function<bool()> m_backgroundIdle;
    std::atomic<std::uint64_t> m_timersFired{0};
};

} // namespace vantorix
