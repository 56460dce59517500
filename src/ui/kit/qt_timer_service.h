#pragma once

#include <atomic>
#include <chrono>
#include <map>
#include <memory>

#include "platform/timer_service.h"

class QObject;
class QTimer;

namespace vantorix::ui {

// The timer service of the Qt event loop: callbacks run on the thread that
// built it (the UI thread). Timers may be started and cancelled from any
// thread; from another thread the request is queued to the UI thread.
// Destroying the service stops every timer.
class QtTimerService final : public TimerService {
public:
    QtTimerService();
    ~QtTimerService() override;

    TimerId startTimer(std::chrono::milliseconds delay, TimerRepeat repeat, Callback callback,
                       TimerPrecision precision = TimerPrecision::Precise) override;
    void cancelTimer(TimerId id) override;
    std::chrono::milliseconds now() const override;

private:
    struct Entry {
        QTimer* timer;
        TimerRepeat repeat;
        Callback callback;
    };
    bool onOwnThread() const;
    void startHere(TimerId id, std::chrono::milliseconds delay, TimerRepeat repeat, TimerPrecision precision,
                   Callback callback);
    void cancelHere(TimerId id);
    void fire(TimerId id);

    std::unique_ptr<QObject> m_context;
    std::map<TimerId, Entry> m_timers; // own thread only
    std::atomic<TimerId> m_lastId{kNoTimer};
    std::chrono::steady_clock::time_point m_start;
};

} // namespace vantorix::ui
