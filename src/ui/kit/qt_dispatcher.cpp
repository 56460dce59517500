/*
 * Runs tasks on the thread that built the dispatcher by queuing them to a context object living
 * there; send() also blocks its caller on a shared condition variable until the task ran or the
 * dispatcher closed.
 */
#include "qt_dispatcher.h"

#include <condition_variable>
#include <mutex>

#include <QObject>
#include <QThread>

namespace vantorix::ui {

struct QtDispatcher::State {
    std::mutex mutex;
    std::condition_variable changed;
    bool closed = false;
};

QtDispatcher::QtDispatcher()
    : m_context(std::make_unique<QObject>()), m_thread(m_context->thread()), m_state(std::make_shared<State>())
{
}

QtDispatcher::~QtDispatcher()
{
    {
        std::lock_guard lock(m_state->mutex);
        // Closing under the mutex and notifying afterwards wakes every waiting send(); deleting
        // the context then discards their queued tasks.
        m_state->closed = true;
    }
    m_state->changed.notify_all();
    m_context.reset();
}

void QtDispatcher::send(Task task)
{
    if (QThread::currentThread() == m_thread) {
        task();
        return;
    }
    // The waiter holds its own reference to the state, so the mutex and condition outlive a
    // dispatcher destroyed while it waits.
    auto state = m_state;
    auto finished = std::make_shared<bool>(false);
    {
        std::lock_guard lock(state->mutex);
        if (state->closed)
            return;
    }
    QMetaObject::invokeMethod(
        m_context.get(),
        [state, finished, task = std::move(task)] {
            task();
            {
                std::lock_guard lock(state->mutex);
                *finished = true;
            }
            state->changed.notify_all();
        },
        Qt::QueuedConnection);
    std::unique_lock lock(state->mutex);
    state->changed.wait(lock, [&] { return *finished || state->closed; });
}

void QtDispatcher::post(Task task)
{
    QMetaObject::invokeMethod(m_context.get(), std::move(task), Qt::QueuedConnection);
}

} // namespace vantorix::ui
