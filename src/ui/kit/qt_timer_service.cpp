/*
 * Runs timer callbacks on the thread that built the service, keeping one QTimer per id, parented
 * to a private context object. Calls from other threads are queued to that context, so the timer
 * map is only touched there.
 */
#include "qt_timer_service.h"

#include <QObject>
#include <QThread>
#include <QTimer>

namespace vantorix::ui {

QtTimerService::QtTimerService()
    : m_context(std::make_unique<QObject>()), m_start(std::chrono::steady_clock::now())
{
}

QtTimerService::~QtTimerService()
{
    // Deleting the context drops its timers and any request still queued to it.
    m_context.reset();
}

bool QtTimerService::onOwnThread() const
{
    return QThread::currentThread() == m_context->thread();
}

TimerId QtTimerService::startTimer(std::chrono::milliseconds delay, TimerRepeat repeat, Callback callback,
                                  TimerPrecision precision)
{
    // Incremented atomically, so callers on different threads never get the same id, and a worker
    // gets its id before the queued start has run.
    const TimerId id = ++m_lastId;
    if (onOwnThread()) {
        startHere(id, delay, repeat, precision, std::move(callback));
    } else {
        QMetaObject::invokeMethod(
            m_context.get(),
            [this, id, delay, repeat, precision, callback = std::move(callback)]() mutable {
                startHere(id, delay, repeat, precision, std::move(callback));
            },
            Qt::QueuedConnection);
    }
    return id;
}

void QtTimerService::cancelTimer(TimerId id)
{
    if (onOwnThread())
        cancelHere(id);
    else
        QMetaObject::invokeMethod(m_context.get(), [this, id] { cancelHere(id); }, Qt::QueuedConnection);
}

std::chrono::milliseconds QtTimerService::now() const
{
    // Milliseconds since the service was built, on the steady clock so wall-clock changes do not
    // shift it.
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - m_start);
}

void QtTimerService::startHere(TimerId id, std::chrono::milliseconds delay, TimerRepeat repeat,
                               TimerPrecision precision, Callback callback)
{
    // Parented to the context, so resetting the context in the destructor deletes every remaining
    // timer.
    auto* timer = new QTimer(m_context.get());
    timer->setTimerType(precision == TimerPrecision::Coarse ? Qt::CoarseTimer : Qt::PreciseTimer);
    timer->setSingleShot(repeat == TimerRepeat::Once);
    timer->setInterval(delay);
    // With the context as receiver the lambda runs on its thread; it looks the id up on each
    // timeout rather than holding the entry.
    QObject::connect(timer, &QTimer::timeout, m_context.get(), [this, id] { fire(id); });
    m_timers[id] = {timer, repeat, std::move(callback)};
    timer->start();
}

void QtTimerService::cancelHere(TimerId id)
{
    const auto found = m_timers.find(id);
    // Unknown ids, including one-shot timers that already fired, are ignored.
    if (found == m_timers.end())
        return;
    found->second.timer->stop();
    // The timer may be the one whose timeout is running right now.
    found->second.timer->deleteLater();
    m_timers.erase(found);
}

void QtTimerService::fire(TimerId id)
{
    const auto found = m_timers.find(id);
    if (found == m_timers.end())
        return;
    // The callback may cancel this or any timer; keep a copy to run.
    const Callback callback = found->second.callback;
    if (found->second.repeat == TimerRepeat::Once) {
        found->second.timer->deleteLater();
        // The one-shot entry is gone before the callback runs, so cancelling it from inside the
        // callback does nothing.
        m_timers.erase(found);
    }
    if (callback)
        callback();
}

} // namespace vantorix::ui
