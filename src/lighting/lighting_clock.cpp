#include "lighting_clock.h"

namespace vantorix {

std::chrono::milliseconds SteadyLightingClock::now() const
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(
        std::chrono::steady_clock::now().time_since_epoch());
}

void SteadyLightingClock::sleepUntil(StopEvent& wake, std::chrono::milliseconds deadline)
{
    wake.waitUntil(std::chrono::steady_clock::time_point(deadline));
}

SteadyLightingClock& SteadyLightingClock::instance()
{
    static SteadyLightingClock clock;
    return clock;
}

void TimerLightingClock::sleepUntil(StopEvent& wake, std::chrono::milliseconds deadline)
{
    const std::chrono::milliseconds left = deadline - m_timers.now();
    if (left <= std::chrono::milliseconds::zero())
        return;
    const TimerId timer = m_timers.startTimer(left, TimerRepeat::Once, [&wake] { wake.set(); });
    ++m_sleeps;
    wake.wait();
    m_timers.cancelTimer(timer);
}

} // namespace vantorix
