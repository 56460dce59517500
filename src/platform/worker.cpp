#include "worker.h"

#include <condition_variable>
#include <mutex>

#include <pthread.h>

namespace vantorix {

// Shared with the thread so that a detached thread never touches a dead Worker.
struct Worker::State {
    StopEvent stop;
    std::mutex mutex;
    std::condition_variable endedChanged;
    bool ended = false;
};

Worker::~Worker()
{
    stop();
}

void Worker::start(Body body, std::string name)
{
    stop();
    auto state = std::make_shared<State>();
    m_state = state;
    m_thread = std::thread([state, body = std::move(body), name = std::move(name)] {
        constexpr std::size_t kNameLimit = 15; // the kernel keeps 16 bytes with the terminator
        pthread_setname_np(pthread_self(), name.substr(0, kNameLimit).c_str());
        body(state->stop);
        {
            std::lock_guard lock(state->mutex);
            state->ended = true;
        }
        state->endedChanged.notify_all();
    });
}

Worker::StopResult Worker::stop(std::chrono::milliseconds bound)
{
    if (!m_state)
        return StopResult::NotRunning;
    auto state = std::move(m_state);
    state->stop.set();
    bool ended;
    {
        std::unique_lock lock(state->mutex);
        ended = state->endedChanged.wait_for(lock, bound, [&] { return state->ended; });
    }
    if (m_thread.get_id() == std::this_thread::get_id()) {
        // A body that stops its own worker cannot join itself.
        m_thread.detach();
        return StopResult::Ended;
    }
    if (ended) {
        m_thread.join();
        return StopResult::Ended;
    }
    m_thread.detach();
    return StopResult::TimedOut;
}

void Worker::requestStop()
{
    if (m_state)
        m_state->stop.set();
}

bool Worker::running() const
{
    if (!m_state)
        return false;
    std::lock_guard lock(m_state->mutex);
    return !m_state->ended;
}

} // namespace vantorix
