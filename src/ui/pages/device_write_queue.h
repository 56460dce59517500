#pragma once

#include <functional>
#include <memory>
#include <mutex>
#include <string>

#include <QObject>

namespace vantorix {
class DeviceWorkQueue;
}

namespace vantorix::ui {

// A page's writes to its device, run on the device's work queue, so the
// window never waits for the device and the writes line up with the
// device's other work. Each job returns the house result (1 success); its
// result and the busy state come back on the UI thread.
class DeviceWriteQueue : public QObject {
    Q_OBJECT
public:
    using Job = std::function<int()>;

    // Each job runs under `modelLock`: it changes the profile data that the
    // window reads.
    DeviceWriteQueue(DeviceWorkQueue& work, std::recursive_mutex& modelLock, QObject* parent = nullptr);
    // Drops this page's jobs that have not started.
    ~DeviceWriteQueue() override;

    // Queues `job`. A job posted under a non-empty `key` replaces one with the
    // same key that has not started yet: a slider dragged across ten values
    // writes its last value, not all ten.
    void post(Job job, std::string key = {});
    // A job is waiting or running.
    bool busy() const;
    // Drops the jobs that have not started and takes no more: for a window
    // that is about to let its devices go.
    void stop();

Q_SIGNALS:
    // On the UI thread: the queue became busy, or ran out of work.
    void busyChanged(bool busy);
    // On the UI thread: a job ended with `result`.
    void jobFinished(int result);

private:
    struct Shared;
    void finished(int result);

    DeviceWorkQueue& m_work;
    std::recursive_mutex& m_modelLock;
    std::shared_ptr<Shared> m_shared;
    int m_pending = 0; // posted and not yet finished or replaced
};

} // namespace vantorix::ui
