/*
 * Tests that LedAnimators writes each LED from the entry at the same index. Breathing and colour
 * cycle advance once per pass, blink advances with elapsed time, static and off write a fixed
 * value, and invalid or unknown entries leave their LED untouched. Each fixture owns a fresh
 * LedAnimators and a 15-LED LedState. A call with Restart::Yes resets an animator's counters, and
 * later Restart::No calls step them from there. runPass dispatches by mode with a time, restart
 * runs only the moving animators, and the static animates tells whether a list needs passes at
 * all.
 */
#include "lighting/led_animators.h"

#include <vector>

#include <gtest/gtest.h>

using namespace vantorix;
using std::chrono::milliseconds;

namespace {

// Every entry carries this colour, so a test can tell an LED's own colour apart from a
// colour-wheel colour.
constexpr Rgb kOwnColour{40, 50, 60};

// Builds a valid entry with direction 0 and brightness level 4 by default, storing the mode as its
// byte value.
LedEffectParams entry(LedAnimatorMode mode, std::uint8_t speed = 0, bool multiColour = false,
                      std::uint8_t brightness = 4)
{
    return {.mode = static_cast<std::uint8_t>(mode), .brightness = brightness, .speed = speed, .direction = 0,
            .multiColour = multiColour, .colour = kOwnColour, .valid = true};
}

// Drops the brightness, so a wheel colour can be compared directly.
Rgb colourOf(LedColour led)
{
    return {led.red, led.green, led.blue};
}

class LedAnimatorsTest : public ::testing::Test {
protected:
    LedAnimators animators;
    // Fifteen LEDs is more than any entry list here, so LEDs without an entry can be checked as
    // well.
    LedState leds{15};
};

} // namespace

TEST_F(LedAnimatorsTest, BreathingCountsBySpeedPlusFourAndFollowsTheCurve)
{
    const std::vector<LedEffectParams> entries{entry(LedAnimatorMode::Breathing, 0, false, 2)};
    // At speed 0 the counter grows by 4 a pass, and the restart pass already counts once.
    animators.animateBreathing(entries, leds, Restart::Yes); // counter 4
    // Brightness level 2 scales the curve value by 135/256, with integer division.
    EXPECT_EQ(leds.led(0), ledColour(kOwnColour, kBreathingCurve[4] * 135 / 256));
    for (int pass = 2; pass <= 16; ++pass)
        animators.animateBreathing(entries, leds, Restart::No);
    // Sixteen passes of 4 bring the counter to 64.
    EXPECT_EQ(leds.led(0).brightness, kBreathingCurve[64] * 135 / 256);
    for (int pass = 17; pass <= 32; ++pass) // 32 x 4 = 128: back to 0
        animators.animateBreathing(entries, leds, Restart::No);
    EXPECT_EQ(leds.led(0).brightness, 0);
}

TEST_F(LedAnimatorsTest, BreathingPhaseWrapsWithinTheWheel)
{
    // Speed 4 adds 8 a pass: the phase moves every 16 passes.
    const std::vector<LedEffectParams> entries{entry(LedAnimatorMode::Breathing, 4, true)};
    animators.animateBreathing(entries, leds, Restart::Yes);
    EXPECT_EQ(colourOf(leds.led(0)), kColourWheel[0]);
    // Pass 17 is the first to show phase 1, since (17-1)/16 = 1. The last pass, 192×16+1, shows
    // phase 3072/16 % 192 = 0, so the wheel has wrapped.
    for (int pass = 2; pass <= 192 * 16 + 1; ++pass) {
        animators.animateBreathing(entries, leds, Restart::No);
        const int phaseShown = (pass - 1) / 16 % 192; // the colour is taken before the phase moves
        ASSERT_EQ(colourOf(leds.led(0)), kColourWheel[phaseShown]) << "pass " << pass;
    }

    // A restart puts the phase back to 0 wherever the wheel stood.
    animators.animateBreathing(entries, leds, Restart::Yes);
    EXPECT_EQ(colourOf(leds.led(0)), kColourWheel[0]);
}

