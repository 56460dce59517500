/*
 * Checks the lighting tables and helpers against fixed expected values. Advance steps a phase byte
 * forward or backward and wraps it at a limit. The colour wheel and the breathing curve are
 * checked at their borders and by shape. The level lookups are checked to hold out-of-range levels
 * at the last entry. Each loop streams its inputs into the failure message so that a failing row
 * can be told apart.
 */
#include "lighting/advance.h"
#include "lighting/lighting_tables.h"

#include <algorithm>

#include <gtest/gtest.h>

using namespace vantorix;

TEST(AdvanceTest, StepsAndWrapsInBothDirections)
{
    struct Case {
        std::uint8_t direction, limit, value, step, expected;
    };
    // The arithmetic is on bytes. In {0, 96, 1, 3}, 1 - 3 wraps to 254, which counts as having
    // gone below 0, so the result is 96 - 3 = 93. A value already above the limit wraps the same
    // way: to 0 going forward and to 127 going backward.
    const Case cases[] = {
        {1, 128, 127, 1, 0},   // forward reaching the limit wraps to 0
        {0, 128, 0, 1, 127},   // backward below 0 wraps to limit - step
        {1, 128, 5, 1, 6},
        {0, 128, 5, 1, 4},
        {1, 192, 191, 1, 0},
        {0, 192, 0, 1, 191},
        {1, 96, 94, 3, 0},     // overshooting the limit also wraps to 0
        {0, 96, 1, 3, 93},     // 1 - 3 is 254 as a byte: not below the limit
        {7, 192, 10, 1, 11},   // any non-zero direction is forward
        {1, 128, 200, 1, 0},   // a phase left above the limit by another effect
        {0, 128, 200, 1, 127},
    };
    for (const Case& c : cases) {
        // The int casts print the byte fields as numbers rather than as characters.
        EXPECT_EQ(Advance(c.direction, c.limit, c.value, c.step), c.expected)
            << "direction " << int(c.direction) << " limit " << int(c.limit) << " value " << int(c.value)
            << " step " << int(c.step);
    }
}

TEST(ColourWheelTest, RunBordersFollowTheRamps)
{
    struct Case {
        std::size_t index;
        Rgb colour;
    };
    // The 192 entries form six runs of 32. Each border pair, such as 31 and 32, checks where one
    // channel finishes its ramp and where the next run's ramp begins.
    const Case cases[] = {
        {0, {255, 1, 0}},    {31, {255, 255, 0}}, {32, {248, 255, 0}},  {63, {0, 255, 0}},
        {64, {0, 255, 1}},   {95, {0, 255, 255}}, {96, {0, 248, 255}},  {127, {0, 0, 255}},
        {128, {1, 0, 255}},  {159, {255, 0, 255}}, {160, {255, 0, 248}}, {191, {255, 0, 0}},
        {9, {255, 32, 0}},   {44, {104, 255, 0}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(kColourWheel[c.index], c.colour) << "entry " << c.index;
}

TEST(ColourWheelTest, EveryEntryHasOneFullChannel)
{
    for (std::size_t i = 0; i < kWheelSize; ++i) {
        const Rgb c = kColourWheel[i];
        EXPECT_TRUE(c.red == 255 || c.green == 255 || c.blue == 255) << "entry " << i;
    }
}

TEST(BreathingCurveTest, RisesToFullAndMirrorsBack)
{
    // The curve has 128 entries, and its second half mirrors the first, so entry i equals entry
    // 127 - i. Entries 10 and 11 show the rise taking a step larger than one.
    EXPECT_EQ(kBreathingCurve[0], 0);
    EXPECT_EQ(kBreathingCurve[10], 10);
    EXPECT_EQ(kBreathingCurve[11], 12);
    EXPECT_EQ(kBreathingCurve[63], 255);
    EXPECT_EQ(kBreathingCurve[64], 255);
    EXPECT_EQ(kBreathingCurve[127], 0);
    EXPECT_TRUE(std::is_sorted(kBreathingCurve.begin(), kBreathingCurve.begin() + 64));
    for (std::size_t i = 0; i < 64; ++i)
        EXPECT_EQ(kBreathingCurve[i], kBreathingCurve[127 - i]) << "entry " << i;
}

TEST(LightingTablesTest, LookupsClampLevelsAndIndicesFromFiles)
{
    struct Case {
        std::uint8_t level;
        std::uint8_t brightness;
        int interval;
    };
    // Levels 0 to 4 make up the table, and 5 and 255 both return level 4's values.
    const Case cases[] = {
        {0, 30, 28}, {1, 80, 23}, {2, 135, 18}, {3, 195, 13}, {4, 255, 7},
        {5, 255, 7}, {255, 255, 7}, // beyond the table: the last level
    };
    for (const Case& c : cases) {
        EXPECT_EQ(brightnessLevel(c.level), c.brightness) << "level " << int(c.level);
        EXPECT_EQ(speedInterval(c.level), c.interval) << "speed " << int(c.level);
    }
    // Each half period is the level's speed interval times 200 ms: 28 gives 5600 and 7 gives 1400.
    EXPECT_EQ(blinkHalfPeriod(0), std::chrono::milliseconds(5600));
    EXPECT_EQ(blinkHalfPeriod(4), std::chrono::milliseconds(1400));

    EXPECT_EQ(fixedColour(0), (Rgb{0, 255, 180}));
    EXPECT_EQ(fixedColour(3), (Rgb{255, 0, 0}));
    // Colour indices 4 and 160 give the same colour as index 0.
    EXPECT_EQ(fixedColour(4), fixedColour(0));
    EXPECT_EQ(fixedColour(160), fixedColour(0));
    EXPECT_EQ(wheelColour(192), kColourWheel[0]);
}
