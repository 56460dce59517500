#include "event_loop.h"

namespace vantorix {

EventLoop::EventLoop() : m_loopThread(std::this_thread::get_id()), m_start(std::chrono::steady_clock::now()) {}

std::chrono::milliseconds EventLoop::now() const
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - m_start);
}

void EventLoop::send(Task task)
{
    if (std::this_thread::get_id() == m_loopThread) {
        task();
        return;
    }
    auto finished = std::make_shared<bool>(false);
    std::unique_lock lock(m_mutex);
    if (m_quit)
        return;
    m_tasks.push_back({std::move(task), finished});
    m_changed.notify_all();
    m_changed.wait(lock, [&] { return *finished || m_quit; });
}

void EventLoop::post(Task task)
{
    std::lock_guard lock(m_mutex);
    m_tasks.push_back({std::move(task), nullptr});
    m_changed.notify_all();
}

TimerId EventLoop::startTimer(std::chrono::milliseconds delay, TimerRepeat repeat, Callback callback)
{
    std::lock_guard lock(m_mutex);
    const TimerId id = m_timers.add(now() + delay, delay, repeat, std::move(callback));
    m_changed.notify_all();
    return id;
}

void EventLoop::cancelTimer(TimerId id)
{
    std::lock_guard lock(m_mutex);
    m_timers.remove(id);
}

void EventLoop::quit()
{
    std::lock_guard lock(m_mutex);
    m_quit = true;
    m_changed.notify_all();
}

void EventLoop::run()
{
    std::unique_lock lock(m_mutex);
    m_loopThread = std::this_thread::get_id();
    while (!m_quit) {
        if (!m_tasks.empty()) {
            Queued queued = std::move(m_tasks.front());
            m_tasks.pop_front();
            lock.unlock();
            queued.task();
            lock.lock();
            if (queued.finished) {
                *queued.finished = true;
                m_changed.notify_all();
            }
            continue;
        }
        if (auto due = m_timers.takeDue(now())) {
            lock.unlock();
            (*due)();
            lock.lock();
            continue;
        }
        if (auto next = m_timers.nextDue())
            m_changed.wait_until(lock, m_start + *next);
        else
            m_changed.wait(lock);
    }
    // Release senders still waiting, so no worker hangs on a loop that ended.
    for (auto& queued : m_tasks)
        if (queued.finished)
            *queued.finished = true;
    m_tasks.clear();
    m_changed.notify_all();
}

} // namespace vantorix
