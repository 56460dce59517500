#pragma once

#include <functional>

namespace vantorix {

// Hands work to the UI thread. Workers use it where a desktop program would
// send or post a window message.
class Dispatcher {
public:
    using Task = std::function<void()>;
    virtual ~Dispatcher() = default;

    // Runs the task on the UI thread and returns after it has run. Called on
    // the UI thread itself, the task runs at once.
    virtual void send(Task task) = 0;

    // Queues the task for the UI thread and returns at once.
    virtual void post(Task task) = 0;
};

} // namespace vantorix
