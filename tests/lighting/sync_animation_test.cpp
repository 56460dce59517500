// The computer's animation of synchronised devices: which effect each kind
// shows, and how each effect moves step by step.
#include <set>

#include <gtest/gtest.h>

#include "lighting/sync_animation.h"

using namespace std::chrono_literals;
using namespace vantorix;

namespace {

// Builds a LightSetting from plain ints, casting each to a byte. The default colour of 10, 20, 30
// lets a test see that the kept colour comes out unchanged.
LightSetting setting(int light, int speed, int fx, int multiColour, int red = 10, int green = 20, int blue = 30)
{
    LightSetting s;
    s.light = static_cast<std::uint8_t>(light);
    s.speed = static_cast<std::uint8_t>(speed);
    s.fx = static_cast<std::uint8_t>(fx);
    s.multiColor = static_cast<std::uint8_t>(multiColour);
    s.red = static_cast<std::uint8_t>(red);
    s.green = static_cast<std::uint8_t>(green);
    s.blue = static_cast<std::uint8_t>(blue);
    return s;
}

TEST(SyncEffectTable, EachKindShowsASyncEffectUnderItsOwnIndexBothWays)
{
    struct Row {
        DeviceKind kind;
        int breathing, still, blink, spectrum, off;
    };
    // The keyboard numbers its effects on its own scheme. The other three kinds share indices 1 to
    // 4 and differ only in Off, which is 9 for the mouse and 8 for the rest.
    const Row rows[] = {
        {DeviceKind::Keyboard, 5, 6, 23, 4, 28},
        {DeviceKind::Mouse, 2, 3, 4, 1, 9},
        {DeviceKind::MousePad, 2, 3, 4, 1, 8},
        {DeviceKind::Headset, 2, 3, 4, 1, 8},
    };
    for (const Row& r : rows) {
        const std::pair<SyncEffect, int> cells[] = {{SyncEffect::Breathing, r.breathing},
                                                    {SyncEffect::Static, r.still},
                                                    {SyncEffect::Blink, r.blink},
                                                    {SyncEffect::Spectrum, r.spectrum},
                                                    {SyncEffect::Off, r.off}};
        for (const auto& [effect, index] : cells) {
            EXPECT_EQ(EffectIndexOf(r.kind, effect), index);
            EXPECT_EQ(SyncEffectOf(r.kind, index), effect);
        }
    }
    // A keyboard index with no sync counterpart gives nullopt, and a kind with no index for an
    // effect gives -1.
    EXPECT_EQ(SyncEffectOf(DeviceKind::Keyboard, 7), std::nullopt) << "no counterpart on the other kinds";
    EXPECT_EQ(EffectIndexOf(DeviceKind::KeyboardReceiver, SyncEffect::Static), -1);
}

TEST(SyncAnimationTest, SpectrumTurnsTheWholeWheelIn192StepsAtItsSpeedsPace)
{
    SyncAnimation animation;
    animation.keep(SyncEffect::Spectrum, setting(4, 4, 0, 0));
    // Speed 4 gives 7 ticks and 14 ms, and speed 0 later gives 56 ms, which is 2 ms a tick in both
    // cases.
    EXPECT_EQ(animation.stepTicks(), 7);
    EXPECT_EQ(animation.stepPeriod(), 14ms);
    std::set<std::uint32_t> colours;
    // The first step already advances, so the first colour is wheel entry 1 rather than 0. Light
    // level 4 gives a brightness of 255.
    SyncColour first = animation.step(0ms);
    EXPECT_EQ(first, (SyncColour{255, 3, 0, 255})) << "wheel entry 1: red rising into yellow";
    colours.insert(first.word());
    for (int i = 1; i < 192; ++i)
        colours.insert(animation.step(0ms).word());
    // After 192 steps the position has wrapped to 0. 192 distinct packed words mean that no two
    // wheel entries are equal.
    EXPECT_EQ(animation.wheelPosition(), 0) << "a full turn is back at the start";
    EXPECT_EQ(colours.size(), 192u) << "every wheel entry is its own colour";

    animation.keep(SyncEffect::Spectrum, setting(0, 0, 0, 0));
    EXPECT_EQ(animation.stepPeriod(), 56ms);
    // Light 0 gives brightness 30, as brightnessLevel(0) does.
    EXPECT_EQ(animation.step(0ms).brightness, 30);
}

TEST(SyncAnimationTest, BreathingFollowsTheCurveInTheKeptDirectionWithTheKeptColour)
{
    SyncAnimation animation;
    // With fx 0 the curve runs backward, so the first step from 0 wraps to 127, where the curve is
    // 0 and the brightness byte is 0.
    animation.keep(SyncEffect::Breathing, setting(4, 2, 0, 0));
    // Backwards from 0 wraps to the top of the curve.
    const SyncColour top = animation.step(0ms);
    EXPECT_EQ(animation.breathingPosition(), 127);
    EXPECT_EQ(top, (SyncColour{10, 20, 30, 0}));
    animation.step(0ms);
    EXPECT_EQ(animation.breathingPosition(), 126);

    // Keeping a new setting does not reset the position: it continues from 126, going forward to
    // 127 and then wrapping to 0.
    animation.keep(SyncEffect::Breathing, setting(4, 2, 1, 0));
    for (int i = 0; i < 2; ++i)
        animation.step(0ms); // 127, then round to 0
    EXPECT_EQ(animation.breathingPosition(), 0);
    for (int i = 0; i < 63; ++i)
        animation.step(0ms);
    // Sixty-three steps reach position 63, and the next step reaches 64. The expected 254 is 255 *
    // 255 shifted right by 8.
    EXPECT_EQ(animation.step(0ms).brightness, 255 * 255 >> 8) << "the peak of the curve at position 64";
}

TEST(SyncAnimationTest, BreathingInManyColoursMovesSixteenWheelEntriesEachTimeItPassesBelowTwo)
{
    SyncAnimation animation;
    animation.keep(SyncEffect::Breathing, setting(4, 2, 1, 1));
    std::vector<int> changes;
    int wheel = animation.colourWheelPosition();
    // The 384 steps are three full passes over the 128-position curve.
    for (int step = 0; step < 3 * 128; ++step) {
        animation.step(0ms);
        if (animation.colourWheelPosition() != wheel) {
            // Adding 192 before the modulo keeps the difference non-negative when the wheel wraps
            // past 0.
            EXPECT_EQ((animation.colourWheelPosition() - wheel + 192) % 192, 16);
            EXPECT_LT(animation.breathingPosition(), 2);
            wheel = animation.colourWheelPosition();
            changes.push_back(step);
        }
    }
    // Positions 0 and 1 of each of the three breaths.
    EXPECT_EQ(changes.size(), 6u);
}

TEST(SyncAnimationTest, BlinkTogglesByTimeAndIsDarkWhileOff)
{
    SyncAnimation animation;
    animation.keep(SyncEffect::Blink, setting(2, 4, 0, 0));
    // 7 * 200 ms is speed 4's interval times 200 ms, the same as blinkHalfPeriod(4).
    const auto toggle = std::chrono::milliseconds(7 * 200);
    // Light level 2 gives brightness 135.
    EXPECT_EQ(animation.step(toggle), (SyncColour{10, 20, 30, 135})) << "the first toggle turns it on";
    // 1000 ms later is still inside the half period, so the lamp stays on.
    EXPECT_EQ(animation.step(toggle + 1000ms), (SyncColour{10, 20, 30, 135}));
    EXPECT_EQ(animation.step(2 * toggle), SyncColour{}) << "off: all four bytes 0";

    animation.keep(SyncEffect::Off, setting(4, 4, 0, 0));
    EXPECT_EQ(animation.step(10s), SyncColour{});
    animation.keep(SyncEffect::Static, setting(3, 4, 0, 0, 1, 2, 3));
    EXPECT_EQ(animation.step(10s), (SyncColour{1, 2, 3, 195}));
    // The word holds red in the low byte and brightness in the high byte: 0xC3 is 195, followed by
    // blue 3, green 2 and red 1.
    EXPECT_EQ(animation.step(10s).word(), 0xC3030201u);
}

} // namespace
