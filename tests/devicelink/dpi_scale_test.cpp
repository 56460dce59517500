/*
 * Tests the mapping between DPI slider positions and DPI values for a sensor scale, reading typed
 * DPI text back to a position, and building the scale from the device information block. The
 * round-trip test relies on DpiOfPosition and PositionOfDpiText inverting each other on every
 * valid position.
 */
#include "devicelink/dpi_scale.h"

#include <gtest/gtest.h>

namespace vantorix {
namespace {

// The expected rows fit two ranges: positions 0..48 climb by the step (100 + 100·p, up to 4900)
// and from 49 by twice the step (5100 + 200·(p−49), so 73 gives 9900).
constexpr DpiScale kTwoRange{.sensorCode = 0x3325, .step = 100, .highestPosition = 73, .lowest = 100};
// This scale climbs by 50 throughout: 50 + 50·100 = 5050 at the top.
constexpr DpiScale kOneRange{.sensorCode = 0x3389, .step = 50, .highestPosition = 100, .lowest = 50};

TEST(DpiScale, PositionsShowTheirDpi)
{
    struct Row {
        DpiScale scale;
        int position;
        int dpi;
    };
    // Positions outside the scale clamp: 523 gives the top value 9900 and -1 the lowest, 100.
    const Row rows[] = {
        {kTwoRange, 0, 100},   {kTwoRange, 48, 4900}, {kTwoRange, 49, 5100},
        {kTwoRange, 73, 9900}, {kOneRange, 0, 50},    {kOneRange, 49, 2500},
        {kOneRange, 100, 5050}, {kTwoRange, 523, 9900}, {kTwoRange, -1, 100},
    };
    for (const Row& row : rows)
        EXPECT_EQ(DpiOfPosition(row.scale, row.position), row.dpi) << row.position;
}

TEST(DpiScale, EveryShownDpiTypedBackGivesItsPosition)
{
    // Every position from 0 to the highest must survive DPI-to-text-to-position unchanged.
    for (const DpiScale& scale : {kTwoRange, kOneRange}) {
        for (int position = 0; position <= scale.highestPosition; ++position) {
            const int dpi = DpiOfPosition(scale, position);
            EXPECT_EQ(PositionOfDpiText(scale, std::to_string(dpi)), position) << dpi;
        }
    }
}

TEST(DpiScale, TypedTextRoundsDownAndReadsOnlyItsLeadingDigits)
{
    struct Row {
        std::string_view text;
        int position;
    };
    // Empty or non-numeric text and values below the lowest DPI give 0; 4950 and 5000 both round
    // down to 48 (4900); 5299 stays at 49 (5100); "1600dpi" reads 1600, (1600−100)/100 = 15; and
    // values too large even for 64 bits clamp to 73.
    const Row rows[] = {
        {"", 0}, {"abc", 0}, {"40", 0}, {"199", 0}, {"4950", 48}, {"5000", 48},
        {"5299", 49}, {"5300", 50}, {"1600dpi", 15}, {"99999", 73}, {"99999999999999999999", 73},
    };
    for (const Row& row : rows)
        EXPECT_EQ(PositionOfDpiText(kTwoRange, row.text), row.position) << row.text;
}

TEST(DpiScale, ADeviceWithoutAStepHasOnlyPositionZero)
{
    // A value-initialised scale has step 0: every text maps to position 0 and every position to 0
    // DPI.
    const DpiScale none{};
    EXPECT_EQ(PositionOfDpiText(none, "800"), 0);
    EXPECT_EQ(DpiOfPosition(none, 5), 0);
}

TEST(DpiScale, TakenFromTheInformationBlock)
{
    // The sensor code is stored low byte first: 0x25 then 0x33 reads as 0x3325.
    std::array<std::uint8_t, device_info::kSize> info{};
    info[device_info::kSensorCodeAt] = 0x25;
    info[device_info::kSensorCodeAt + 1] = 0x33;
    info[device_info::kDpiStepAt] = 100;
    info[device_info::kDpiMaxPositionAt] = 73;
    info[device_info::kDpiMinimumAt] = 100;
    const DpiScale scale = DpiScaleOf(info);
    EXPECT_EQ(scale.sensorCode, 0x3325);
    EXPECT_EQ(scale.step, 100);
    EXPECT_EQ(scale.highestPosition, 73);
    EXPECT_EQ(scale.lowest, 100);
}

} // namespace
} // namespace vantorix
