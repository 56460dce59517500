#include "battery_notices.h"

#include <algorithm>
#include <iterator>
#include <utility>

#include "devices/power_display.h"

namespace vantorix {
namespace {

constexpr int kFullLevel = 100;

struct Threshold {
    int level;
    BatteryNotice notice;
};

// The lowest first: a fall through both at once raises only the graver notice.
constexpr Threshold kThresholds[] = {
    {BatteryNotices::kVeryLowLevel, BatteryNotice::VeryLow},
    {BatteryNotices::kLowLevel, BatteryNotice::Low},
};

bool charging(const BatteryReading& r)
{
    return r.state == static_cast<std::uint8_t>(PowerState::Charging);
}

bool full(const BatteryReading& r)
{
    return r.level >= kFullLevel || r.state == static_cast<std::uint8_t>(PowerState::Powered);
}

} // namespace

BatteryReading MakeBatteryReading(const PowerStatusBytes& status, bool wirelessCapable)
{
    BatteryReading reading;
    reading.level = std::min<int>(status[kStatusBattery], kFullLevel);
    reading.state = status[kStatusPowerState];
    // The same rule as the power item, so a notice never speaks of a battery
    // the window does not show.
    reading.batteryShown = MakePowerDisplay(status, wirelessCapable, false).layoutVisible;
    return reading;
}

std::optional<BatteryNotice> BatteryNotices::statusArrived(int device, const BatteryReading& reading)
{
    if (!reading.batteryShown) {
        m_last.erase(device);
        return std::nullopt;
    }
    const auto [entry, first] = m_last.try_emplace(device, reading);
    if (first)
        return std::nullopt;
    const BatteryReading previous = std::exchange(entry->second, reading);

    if (charging(previous) && previous.level < kFullLevel && full(reading))
        return BatteryNotice::Charged;
    const auto crossed = std::find_if(std::begin(kThresholds), std::end(kThresholds), [&](const Threshold& t) {
        return previous.level > t.level && reading.level <= t.level;
    });
    if (crossed != std::end(kThresholds))
        return crossed->notice;
    return std::nullopt;
}

} // namespace vantorix
