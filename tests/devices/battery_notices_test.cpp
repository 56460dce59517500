/*
 * Checks BatteryNotices, which turns each device's battery readings into at most one notice per
 * reading, and MakeBatteryReading, which builds a reading from power status bytes. Low is raised
 * when the level falls from above 15 to 15 or less, and VeryLow likewise at 5, but only after an
 * earlier reading. Charged is raised once per charge, when charging reaches 100 or the device
 * moves from charging to powered. Readings are followed per device number.
 */
#include <optional>
#include <vector>

#include <gtest/gtest.h>

#include "devices/battery_notices.h"

using namespace vantorix;

namespace {

constexpr std::uint8_t kPowered = static_cast<std::uint8_t>(PowerState::Powered);
constexpr std::uint8_t kCharging = static_cast<std::uint8_t>(PowerState::Charging);
constexpr std::uint8_t kOnBattery = static_cast<std::uint8_t>(PowerState::OnBattery);

BatteryReading onBattery(int level)
{
    // A reading is the level, the power state and whether a battery is shown.
    return {level, kOnBattery, true};
}

BatteryReading chargingAt(int level)
{
    return {level, kCharging, true};
}

BatteryReading poweredAt(int level)
{
    return {level, kPowered, true};
}

BatteryReading noBatteryShown(int level)
{
    // Powered with no battery shown, as MakeBatteryReading gives for a cable device.
    return {level, kPowered, false};
}

using Notice = std::optional<BatteryNotice>;
constexpr Notice kNone = std::nullopt;

} // namespace

TEST(BatteryNoticesTest, SequencesOfReadingsRaiseTheirNotices)
{
    struct Step {
        BatteryReading reading;
        Notice notice;
    };
    struct Case {
        const char* name;
        std::vector<Step> steps;
    };
    // Each case runs its readings in order on a fresh BatteryNotices and expects each step's
    // notice. A fall through both thresholds in one step yields only VeryLow. A reading at 100
    // while charging after completion raises nothing. A reading with no battery shown drops what
    // was known, so the next reading sets a new starting point.
    const Case cases[] = {
        {"16 to 15 raises one, staying raises none",
         {{onBattery(16), kNone}, {onBattery(15), BatteryNotice::Low}, {onBattery(15), kNone}, {onBattery(14), kNone}}},
        {"15 and 5 each once on the way down",
         {{onBattery(40), kNone}, {onBattery(15), BatteryNotice::Low}, {onBattery(9), kNone},
          {onBattery(6), kNone}, {onBattery(5), BatteryNotice::VeryLow}, {onBattery(1), kNone}}},
        {"a rise above and a new fall raise again",
         {{onBattery(16), kNone}, {onBattery(15), BatteryNotice::Low}, {onBattery(16), kNone},
          {onBattery(15), BatteryNotice::Low}}},
        {"a fall through both at once raises the graver only",
         {{onBattery(20), kNone}, {onBattery(4), BatteryNotice::VeryLow}, {onBattery(3), kNone}}},
        {"the first reading only sets where the device stands",
         {{onBattery(4), kNone}, {onBattery(4), kNone}, {onBattery(3), kNone}}},
        {"rising never raises a low notice",
         {{onBattery(3), kNone}, {onBattery(5), kNone}, {onBattery(15), kNone}, {onBattery(60), kNone}}},
        {"charging to 100 completes once",
         {{chargingAt(97), kNone}, {chargingAt(99), kNone}, {chargingAt(100), BatteryNotice::Charged},
          {poweredAt(100), kNone}, {chargingAt(100), kNone}}},
        {"charging that the device calls done completes below 100",
         {{chargingAt(80), kNone}, {poweredAt(98), BatteryNotice::Charged}}},
        {"unplugging while charging is no completion",
         {{chargingAt(60), kNone}, {onBattery(60), kNone}}},
        {"full without charging first is no completion",
         {{onBattery(90), kNone}, {poweredAt(100), kNone}}},
        {"each new charge completes again",
         {{chargingAt(90), kNone}, {poweredAt(100), BatteryNotice::Charged}, {onBattery(80), kNone},
          {chargingAt(81), kNone}, {chargingAt(100), BatteryNotice::Charged}}},
        {"a link lost at 20 and back at 12 has crossed 15",
         {{onBattery(20), kNone}, {onBattery(12), BatteryNotice::Low}}},
        {"on its cable the device is forgotten, its next reading is a first one",
         {{onBattery(20), kNone}, {noBatteryShown(10), kNone}, {onBattery(10), kNone}, {onBattery(5),
          BatteryNotice::VeryLow}}},
    };
    for (const Case& c : cases) {
        // The case name and the step number label any failure.
        SCOPED_TRACE(c.name);
        BatteryNotices notices;
        int stepIndex = 0;
        for (const Step& step : c.steps) {
            SCOPED_TRACE(stepIndex++);
            // Device number 0 stands for the single device of each case.
            EXPECT_EQ(notices.statusArrived(0, step.reading), step.notice);
        }
    }
}

TEST(BatteryNoticesTest, DevicesAreFollowedApart)
{
    BatteryNotices notices;
    EXPECT_EQ(notices.statusArrived(1, onBattery(16)), kNone);
    EXPECT_EQ(notices.statusArrived(2, onBattery(40)), kNone);
    EXPECT_EQ(notices.statusArrived(2, onBattery(15)), BatteryNotice::Low);
    EXPECT_EQ(notices.statusArrived(1, onBattery(16)), kNone) << "device 2's reading is not device 1's";
    // Device 1's last reading is still 16, so its fall to 15 raises Low even after device 2 raised
    // its own.
    EXPECT_EQ(notices.statusArrived(1, onBattery(15)), BatteryNotice::Low);
}

TEST(BatteryNoticesTest, StatusBytesGiveTheReadingThePowerItemShows)
{
    struct Case {
        PowerStatusBytes status;
        bool wirelessCapable;
        BatteryReading reading;
    };
    // A level above 100, such as 250, is cut to 100. A device that is not wireless capable shows a
    // battery in the case marked as on its receiver, whose fourth byte is 1. With that byte 0 and
    // powered, it shows none.
    const Case cases[] = {
        {{64, kOnBattery, 0, 0, 0, 0}, true, {64, kOnBattery, true}},
        {{64, kCharging, 0, 1, 0, 0}, false, {64, kCharging, true}}, // on its receiver
        {{64, kPowered, 0, 0, 0, 0}, false, {64, kPowered, false}},  // a cable device
        {{250, kOnBattery, 0, 0, 0, 0}, true, {100, kOnBattery, true}},
    };
    for (const Case& c : cases) {
        // Each field of the built reading is compared on its own.
        const BatteryReading reading = MakeBatteryReading(c.status, c.wirelessCapable);
        EXPECT_EQ(reading.level, c.reading.level);
        EXPECT_EQ(reading.state, c.reading.state);
        EXPECT_EQ(reading.batteryShown, c.reading.batteryShown);
    }
}