TEST_F(LedAnimatorsTest, StaticAndOffAndInvalidEntries)
{
    LedEffectParams invalid = entry(LedAnimatorMode::Breathing);
    invalid.valid = false;
    const std::vector<LedEffectParams> entries{entry(LedAnimatorMode::Static, 0, false, 1),
                                               entry(LedAnimatorMode::Off), invalid,
                                               {.mode = 9, .colour = kOwnColour, .valid = true}};
    const LedColour untouched{1, 2, 3, 4};
    // Filling first makes any LED the pass does not write keep this marker colour.
    leds.fill(untouched);
    animators.runPass(entries, milliseconds(0), leds);
    // Static at brightness level 1 gives brightness 80, and Off gives an all-zero LED.
    EXPECT_EQ(leds.led(0), ledColour(kOwnColour, 80));
    EXPECT_EQ(leds.led(1), LedColour{});
    EXPECT_EQ(leds.led(2), untouched); // a null list element animates nothing
    EXPECT_EQ(leds.led(3), untouched); // a mode without an animator
    EXPECT_EQ(leds.led(4), untouched); // no entry
}

TEST_F(LedAnimatorsTest, ColourCycleMovesEveryIntervalPassesAndWraps)
{
    // Brightness level 3 gives 195. Speed 4 moves the wheel every 7 passes and speed 0 every 28,
    // counting the restart as pass 1.
    const std::vector<LedEffectParams> entries{entry(LedAnimatorMode::ColourCycle, 4, false, 3),
                                               entry(LedAnimatorMode::ColourCycle, 0, false, 3)};
    animators.animateColourCycle(entries, leds, Restart::Yes);
    for (int pass = 2; pass <= 192 * 28; ++pass) {
        animators.animateColourCycle(entries, leds, Restart::No);
        ASSERT_EQ(leds.led(0), ledColour(kColourWheel[pass / 7 % 192], 195)) << "pass " << pass;
        ASSERT_EQ(leds.led(1), ledColour(kColourWheel[pass / 28 % 192], 195)) << "pass " << pass;
    }
    // The last pass is 192×28, so LED 1's index 192 % 192 has wrapped to 0.
    EXPECT_EQ(colourOf(leds.led(1)), kColourWheel[0]);
}

// The toggle interval is the same count as the colour cycle's passes times 200 ms: 28×200 = 5600
// ms for speed 0 and 7×200 = 1400 ms for speed 4. The LED starts off and toggles exactly at the
// interval (1399 ms is still off). The wheel phase gains 14 on each toggle, so it is 14 on the
// first on-toggle and 42 on the third.
TEST_F(LedAnimatorsTest, BlinkTogglesAfterItsIntervalTimes200Ms)
{
    const std::vector<LedEffectParams> entries{entry(LedAnimatorMode::Blink, 0, true),
                                               entry(LedAnimatorMode::Blink, 4, false, 0)};
    struct Step {
        milliseconds now;
        LedColour first;  // speed 0: 5600 ms, wheel colour
        LedColour second; // speed 4: 1400 ms, own colour
    };
    const Step steps[] = {
        {milliseconds(0), {}, {}},
        {milliseconds(1399), {}, {}},
        {milliseconds(1400), {}, ledColour(kOwnColour, 30)},
        {milliseconds(2800), {}, {}},
        {milliseconds(5600), ledColour(kColourWheel[14], 255), ledColour(kOwnColour, 30)},
        {milliseconds(11199), ledColour(kColourWheel[14], 255), {}},
        {milliseconds(11200), {}, {}},
        {milliseconds(16800), ledColour(kColourWheel[42], 255), ledColour(kOwnColour, 30)},
    };
    // The restart at time 0 sets the time the intervals are measured from.
    animators.animateBlink(entries, steps[0].now, leds, Restart::Yes);
    for (const Step& step : steps) {
        animators.animateBlink(entries, step.now, leds, Restart::No);
        EXPECT_EQ(leds.led(0), step.first) << "at " << step.now.count();
        EXPECT_EQ(leds.led(1), step.second) << "at " << step.now.count();
    }
}

