#pragma once

#include <cstdint>
#include <map>
#include <optional>

#include "devicelink/power_status.h"

namespace vantorix {

// What a battery notice tells the user.
enum class BatteryNotice { Low, VeryLow, Charged };

// The part of a power status that battery notices look at.
struct BatteryReading {
    int level = 0;                          // percent, 0-100
    std::uint8_t state = 0;                 // a PowerState value as the device sent it
    bool batteryShown = false;              // the device's power item shows a battery
};

// The reading of a device's status bytes; `wirelessCapable` as for its power item.
BatteryReading MakeBatteryReading(const PowerStatusBytes& status, bool wirelessCapable);

// Decides when a battery-powered device deserves a desktop notice: its level
// falls to 15 % or to 5 % (one notice per fall; a rise above and a new fall
// raise it again), or charging completes (charging below 100 %, then full or
// "charged"). The first reading of a device only sets where it stands, so
// starting the program with a low mouse raises nothing; later readings,
// across a lost and regained link, compare with the last one seen, so a
// mouse that left at 20 % and came back at 12 % has crossed 15 % and says so.
// Readings of a device whose item shows no battery (on its cable) are
// forgotten. Plain state, run on one thread.
class BatteryNotices {
public:
    static constexpr int kLowLevel = 15;
    static constexpr int kVeryLowLevel = 5;
    // The user's switch in settings.ini: "[Notifications]" "Battery"=0 turns
    // the notices off; they are on when it is missing.
    static constexpr char kSettingSection[] = "Notifications";
    static constexpr char kSettingKey[] = "Battery";

    // The notice `reading` of device `device` raises, if any.
    std::optional<BatteryNotice> statusArrived(int device, const BatteryReading& reading);

private:
    std::map<int, BatteryReading> m_last;
};

} // namespace vantorix
