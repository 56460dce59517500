/*
 * Runs one device's jobs one at a time, in posting order, on a thread that the first post starts.
 * All state lives in Shared, which both the queue and the thread body hold and one mutex guards.
 * `wake` tells the thread that work came or stop began, and `idleChanged` tells waitIdle callers
 * that nothing waits or runs. A post under a non-empty key takes over a waiting job of that key in
 * place. stop() marks stopping, drops the waiting jobs and waits a bounded time for the running
 * one.
 */
#include "device_work_queue.h"

#include <algorithm>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

namespace vantorix {

struct DeviceWorkQueue::Shared {
    struct Entry {
        Job job;
        std::string key;
    };
    mutable std::mutex mutex;
    std::condition_variable wake;
    mutable std::condition_variable idleChanged;
    std::deque<Entry> waiting;
    bool running = false;
    bool started = false;
    bool stopping = false;
    bool threadAlive = false;
    std::thread::id thread;

    bool idleLocked() const { return waiting.empty() && !running; }
};

DeviceWorkQueue::DeviceWorkQueue() : m_shared(std::make_shared<Shared>()) {}

DeviceWorkQueue::~DeviceWorkQueue()
{
    stop();
}

DeviceWorkQueue::Posted DeviceWorkQueue::post(Job job, std::string key)
{
    bool start = false;
    Posted posted = Posted::Queued;
    {
        std::lock_guard lock(m_shared->mutex);
        if (m_shared->stopping)
            return Posted::Refused;
        auto& waiting = m_shared->waiting;
        // An empty key never matches, so unkeyed jobs always append. For example, posts A(key
        // "f"), B, C(key "f") leave C in A's place, ahead of B.
        auto same = key.empty() ? waiting.end()
                                : std::find_if(waiting.begin(), waiting.end(),
                                               [&](const Shared::Entry& e) { return e.key == key; });
        if (same != waiting.end()) {
            same->job = std::move(job);
            posted = Posted::Replaced;
        } else {
            waiting.push_back({std::move(job), std::move(key)});
        }
        // Only the first post under the lock sees started false, so one thread is ever started.
        // threadAlive is set here, before the thread runs, so threadAlive() already reports it.
        start = !m_shared->started;
        if (start) {
            m_shared->started = true;
            m_shared->threadAlive = true;
        }
    }
    if (start) {
        std::shared_ptr<Shared> shared = m_shared;
        m_worker.start([shared](const StopEvent& stop) { runJobs(shared, stop); }, "device-queue");
    }
    m_shared->wake.notify_one();
    return posted;
}

Worker::StopResult DeviceWorkQueue::stop(std::chrono::milliseconds bound)
{
    {
        std::lock_guard lock(m_shared->mutex);
        m_shared->stopping = true;
        // Waiting jobs are dropped, but a job already running finishes.
        m_shared->waiting.clear();
    }
    m_shared->wake.notify_all();
    // Waiters are woken so they re-check idleness; a running job still keeps them waiting until it
    // ends or their bound passes.
    m_shared->idleChanged.notify_all();
    return m_worker.stop(bound);
}

bool DeviceWorkQueue::idle() const
{
    std::lock_guard lock(m_shared->mutex);
    return m_shared->idleLocked();
}

bool DeviceWorkQueue::waitIdle(std::chrono::milliseconds bound) const
{
    std::unique_lock lock(m_shared->mutex);
    return m_shared->idleChanged.wait_for(lock, bound, [&] { return m_shared->idleLocked(); });
}

bool DeviceWorkQueue::onQueueThread() const
{
    std::lock_guard lock(m_shared->mutex);
    return m_shared->threadAlive && m_shared->thread == std::this_thread::get_id();
}

bool DeviceWorkQueue::threadAlive() const
{
    std::lock_guard lock(m_shared->mutex);
    return m_shared->threadAlive;
}

void DeviceWorkQueue::runJobs(const std::shared_ptr<Shared>& shared, const StopEvent& stop)
{
    std::unique_lock lock(shared->mutex);
    // The id is recorded under the lock; onQueueThread trusts it only while threadAlive is true.
    shared->thread = std::this_thread::get_id();
    while (true) {
        shared->wake.wait(lock, [&] { return shared->stopping || !shared->waiting.empty(); });
        // Once stopping is seen, no waiting job runs, even one posted just before stop.
        if (shared->stopping || stop.isSet())
            break;
        DeviceWorkQueue::Job job = std::move(shared->waiting.front().job);
        shared->waiting.pop_front();
        shared->running = true;
        lock.unlock();
        job();
        // The job's captures go before the queue reports idle: a waiter may
        // free what they refer to.
        job = nullptr;
        lock.lock();
        shared->running = false;
        if (shared->idleLocked())
            shared->idleChanged.notify_all();
    }
    // On exit the thread reports not running and not alive, and wakes waiters so waitIdle returns.
    shared->running = false;
    shared->threadAlive = false;
    shared->idleChanged.notify_all();
}

} // namespace vantorix
