/*
 * Runs posted tasks and due timers on whichever thread calls run(), and sleeps in the task queue
 * until the next task arrives or the next timer is due. Timers live in a TimerQueue guarded by
 * m_timerMutex, because startTimer and cancelTimer may be called from other threads. Times are
 * milliseconds since the loop was built.
 */
#include "event_loop.h"

#include <optional>

namespace vantorix {

EventLoop::EventLoop() : m_start(std::chrono::steady_clock::now()) {}

std::chrono::milliseconds EventLoop::now() const
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - m_start);
}

void EventLoop::send(Task task)
{
    m_queue.send(std::move(task));
}

void EventLoop::post(Task task)
{
    m_queue.post(std::move(task));
}

TimerId EventLoop::startTimer(std::chrono::milliseconds delay, TimerRepeat repeat, Callback callback,
                              TimerPrecision precision)
{
    TimerId id;
    {
        std::lock_guard lock(m_timerMutex);
        const auto start = now();
        // A precise timer is due exactly at start + delay; a coarse one takes its due time from
        // CoarseDue.
        const auto due = precision == TimerPrecision::Coarse ? CoarseDue(start, delay) : start + delay;
        id = m_timers.add(due, delay, repeat, std::move(callback));
    }
    // The loop may be asleep until a later timer.
    m_queue.wake();
    return id;
}

void EventLoop::cancelTimer(TimerId id)
{
    std::lock_guard lock(m_timerMutex);
    m_timers.remove(id);
}

void EventLoop::quit()
{
    // Also releases senders still waiting, so no worker hangs on a loop
    // that ended.
    m_queue.close();
}

void EventLoop::run()
{
    m_queue.setOwner(std::this_thread::get_id());
    while (!m_queue.closed()) {
        // Queued tasks come first; at most one timer fires per pass before the queue is looked at
        // again.
        if (m_queue.runOne())
            continue;
        std::optional<Callback> due;
        std::optional<std::chrono::milliseconds> next;
        {
            std::lock_guard lock(m_timerMutex);
            // The callback is taken out under the lock but called after it is released, so a
            // callback may start or cancel timers without deadlocking on the non-recursive mutex.
            due = m_timers.takeDue(now());
            if (!due)
                next = m_timers.nextDue();
        }
        if (due)
            (*due)();
        else if (next)
            m_queue.waitUntil(m_start + *next);
        else
            m_queue.wait();
    }
}

} // namespace vantorix
