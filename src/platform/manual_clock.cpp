#include "manual_clock.h"

namespace vantorix {

ManualClock::ManualClock() : m_uiThread(std::this_thread::get_id()) {}

void ManualClock::send(Task task)
{
    if (std::this_thread::get_id() == m_uiThread) {
        task();
        return;
    }
    auto finished = std::make_shared<bool>(false);
    std::unique_lock lock(m_mutex);
    m_tasks.push_back({std::move(task), finished});
    m_changed.notify_all();
    m_changed.wait(lock, [&] { return *finished; });
}

void ManualClock::post(Task task)
{
    std::lock_guard lock(m_mutex);
    m_tasks.push_back({std::move(task), nullptr});
    m_changed.notify_all();
}

TimerId ManualClock::startTimer(std::chrono::milliseconds delay, TimerRepeat repeat, Callback callback)
{
    std::lock_guard lock(m_mutex);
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

bool ManualClock::hasTimers() const
{
    std::lock_guard lock(m_mutex);
    return !m_timers.empty();
}

bool ManualClock::runOne()
{
    Queued queued;
    {
        std::lock_guard lock(m_mutex);
        if (m_tasks.empty())
            return false;
        queued = std::move(m_tasks.front());
        m_tasks.pop_front();
    }
    queued.task();
    if (queued.finished) {
        std::lock_guard lock(m_mutex);
        *queued.finished = true;
        m_changed.notify_all();
    }
    return true;
}

int ManualClock::runPending()
{
    int count = 0;
    while (runOne())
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
            if (!next || *next > target)
                break;
            m_now = std::max(m_now, *next);
            due = m_timers.takeDue(m_now);
        }
        if (due)
            (*due)();
        runPending();
    }
    {
        std::lock_guard lock(m_mutex);
        m_now = target;
    }
    runPending();
}

bool ManualClock::runUntil(const std::function<bool()>& done, std::chrono::milliseconds bound)
{
    const auto deadline = std::chrono::steady_clock::now() + bound;
    for (;;) {
        runPending();
        if (done())
            return true;
        if (std::chrono::steady_clock::now() >= deadline)
            return done();
        // The condition may turn true on a worker without any task, so look
        // again after a short slice.
        std::unique_lock lock(m_mutex);
        m_changed.wait_for(lock, std::chrono::milliseconds(5), [&] { return !m_tasks.empty(); });
    }
}

} // namespace vantorix
