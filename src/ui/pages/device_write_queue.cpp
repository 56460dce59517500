#include "device_write_queue.h"

#include <mutex>

#include <QMetaObject>

#include "devices/device_work_queue.h"

namespace vantorix::ui {

// What a queued job shares with the queue: cleared when the queue stops, so
// a job that starts later does nothing and reports to nobody.
struct DeviceWriteQueue::Shared {
    std::mutex mutex;
    DeviceWriteQueue* owner = nullptr;
};

DeviceWriteQueue::DeviceWriteQueue(DeviceWorkQueue& work, std::recursive_mutex& modelLock, QObject* parent)
    : QObject(parent), m_work(work), m_modelLock(modelLock), m_shared(std::make_shared<Shared>())
{
    m_shared->owner = this;
}

DeviceWriteQueue::~DeviceWriteQueue()
{
    stop();
}

void DeviceWriteQueue::stop()
{
    std::lock_guard lock(m_shared->mutex);
    m_shared->owner = nullptr;
}

void DeviceWriteQueue::post(Job job, std::string key)
{
    {
        std::lock_guard lock(m_shared->mutex);
        if (!m_shared->owner)
            return;
    }
    std::shared_ptr<Shared> shared = m_shared;
    std::recursive_mutex* modelLock = &m_modelLock;
    auto run = [shared, modelLock, job = std::move(job)] {
        {
            std::lock_guard lock(shared->mutex);
            if (!shared->owner)
                return;
        }
        int result = 0;
        {
            std::lock_guard model(*modelLock);
            result = job();
        }
        std::lock_guard lock(shared->mutex);
        if (DeviceWriteQueue* owner = shared->owner)
            QMetaObject::invokeMethod(owner, [owner, result] { owner->finished(result); }, Qt::QueuedConnection);
    };
    // A replaced job never finishes: it is counted once, as the one that
    // took its place.
    if (m_work.post(std::move(run), key.empty() ? std::string() : "page:" + key) != DeviceWorkQueue::Posted::Queued)
        return;
    if (m_pending++ == 0)
        emit busyChanged(true);
}

bool DeviceWriteQueue::busy() const
{
    return m_pending > 0;
}

void DeviceWriteQueue::finished(int result)
{
    emit jobFinished(result);
    if (m_pending > 0 && --m_pending == 0)
        emit busyChanged(false);
}

} // namespace vantorix::ui