TEST_F(LedAnimatorsTest, BlinkPhaseWrapsToZeroAbove191)
{
    const std::vector<LedEffectParams> entries{entry(LedAnimatorMode::Blink, 4, true)};
    // At speed 4 each toggle comes 1400 ms after the last.
    animators.animateBlink(entries, milliseconds(0), leds, Restart::Yes);
    milliseconds now{0};
    // 14 x 13 = 182 on the 13th toggle; the 14th would be 196, so it is 0.
    for (int toggle = 1; toggle <= 14; ++toggle) {
        now += milliseconds(1400);
        animators.animateBlink(entries, now, leds, Restart::No);
    }
    now += milliseconds(1400);
    animators.animateBlink(entries, now, leds, Restart::No); // on again, phase 14
    EXPECT_EQ(leds.led(0), ledColour(kColourWheel[14], 255));
}

TEST_F(LedAnimatorsTest, BlinkThatWasNeverRestartedUsesTheEntrysInterval)
{
    // Without a restart there is no stored interval; treating it as 0 would
    // toggle the LED on every pass.
    const std::vector<LedEffectParams> entries{entry(LedAnimatorMode::Blink, 4)};
    for (int pass = 0; pass < 5; ++pass) {
        // runPass gets no restart here, yet passes at 0 to 4 ms stay off. The first toggle comes
        // at 1400 ms, at the default brightness level 4, which gives 255.
        animators.runPass(entries, milliseconds(pass), leds);
        EXPECT_EQ(leds.led(0), LedColour{}) << "pass " << pass;
    }
    animators.runPass(entries, milliseconds(1400), leds);
    EXPECT_EQ(leds.led(0), ledColour(kOwnColour, 255));
}

TEST_F(LedAnimatorsTest, RestartRunsOnlyTheMovingAnimatorsAndResetsThem)
{
    const std::vector<LedEffectParams> entries{entry(LedAnimatorMode::ColourCycle, 4),
                                               entry(LedAnimatorMode::Static)};
    for (int pass = 0; pass < 20; ++pass)
        animators.runPass(entries, milliseconds(0), leds);
    // Twenty passes at speed 4 reach wheel index 20/7 = 2.
    ASSERT_EQ(colourOf(leds.led(0)), kColourWheel[2]);

    leds.clear();
    // The clear before this makes LED 1 show that restart wrote nothing there.
    animators.restart(entries, milliseconds(0), leds);
    EXPECT_EQ(colourOf(leds.led(0)), kColourWheel[0]);
    EXPECT_EQ(leds.led(1), LedColour{}); // static is not part of a restart
}

TEST(LedAnimatorsStaticTest, AnimatesOnlyForEntriesThatChangeFromPassToPass)
{
    // A default-constructed entry, which the case below expects not to animate.
    LedEffectParams invalidBreathing;
    struct Case {
        std::vector<LedEffectParams> entries;
        bool animates;
    };
    // The empty, static, off and default entry lists need no passes. A list needs them once it
    // holds a breathing, blink or colour-cycle entry.
    const Case cases[] = {
        {{}, false},
        {{entry(LedAnimatorMode::Static), entry(LedAnimatorMode::Off)}, false},
        {{invalidBreathing}, false},
        {{entry(LedAnimatorMode::Static), entry(LedAnimatorMode::Breathing)}, true},
        {{entry(LedAnimatorMode::Blink)}, true},
        {{entry(LedAnimatorMode::ColourCycle)}, true},
    };
    for (std::size_t i = 0; i < std::size(cases); ++i)
        EXPECT_EQ(LedAnimators::animates(cases[i].entries), cases[i].animates) << "case " << i;
}
