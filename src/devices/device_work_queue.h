#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <string>

#include "platform/worker.h"

namespace vantorix {

// One device's serial work: the device list's timed reads and frames and the
// window's writes run here, one at a time and in the order they were posted,
// so the window never waits for the device and no two operations interleave
// on its channel. The thread starts with the first job.
class DeviceWorkQueue {
public:
    using Job = std::function<void()>;

    DeviceWorkQueue();
    // Stops with the default bound.
    ~DeviceWorkQueue();
    DeviceWorkQueue(const DeviceWorkQueue&) = delete;
    DeviceWorkQueue& operator=(const DeviceWorkQueue&) = delete;

    enum class Posted { Queued, Replaced, Refused };
    // Queues `job`; refused once the queue has stopped. A job posted under a
    // non-empty `key` replaces a waiting one of the same key in its place in
    // line: a slider dragged across ten values writes its last value, and a
    // frame that is still waiting is simply the newer frame.
    Posted post(Job job, std::string key = {});

    // Drops the waiting jobs, waits at most `bound` for the running one and
    // takes no more.
    Worker::StopResult stop(std::chrono::milliseconds bound = Worker::kDefaultBound);

    // Nothing waits and nothing runs.
    bool idle() const;
    // Waits at most `bound` until idle; true when it is.
    bool waitIdle(std::chrono::milliseconds bound) const;
    // The calling thread is the queue's own.
    bool onQueueThread() const;
    // The thread is still running, also one that overran its stop bound:
    // while it runs, what its jobs use must stay.
    bool threadAlive() const;

private:
    struct Shared;
    // The body owns the shared state, never the queue, so a thread left
    // running past its stop bound touches nothing that is gone.
    static void runJobs(const std::shared_ptr<Shared>& shared, const StopEvent& stop);

    std::shared_ptr<Shared> m_shared;
    Worker m_worker;
};

} // namespace vantorix
