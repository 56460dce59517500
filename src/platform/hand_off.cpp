/*
 * Lets a worker run a task on the UI thread and wait for it, while still giving up when the
 * worker's stop event is set or the HandOff is cancelled. Each call shares a per-call State with
 * the posted lambda. The lambda also holds the shared mutex, condition and cancelled flag, so it
 * stays valid after the HandOff is gone.
 */
#include "hand_off.h"

#include <chrono>

namespace vantorix {

HandOff::HandOff(Dispatcher& dispatcher) : m_dispatcher(dispatcher), m_shared(std::make_shared<Shared>()) {}

HandOff::~HandOff()
{
    cancelAll();
}

void HandOff::cancelAll()
{
    std::lock_guard lock(m_shared->mutex);
    m_shared->cancelled = true;
    m_shared->done.notify_all();
}

bool HandOff::run(std::function<void()> task, const StopEvent& stop)
{
    struct State {
        bool started = false;
        bool finished = false;
        bool abandoned = false;
    };
    auto state = std::make_shared<State>();
    // The lambda keeps its own copy of the shared pointer, so a task still queued after this
    // HandOff is destroyed finds the cancelled flag and does nothing.
    auto shared = m_shared;
    m_dispatcher.post([shared, state, task = std::move(task)] {
        {
            std::lock_guard lock(shared->mutex);
            // Started and abandoned change only under the mutex. Either the task starts and the
            // worker waits for it, or the worker abandons it and the task never runs.
            if (shared->cancelled || state->abandoned)
                return;
            state->started = true;
        }
        task();
        std::lock_guard lock(shared->mutex);
        state->finished = true;
        shared->done.notify_all();
    });
    std::unique_lock lock(shared->mutex);
    for (;;) {
        // Finished is tested first, so a task that has already run reports true even if cancel or
        // stop came afterwards.
        if (state->finished)
            return true;
        if (shared->cancelled) {
            state->abandoned = true;
            return false;
        }
        if (stop.isSet() && !state->started) {
            state->abandoned = true;
            return false;
        }
        // The stop event has no link to this condition, so look at it again
        // after a short wait; a started task is always waited for.
        shared->done.wait_for(lock, std::chrono::milliseconds(20));
    }
}

} // namespace vantorix
