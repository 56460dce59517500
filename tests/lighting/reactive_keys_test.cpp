/*
 * Checks ReactiveKeys, which keeps one fade level per LED position and a marquee byte array.
 * FadeKey lowers one position's level by a step that depends on that level and the mode. The
 * trigger calls set a level to 255 wherever the marquee byte is non-zero. RotateMarquee and
 * rotateMarqueePrefix shift the marquee by one byte, and ResetReactive clears both arrays.
 */
#include "lighting/reactive_keys.h"

#include <vector>

#include <gtest/gtest.h>

using namespace vantorix;

TEST(ReactiveKeysTest, FadeStepDependsOnLevelAndMode)
{
    struct Case {
        int mode;
        std::uint8_t level;
        std::uint8_t after;
    };
    // In mode 0 the step shrinks as the level falls: 255 loses 40, 127 loses 30, 63 loses 15, 31
    // loses 8 and 16 loses 1. Mode 29 has more bands, where 144 loses 45 but 143 loses 40. Mode 6
    // matches mode 0 at 255 and 31 but matches mode 29 at 63 and 32.
    const Case cases[] = {
        {0, 255, 215}, {0, 128, 88}, {0, 127, 97}, {0, 64, 34}, {0, 63, 48}, {0, 32, 17},
        {0, 31, 23},   {0, 17, 9},   {0, 16, 15},  {0, 1, 0},   {0, 0, 0},
        {29, 255, 210}, {29, 144, 99}, {29, 143, 103}, {29, 128, 88}, {29, 127, 92}, {29, 112, 77},
        {29, 111, 81},  {29, 96, 66},  {29, 95, 70},   {29, 80, 55},  {29, 79, 59},  {29, 64, 44},
        {29, 63, 53},   {29, 32, 22},  {29, 31, 26},   {29, 17, 12},  {29, 16, 15},  {29, 0, 0},
        {6, 255, 215},  {6, 63, 53},   {6, 32, 22},    {6, 31, 23},   {6, 1, 0},     {30, 63, 53},
    };
    for (const Case& c : cases) {
        // A fresh object for each row keeps one row's fade from reaching the next.
        ReactiveKeys keys;
        keys.setFadeLevel(7, c.level);
        keys.FadeKey(7, c.mode);
        EXPECT_EQ(keys.fadeLevel(7), c.after) << "mode " << c.mode << " level " << int(c.level);
    }
}

TEST(ReactiveKeysTest, FadeFromFullInMode0)
{
    std::vector<int> levels;
    ReactiveKeys keys;
    keys.setFadeLevel(0, 255);
    // The cap of 100 steps ends the loop even if the level never reaches 0.
    while (keys.fadeLevel(0) != 0 && levels.size() < 100) {
        keys.FadeKey(0, 0);
        levels.push_back(keys.fadeLevel(0));
    }
    // The sequence takes steps of 40 down to 95, then 30, 15 and 8, then single steps from 12 down
    // to 0.
    const std::vector<int> expected{215, 175, 135, 95, 65, 35, 20, 12, 11, 10, 9, 8, 7, 6, 5, 4, 3, 2, 1, 0};
    EXPECT_EQ(levels, expected);
    EXPECT_EQ(keys.fadeLevel(1), 0); // only the given position fades
}

TEST(ReactiveKeysTest, FadeOutsideThePositionsIsIgnored)
{
    ReactiveKeys keys;
    // Position 169 is the last one. Positions 170 and -1 change nothing, and reading 170 returns
    // 0.
    keys.setFadeLevel(169, 200);
    keys.FadeKey(170, 0);
    keys.FadeKey(-1, 0);
    EXPECT_EQ(keys.fadeLevel(169), 200);
    EXPECT_EQ(keys.fadeLevel(170), 0);
}

TEST(ReactiveKeysTest, TriggersSetFullLevelForNonZeroMarqueeBytes)
{
    ReactiveKeys keys;
    for (int i : {0, 8, 9, 14, 15})
        keys.setMarquee(i, 1);

    keys.TriggerKeys(); // the first nine bytes only
    EXPECT_EQ(keys.fadeLevel(0), 255);
    EXPECT_EQ(keys.fadeLevel(1), 0);
    EXPECT_EQ(keys.fadeLevel(8), 255);
    EXPECT_EQ(keys.fadeLevel(9), 0);

    // Here the argument bounds the scan, so byte 14 triggers and byte 15 does not.
    keys.TriggerKeysBelow(15); // every byte below the LED count
    EXPECT_EQ(keys.fadeLevel(9), 255);
    EXPECT_EQ(keys.fadeLevel(14), 255);
    EXPECT_EQ(keys.fadeLevel(15), 0);

    keys.TriggerKeysBelow(1000); // the marquee's end bounds it
    EXPECT_EQ(keys.fadeLevel(15), 255);
}

TEST(ReactiveKeysTest, RotateMarqueeRightAndLeft)
{
    ReactiveKeys keys;
    // Each byte holds its index plus one, so every move is visible.
    for (int i = 0; i < 23; ++i)
        keys.setMarquee(i, static_cast<std::uint8_t>(i + 1));

    keys.RotateMarquee(1); // right: byte 22 to 0
    EXPECT_EQ(keys.marquee(0), 23);
    EXPECT_EQ(keys.marquee(1), 1);
    EXPECT_EQ(keys.marquee(22), 22);

    keys.RotateMarquee(0); // left undoes it
    for (int i = 0; i < 23; ++i)
        EXPECT_EQ(keys.marquee(i), i + 1);

    // Only bytes 0 to 7 turn: byte 7's value reaches byte 0 and byte 8 keeps 9.
    keys.rotateMarqueePrefix(8, 1); // the headset's pairs rotate the first eight bytes
    EXPECT_EQ(keys.marquee(0), 8);
    EXPECT_EQ(keys.marquee(7), 7);
    EXPECT_EQ(keys.marquee(8), 9);
    keys.rotateMarqueePrefix(8, 0);
    EXPECT_EQ(keys.marquee(0), 1);
    EXPECT_EQ(keys.marquee(7), 8);
}

TEST(ReactiveKeysTest, ResetClearsLevelsAndMarquee)
{
    ReactiveKeys keys;
    keys.setMarquee(22, 1);
    keys.setFadeLevel(169, 255);
    keys.ResetReactive();
    EXPECT_EQ(keys.marquee(22), 0);
    EXPECT_EQ(keys.fadeLevel(169), 0);
}
