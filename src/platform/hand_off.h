#pragma once

#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>

#include "dispatcher.h"
#include "stop_event.h"

namespace vantorix {

// Hands a task from a worker to the UI thread and waits until it has run, as
// Dispatcher::send does, but gives up when the worker's stop event is set: a
// UI thread that is busy stopping that very worker would otherwise wait for
// it forever. A task given up on before it started never runs.
class HandOff {
public:
    explicit HandOff(Dispatcher& dispatcher);
    ~HandOff();

    // True when the task ran; false when `stop` was set first.
    bool run(std::function<void()> task, const StopEvent& stop);

    // Makes every task not yet started a no-op (call before the owner dies).
    void cancelAll();

private:
    struct Shared {
        std::mutex mutex;
        std::condition_variable done;
        bool cancelled = false;
    };
    Dispatcher& m_dispatcher;
    std::shared_ptr<Shared> m_shared;
};

} // namespace vantorix
