/*
 * Gives tests a clock that moves only when told to, dispatching tasks and timers on the calling
 * thread. advance() moves time forward in steps and fires each timer at its own due time. After
 * each timer, settle() runs the tasks it posted and, when background work is set, waits for that
 * work to go idle. Time and timers are guarded by m_mutex; callbacks run outside that lock.
 */
#include "manual_clock.h"

namespace vantorix {

ManualClock::ManualClock() = default;

void ManualClock::send(Task task)
{
    m_queue.send(std::move(task));
}

void ManualClock::post(Task task)
{
    m_queue.post(std::move(task));
}

TimerId ManualClock::startTimer(std::chrono::milliseconds delay, TimerRepeat repeat, Callback callback,
                                TimerPrecision /*precision*/)
{
    // Coarse timers fire on time here, so tests see the nominal delays.
    std::lock_guard lock(m_mutex);
    // The due time is measured on the manual clock, not the real one.
    return m_timers.add(m_now + delay, delay, repeat, std::move(callback));
}

void ManualClock::cancelTimer(TimerId id)
{
    std::lock_guard lock(m_mutex);
    m_timers.remove(id);
}

std::chrono::milliseconds ManualClock::now() const
{
    std::lock_guard lock(m_mutex);
    return m_now;
}

std::uint64_t ManualClock::timersFired() const
{
    return m_timersFired.load();
}

bool ManualClock::hasTimers() const
{
    std::lock_guard lock(m_mutex);
    return !m_timers.empty();
}

int ManualClock::runPending()
{
    int count = 0;
    while (m_queue.runOne())
        ++count;
    return count;
}

void ManualClock::advance(std::chrono::milliseconds step)
{
    runPending();
    std::chrono::milliseconds target;
    {
        std::lock_guard lock(m_mutex);
        target = m_now + step;
    }
    for (;;) {
        std::optional<Callback> due;
        {
            std::lock_guard lock(m_mutex);
            auto next = m_timers.nextDue();
            // Timers due after the target stay pending, so a repeating timer fires only as many
            // times as fit in the step.
            if (!next || *next > target)
                break;
            // Worked example: at 100 ms, advance(50) with a timer due at 120 runs it with now() at
            // 120, then ends at 150. The max keeps time from going backwards.
            m_now = std::max(m_now, *next);
            due = m_timers.takeDue(m_now);
        }
        if (due) {
            // The count is atomic, so another thread can read it through timersFired without
            // taking the lock.
            ++m_timersFired;
            (*due)();
        }
        settle();
    }
    {
        std::lock_guard lock(m_mutex);
        m_now = target;
    }
    settle();
}

void ManualClock::setBackgroundWork(std::function<bool()> idle)
{
    m_backgroundIdle = std::move(idle);
}

void ManualClock::settle()
{
    if (!m_backgroundIdle) {
        runPending();
        return;
    }
    // What finished work posted may start more.
    do
        runUntil(m_backgroundIdle);
    while (runPending() > 0);
}

bool ManualClock::runUntil(const std::function<bool()>& done, std::chrono::milliseconds bound)
{
    const auto deadline = std::chrono::steady_clock::now() + bound;
    for (;;) {
        // Polls on real time, up to `bound`; the test still checks `done` once more at the
        // deadline, so a late success is not lost.
        runPending();
        if (done())
            return true;
        if (std::chrono::steady_clock::now() >= deadline)
            return done();
        // The condition may turn true on a worker without any task, so look
        // again after a short slice.
        m_queue.waitUntil(std::min(deadline, std::chrono::steady_clock::now() + std::chrono::milliseconds(5)));
    }
}

} // namespace vantorix
