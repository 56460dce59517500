/*
 * Time sources for lighting timing. SteadyLightingClock reads steady_clock milliseconds and waits
 * on a StopEvent until a deadline on that scale. TimerLightingClock sleeps by starting a one-shot
 * timer that sets the event, and registers each sleeper while it waits so that sleepersAtRest can
 * count them.
 */
#include "lighting_clock.h"

#include <algorithm>

namespace vantorix {

std::chrono::milliseconds SteadyLightingClock::now() const
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(
        std::chrono::steady_clock::now().time_since_epoch());
}

// The deadline shares now()'s scale, so it converts straight back to a steady_clock time point.
void SteadyLightingClock::sleepUntil(StopEvent& wake, std::chrono::milliseconds deadline)
{
    wake.waitUntil(std::chrono::steady_clock::time_point(deadline));
}

SteadyLightingClock& SteadyLightingClock::instance()
{
    // A function-local static gives one shared instance, initialised once on first use.
    static SteadyLightingClock clock;
    return clock;
}

void TimerLightingClock::sleepUntil(StopEvent& wake, std::chrono::milliseconds deadline)
{
    const std::chrono::milliseconds left = deadline - m_timers.now();
    // A deadline already reached returns at once, without a timer.
    if (left <= std::chrono::milliseconds::zero())
        return;
    const TimerId timer = m_timers.startTimer(left, TimerRepeat::Once, [&wake] { wake.set(); });
    {
        std::lock_guard lock(m_sleepersMutex);
        m_sleepers.push_back(&wake);
    }
    ++m_sleeps;
    // Posted only after the sleeper is registered, so whatever runs the notice finds it in
    // m_sleepers.
    if (m_asleepNotice)
        m_asleepNotice->post([] {});
    wake.wait();
    {
        std::lock_guard lock(m_sleepersMutex);
        std::erase(m_sleepers, &wake);
    }
    // Cancelling after wake-up keeps an unfired timer from later setting wake, which the lambda
    // holds by reference.
    m_timers.cancelTimer(timer);
}

// Counts registered sleepers whose event has not been set yet.
int TimerLightingClock::sleepersAtRest() const
{
    std::lock_guard lock(m_sleepersMutex);
    return static_cast<int>(
        std::count_if(m_sleepers.begin(), m_sleepers.end(), [](const StopEvent* wake) { return !wake->isSet(); }));
}

} // namespace vantorix
