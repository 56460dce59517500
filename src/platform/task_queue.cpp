/*
 * Holds tasks in one deque under a mutex. send and post append to it, runOne pops the oldest task
 * and runs it on the caller's thread, and wait and waitUntil sleep on the same condition variable
 * until readyLocked holds. A sent task carries a shared SendState, so its sender can tell a task
 * that close() dropped before it began from one that is still running.
 */
#include "task_queue.h"

namespace vantorix {

TaskQueue::TaskQueue() : m_owner(std::this_thread::get_id()) {}

void TaskQueue::setOwner(std::thread::id owner)
{
    std::lock_guard lock(m_mutex);
    m_owner = owner;
}

void TaskQueue::send(Task task)
{
    std::unique_lock lock(m_mutex);
    // The owner runs its own send inline, because queuing the task and waiting would block the
    // only thread that could run it.
    if (std::this_thread::get_id() == m_owner) {
        lock.unlock();
        task();
        return;
    }
    if (m_closed)
        return;
    auto sent = std::make_shared<SendState>();
    m_tasks.push_back({std::move(task), sent});
    m_changed.notify_all();
    m_changed.wait(lock, [&] { return sent->finished || (m_closed && !sent->started); });
}

void TaskQueue::post(Task task)
{
    std::lock_guard lock(m_mutex);
    if (m_closed)
        return;
    m_tasks.push_back({std::move(task), nullptr});
    m_changed.notify_all();
}

bool TaskQueue::runOne()
{
    Queued queued;
    {
        std::lock_guard lock(m_mutex);
        if (m_tasks.empty())
            return false;
        queued = std::move(m_tasks.front());
        m_tasks.pop_front();
        // Marked as started under the lock, so a close() from this point on still leaves the
        // sender waiting for finished.
        if (queued.sent)
            queued.sent->started = true;
    }
    queued.task();
    if (queued.sent) {
        std::lock_guard lock(m_mutex);
        queued.sent->finished = true;
        m_changed.notify_all();
    }
    return true;
}

void TaskQueue::waitUntil(std::chrono::steady_clock::time_point deadline)
{
    std::unique_lock lock(m_mutex);
    m_changed.wait_until(lock, deadline, [this] { return readyLocked(); });
    // Clearing the flag uses up one wake(), so the next wait sleeps again unless something new
    // arrives.
    m_woken = false;
}

void TaskQueue::wait()
{
    std::unique_lock lock(m_mutex);
    m_changed.wait(lock, [this] { return readyLocked(); });
    m_woken = false;
}

void TaskQueue::wake()
{
    std::lock_guard lock(m_mutex);
    m_woken = true;
    m_changed.notify_all();
}

void TaskQueue::close()
{
    std::deque<Queued> dropped;
    {
        std::lock_guard lock(m_mutex);
        m_closed = true;
        dropped.swap(m_tasks);
        m_changed.notify_all();
    }
    // Destroyed outside the lock: a task's captures may post on destruction.
}

bool TaskQueue::closed() const
{
    std::lock_guard lock(m_mutex);
    return m_closed;
}

} // namespace vantorix
