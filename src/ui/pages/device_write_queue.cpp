#include "device_write_queue.h"

#include <algorithm>
#include <condition_variable>
#include <deque>
#include <mutex>

#include <QMetaObject>

namespace vantorix::ui {

struct DeviceWriteQueue::Shared {
    struct Entry {
        Job job;
        std::string key;
    };
    std::mutex mutex;
    std::condition_variable wake;
    std::deque<Entry> waiting;
    bool running = false;
    bool stopping = false;
    // Cleared when the queue goes away: a worker that overran its stop bound
    // must not report to it any more.
    DeviceWriteQueue* owner = nullptr;
};

DeviceWriteQueue::DeviceWriteQueue(QObject* parent) : QObject(parent), m_shared(std::make_shared<Shared>())
{
    m_shared->owner = this;
    // The body holds the shared state, never the queue itself, so a worker
    // left running past its bound touches nothing that is gone.
    std::shared_ptr<Shared> shared = m_shared;
    m_worker.start([shared](const StopEvent& stop) {
        std::unique_lock lock(shared->mutex);
        while (true) {
            shared->wake.wait(lock, [&] { return shared->stopping || !shared->waiting.empty(); });
            if (shared->stopping || stop.isSet())
                return;
            Job job = std::move(shared->waiting.front().job);
            shared->waiting.pop_front();
            shared->running = true;
            lock.unlock();
            const int result = job();
            lock.lock();
            shared->running = false;
            const bool idle = shared->waiting.empty();
            if (DeviceWriteQueue* owner = shared->owner)
                QMetaObject::invokeMethod(
                    owner, [owner, result, idle] { owner->finished(result, idle); }, Qt::QueuedConnection);
        }
    });
}

DeviceWriteQueue::~DeviceWriteQueue()
{
    stop();
}

void DeviceWriteQueue::stop()
{
    {
        std::lock_guard lock(m_shared->mutex);
        m_shared->owner = nullptr;
        m_shared->stopping = true;
        m_shared->waiting.clear();
    }
    m_shared->wake.notify_all();
    m_worker.stop();
}

void DeviceWriteQueue::post(Job job, std::string key)
{
    {
        std::lock_guard lock(m_shared->mutex);
        if (m_shared->stopping)
            return;
        auto& waiting = m_shared->waiting;
        auto same = key.empty() ? waiting.end()
                                : std::find_if(waiting.begin(), waiting.end(),
                                               [&](const Shared::Entry& e) { return e.key == key; });
        if (same != waiting.end())
            same->job = std::move(job);
        else
            waiting.push_back({std::move(job), std::move(key)});
    }
    m_shared->wake.notify_one();
    if (!m_busy) {
        m_busy = true;
        emit busyChanged(true);
    }
}

bool DeviceWriteQueue::busy() const
{
    return m_busy;
}

void DeviceWriteQueue::finished(int result, bool idle)
{
    emit jobFinished(result);
    if (!idle)
        return;
    // Another job may have been posted since the worker looked.
    {
        std::lock_guard lock(m_shared->mutex);
        if (m_shared->running || !m_shared->waiting.empty())
            return;
    }
    if (m_busy) {
        m_busy = false;
        emit busyChanged(false);
    }
}

} // namespace vantorix::ui
