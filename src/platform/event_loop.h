#pragma once

#include <chrono>
#include <mutex>

#include "dispatcher.h"
#include "task_queue.h"
#include "timer_queue.h"
#include "timer_service.h"

namespace vantorix {

// A real-time event loop for programs without a window (the command line
// tool): tasks and timers run on the thread that calls run(). It sleeps until
// the next task or timer; it never polls.
class EventLoop final : public Dispatcher, public TimerService {
public:
    EventLoop();

    void send(Task task) override;
    void post(Task task) override;
    TimerId startTimer(std::chrono::milliseconds delay, TimerRepeat repeat, Callback callback,
                       TimerPrecision precision = TimerPrecision::Precise) override;
    void cancelTimer(TimerId id) override;
    std::chrono::milliseconds now() const override;

    // Runs until quit() is called (from any thread). The calling thread
    // becomes the loop's thread.
    void run();
    void quit();

private:
    std::chrono::steady_clock::time_point m_start;
    TaskQueue m_queue;
    mutable std::mutex m_timerMutex;
    TimerQueue m_timers;
};

} // namespace vantorix
