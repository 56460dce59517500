/*
 * Tests HostEffects, which advances one animation step per call and paints every LED the same
 * colour. A phase counter and a colour index carry over between calls. Breathing runs its phase
 * over 128 steps, and spectrum over 192 wheel entries. Blink toggles on time given by the caller.
 * Wheel effects move the colour index 16 entries per cycle or toggle; four-colour effects step it
 * through kFixedColours.
 */
#include "lighting/host_effects.h"

#include <algorithm>
#include <vector>

#include <gtest/gtest.h>

using namespace vantorix;
using std::chrono::milliseconds;

namespace {

constexpr Rgb kSetColour{10, 20, 30};

// Drops the brightness field so a shown LED can be compared with a wheel or fixed colour.
Rgb colourOf(LedColour led)
{
    return {led.red, led.green, led.blue};
}

class HostEffectsTest : public ::testing::Test {
protected:
    // Every LED must carry the same colour after a host effect step.
    LedColour shown() const
    {
        const LedColour first = leds.led(0);
        for (int i = 1; i < leds.count(); ++i)
            EXPECT_EQ(leds.led(i), first) << "LED " << i;
        return first;
    }

    // Brightness 4 is the top level in these tests. Direction 1 runs phases forwards, and
    // direction 0 runs them backwards.
    EffectSetting setting{.brightness = 4, .speed = 0, .direction = 1, .multiColour = false, .colour = kSetColour};
    HostEffects effects;
    LedState leds{5};
};

} // namespace

TEST_F(HostEffectsTest, BreathingAtTopLevelPeaksAt254OnTheTwoMiddlePhases)
{
    std::vector<std::uint8_t> brightnessByPhase(128);
    // Starting at phase 0, each call advances one phase, so steps 1 to 127 visit every phase but
    // 0.
    for (int step = 1; step < 128; ++step) {
        effects.EffectBreathing(setting, leds);
        ASSERT_EQ(effects.phase(), step);
        brightnessByPhase[step] = shown().brightness;
    }
    EXPECT_EQ(brightnessByPhase[63], 254);
    EXPECT_EQ(brightnessByPhase[64], 254);
    EXPECT_EQ(*std::max_element(brightnessByPhase.begin(), brightnessByPhase.end()), 254);
    EXPECT_EQ(brightnessByPhase[1], 0); // 1 x 255 / 256
    EXPECT_EQ(shown().red, kSetColour.red);
    EXPECT_EQ(effects.colourIndex(), 0);

    // The 128th call wraps the phase to 0 and moves the colour index on by 16. Phase 0 is dark.
    effects.EffectBreathing(setting, leds); // back to phase 0: next colour
    EXPECT_EQ(effects.phase(), 0);
    EXPECT_EQ(effects.colourIndex(), 16);
    EXPECT_EQ(shown().brightness, 0);
}

TEST_F(HostEffectsTest, BreathingScalesByLevelAndRunsBackwards)
{
    setting.direction = 0;
    setting.brightness = 0;
    // Backwards from phase 0 wraps to 127. Wrapping this way leaves the colour index at 0.
    effects.EffectBreathing(setting, leds); // 0 backwards is 127
    EXPECT_EQ(effects.phase(), 127);
    EXPECT_EQ(effects.colourIndex(), 0);
    effects.setPhase(64);
    effects.EffectBreathing(setting, leds);
    EXPECT_EQ(effects.phase(), 63);
    // Level 0 at phase 63 expects 255 * 30 / 256, which is 29.
    EXPECT_EQ(shown().brightness, 255 * 30 / 256);
}

TEST_F(HostEffectsTest, MulticolourBreathingWalksTheWheelBySixteen)
{
    setting.multiColour = true;
    for (int cycle = 1; cycle <= 12; ++cycle) {
        for (int step = 0; step < 128; ++step)
            effects.EffectBreathing(setting, leds);
        // Each 128-step cycle adds 16, modulo 192. Cycle 12 gives 192 % 192 = 0.
        const int index = (cycle * 16) % 192;
        ASSERT_EQ(effects.colourIndex(), index) << "cycle " << cycle;
        EXPECT_EQ(colourOf(shown()), kColourWheel[index]);
    }
}

TEST_F(HostEffectsTest, FourColourBreathingCyclesTheFixedColours)
{
    // Each full breathing cycle moves to the next fixed colour, wrapping from 3 back to 0.
    const std::size_t expected[] = {1, 2, 3, 0, 1};
    for (std::size_t want : expected) {
        for (int step = 0; step < 128; ++step)
            effects.EffectBreathingFourColours(setting, leds);
        EXPECT_EQ(colourOf(shown()), kFixedColours[want]);
    }
}

