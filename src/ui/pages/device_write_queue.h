#pragma once

#include <functional>
#include <memory>
#include <string>

#include <QObject>

#include "platform/worker.h"

namespace vantorix::ui {

// Runs one device's writes off the UI thread, one at a time and in the order
// they were posted, so the window never waits for a device. Each job returns
// the house result (1 success); its result comes back on the UI thread.
class DeviceWriteQueue : public QObject {
    Q_OBJECT
public:
    using Job = std::function<int()>;

    explicit DeviceWriteQueue(QObject* parent = nullptr);
    // Drops the jobs still waiting and waits for the running one (bounded).
    ~DeviceWriteQueue() override;

    // Queues `job`. A job posted under a non-empty `key` replaces one with the
    // same key that has not started yet: a slider dragged across ten values
    // writes its last value, not all ten.
    void post(Job job, std::string key = {});
    // A job is waiting or running.
    bool busy() const;
    // Drops the waiting jobs, waits for the running one (bounded) and takes
    // no more: for a window that is about to let its devices go.
    void stop();

Q_SIGNALS:
    // On the UI thread: the queue became busy, or ran out of work.
    void busyChanged(bool busy);
    // On the UI thread: a job ended with `result`.
    void jobFinished(int result);

private:
    struct Shared;
    void run(const StopEvent& stop);
    void finished(int result, bool idle);

    std::shared_ptr<Shared> m_shared;
    Worker m_worker;
    bool m_busy = false;
};

} // namespace vantorix::ui
