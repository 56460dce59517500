#pragma once

#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

#include "dispatcher.h"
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
    TimerId startTimer(std::chrono::milliseconds delay, TimerRepeat repeat, Callback callback) override;
    void cancelTimer(TimerId id) override;
    std::chrono::milliseconds now() const override;

    // Runs until quit() is called (from any thread). The calling thread
    // becomes the loop's thread.
    void run();
    void quit();

private:
    struct Queued {
        Task task;
        std::shared_ptr<bool> finished;
    };

    std::thread::id m_loopThread;
    std::chrono::steady_clock::time_point m_start;
    mutable std::mutex m_mutex;
    std::condition_variable m_changed;
    std::deque<Queued> m_tasks;
    TimerQueue m_timers;
    bool m_quit = false;
};

} // namespace vantorix