TEST_F(HostEffectsTest, FourColourEffectsAfterAWheelEffectStartFromTheFirstColour)
{
    setting.multiColour = true;
    for (int step = 0; step < 128 * 3; ++step)
        effects.EffectBreathing(setting, leds);
    ASSERT_EQ(effects.colourIndex(), 48); // not an index of the four colours

    // Index 48 is past the four fixed colours, so the four-colour effect restarts at colour 0.
    effects.EffectBreathingFourColours(setting, leds);
    EXPECT_EQ(colourOf(shown()), kFixedColours[0]);
}

TEST_F(HostEffectsTest, StaticAndOff)
{
    setting.brightness = 2;
    effects.EffectStatic(setting, leds);
    // Level 2 expects brightness 135. Off sets every field, brightness included, to 0.
    EXPECT_EQ(shown(), (LedColour{10, 20, 30, 135}));
    effects.EffectOff(leds);
    EXPECT_EQ(shown(), LedColour{});
}

TEST_F(HostEffectsTest, SpectrumWalksTheWheelAndWrapsBothWays)
{
    setting.brightness = 1;
    effects.setPhase(190);
    // Level 1 shows brightness 80. Going forwards, 191 wraps to 0, and going backwards, 0 wraps to
    // 191.
    effects.EffectSpectrum(setting, leds);
    EXPECT_EQ(effects.phase(), 191);
    EXPECT_EQ(shown(), ledColour(kColourWheel[191], 80));
    effects.EffectSpectrum(setting, leds);
    EXPECT_EQ(effects.phase(), 0);
    EXPECT_EQ(shown(), ledColour(kColourWheel[0], 80));

    setting.direction = 0;
    effects.EffectSpectrum(setting, leds);
    EXPECT_EQ(effects.phase(), 191);
}

TEST_F(HostEffectsTest, BlinkTogglesEveryIntervalTimes200Ms)
{
    setting.multiColour = true;
    for (std::uint8_t speed = 0; speed < 5; ++speed) {
        HostEffects blink;
        setting.speed = speed;
        // The half period is kSpeedIntervals[speed] x 200 ms. Each half period toggles on or off
        // and adds 16 to the colour index. At 3 x half + 5 ms, three toggles have occurred, giving
        // index 48.
        const milliseconds half{kSpeedIntervals[speed] * 200};

        struct Step {
            milliseconds now;
            bool on;
            std::uint8_t colourIndex;
        };
        const Step steps[] = {
            {milliseconds(0), false, 0},  {half - milliseconds(1), false, 0}, {half, true, 16},
            {2 * half - milliseconds(1), true, 16}, {2 * half, false, 32}, {3 * half + milliseconds(5), true, 48},
        };
        for (const Step& step : steps) {
            blink.EffectBlink(setting, step.now, leds);
            EXPECT_EQ(blink.blinkOn(), step.on) << "speed " << int(speed) << " at " << step.now.count();
            EXPECT_EQ(blink.colourIndex(), step.colourIndex) << "speed " << int(speed);
            const LedColour expected
                = step.on ? ledColour(kColourWheel[step.colourIndex], 255) : LedColour{};
            EXPECT_EQ(shown(), expected) << "speed " << int(speed) << " at " << step.now.count();
        }
    }
}

TEST_F(HostEffectsTest, BlinkColourIndexWrapsAt192AndFourColoursAbove3)
{
    milliseconds now{0};
    const milliseconds half = blinkHalfPeriod(setting.speed);
    // Twelve toggles add 12 x 16 = 192, which wraps to 0, and an even count leaves the blink off.
    for (int toggle = 1; toggle <= 12; ++toggle) {
        now += half;
        effects.EffectBlink(setting, now, leds);
    }
    EXPECT_EQ(effects.colourIndex(), 0);
    EXPECT_FALSE(effects.blinkOn());

    now += half;
    effects.EffectBlinkFourColours(setting, now, leds); // index 1, on
    EXPECT_EQ(shown(), ledColour(kFixedColours[1], 255));
    // Four-colour blink steps the index 1, 2, 3, then wraps to 0.
    for (int toggle = 0; toggle < 3; ++toggle) {
        now += half;
        effects.EffectBlinkFourColours(setting, now, leds);
    }
    EXPECT_EQ(effects.colourIndex(), 0);
}
