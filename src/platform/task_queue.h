#pragma once

#include <chrono>
#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <thread>

#include "dispatcher.h"

namespace vantorix {

// The send/post queue behind every Dispatcher that is not Qt's: any thread
// queues tasks, the owner thread runs them with runOne() and sleeps in wait()
// while there is nothing to do. Thread-safe.
class TaskQueue {
public:
    using Task = Dispatcher::Task;

    // The constructing thread owns the queue until setOwner() names another.
    TaskQueue();
    TaskQueue(const TaskQueue&) = delete;
    TaskQueue& operator=(const TaskQueue&) = delete;

    void setOwner(std::thread::id owner);

    // Dispatcher::send: on the owner thread the task runs at once; elsewhere
    // it is queued and the call returns once it has run. After close() a
    // task that has not started never runs and send() returns without it; a
    // task that has started is always waited for, as it may use the
    // sender's frame.
    void send(Task task);
    // Dispatcher::post: queues the task and returns; dropped after close().
    void post(Task task);

    // Runs the oldest queued task on the calling thread; false when none was
    // queued.
    bool runOne();

    // Blocks until a task is queued, wake() or close() is called, or the
    // deadline passes. A wake() that came while nobody waited ends the next
    // wait at once, so the owner never sleeps through a change it was told of.
    void waitUntil(std::chrono::steady_clock::time_point deadline);
    void wait();
    void wake();

    // Drops every queued task and releases its sender; from now on tasks
    // are dropped as they come.
    void close();
    bool closed() const;

private:
    struct SendState {
        bool started = false;
        bool finished = false;
    };
    struct Queued {
        Task task;
        std::shared_ptr<SendState> sent; // null for post()
    };
    bool readyLocked() const { return !m_tasks.empty() || m_woken || m_closed; }

    mutable std::mutex m_mutex;
    std::condition_variable m_changed;
    std::deque<Queued> m_tasks;
    std::thread::id m_owner;
    bool m_woken = false;
    bool m_closed = false;
};

} // namespace vantorix
