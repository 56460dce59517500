#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <thread>

#include "stop_event.h"

namespace vantorix {

// One worker thread with its own stop event. The body receives the event and
// must return soon after it is set; it blocks on the event or on its I/O, never
// spinning to look.
class Worker {
public:
    using Body = std::function<void(const StopEvent& stop)>;

    enum class StopResult {
        NotRunning, // nothing was started
        Ended,      // the thread ended within the bound and was joined
        TimedOut,   // the bound passed; the thread was detached and runs out on its own
    };

    Worker() = default;
    ~Worker();
    Worker(const Worker&) = delete;
    Worker& operator=(const Worker&) = delete;

    // Starts the body on a new thread with a fresh stop event. A running body
    // is stopped first, with the default bound. The name (at most 15
    // characters are kept) is what ps, top and the idle benchmark show.
    void start(Body body, std::string name = "worker");

    // Signals the stop event and waits at most `bound` for the thread to end.
    // Threads cannot be killed, so one that overruns is detached and runs on
    // after this returns: a body that may overrun must own or share every
    // object it uses (capture a shared_ptr, not a reference to a local or to
    // the object being torn down).
    StopResult stop(std::chrono::milliseconds bound = kDefaultBound);

    // Signals the stop event without waiting, for a body that must also be
    // woken from its I/O before stop() waits for it.
    void requestStop();

    bool running() const;

    static constexpr std::chrono::milliseconds kDefaultBound{1000};

private:
    struct State;
    std::shared_ptr<State> m_state;
    std::thread m_thread;
};

} // namespace vantorix
