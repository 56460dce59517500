/*
 * Keeps timers known by id on top of a TimerService, and gives each arming a generation number so
 * that callbacks from timers already killed or re-set are ignored.
 */
#include "window_timers.h"

namespace vantorix::ui {

WindowTimers::WindowTimers(TimerService& service, Handler handler)
    : m_service(service), m_handler(std::move(handler))
{
}

WindowTimers::~WindowTimers()
{
    killAll();
}

void WindowTimers::set(int id, std::chrono::milliseconds interval, TimerRepeat repeat)
{
    kill(id);
    // Each arming gets a fresh generation, so a callback from this id's previous timer no longer
    // matches.
    const std::uint64_t generation = ++m_generation;
    const TimerId serviceId =
        m_service.startTimer(interval, repeat, [this, id, generation] { fired(id, generation); });
    m_armed[id] = {serviceId, generation, repeat};
}

void WindowTimers::kill(int id)
{
    const auto found = m_armed.find(id);
    if (found == m_armed.end())
        return;
    m_service.cancelTimer(found->second.serviceId);
    m_armed.erase(found);
}

void WindowTimers::killAll()
{
    for (const auto& [id, armed] : m_armed)
        m_service.cancelTimer(armed.serviceId);
    m_armed.clear();
}

void WindowTimers::fired(int id, std::uint64_t generation)
{
    const auto found = m_armed.find(id);
    // A timer killed or re-set after the service queued this call is stale.
    if (found == m_armed.end() || found->second.generation != generation)
        return;
    if (found->second.repeat == TimerRepeat::Once)
        m_armed.erase(found);
    if (m_handler)
        m_handler(id);
}

} // namespace vantorix::ui
