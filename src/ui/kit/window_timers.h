#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <map>

#include "platform/timer_service.h"

namespace vantorix::ui {

// Timers known by a small integer id, as a window or control keeps them:
// setting an id that is already running restarts it with the new interval,
// killing it stops it, and the handler learns which id fired. A one-shot
// timer is no longer set when its handler runs, so the handler may set it
// again. Everything runs on the thread of the timer service (the UI thread).
class WindowTimers {
public:
    using Handler = std::function<void(int id)>;

    WindowTimers(TimerService& service, Handler handler);
    ~WindowTimers();
    WindowTimers(const WindowTimers&) = delete;
    WindowTimers& operator=(const WindowTimers&) = delete;

    void set(int id, std::chrono::milliseconds interval, TimerRepeat repeat = TimerRepeat::Every);
    void kill(int id);
    void killAll();
    bool isSet(int id) const { return m_armed.count(id) != 0; }

private:
    struct Armed {
        TimerId serviceId;
        std::uint64_t generation;
        TimerRepeat repeat;
    };
    void fired(int id, std::uint64_t generation);

    TimerService& m_service;
    Handler m_handler;
    std::map<int, Armed> m_armed;
    std::uint64_t m_generation = 0;
};

} // namespace vantorix::ui
