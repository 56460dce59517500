#include "lighting_schedule.h"

#include <algorithm>
#include <limits>

#include "lighting_tables.h"

namespace vantorix {

namespace {

// Under PerLed the count only grows; it stops here instead of overflowing,
// which changes nothing since any count past the longest interval is due.
constexpr int kCountCeiling = std::numeric_limits<int>::max() / 2;

int addTicks(int count, int ticks)
{
    return std::min(count, kCountCeiling - ticks) + ticks;
}

} // namespace

LightingSchedule::LightingSchedule(std::span<const LightingStep> modeSteps)
    : m_modeSteps(modeSteps)
{
}

LightingStep LightingSchedule::stepFor(std::uint8_t mode) const
{
    return mode < m_modeSteps.size() ? m_modeSteps[mode] : LightingStep::PerLed;
}

LightingStep LightingSchedule::tick(std::uint8_t mode, std::uint8_t speed)
{
    return advance(1, mode, speed).runs > 0 ? stepFor(mode) : LightingStep::None;
}

LightingSchedule::Due LightingSchedule::advance(int ticks, std::uint8_t mode, std::uint8_t speed)
{
    if (ticks <= 0)
        return {};
    const LightingStep step = stepFor(mode);
    if (step == LightingStep::PerLed) {
        m_count = addTicks(m_count, std::min(ticks, kCountCeiling));
        return {step, ticks};
    }
    const int interval = speedInterval(speed);
    const int first = std::max(1, interval - m_count); // tick on which the count reaches the interval
    if (ticks < first) {
        m_count += ticks;
        return {LightingStep::None, 0};
    }
    const int after = ticks - first;
    m_count = after % interval;
    return {step, 1 + after / interval};
}

int LightingSchedule::ticksUntilDue(std::uint8_t mode, std::uint8_t speed) const
{
    if (stepFor(mode) == LightingStep::PerLed)
        return 1;
    return std::max(1, speedInterval(speed) - m_count);
}

} // namespace vantorix
