/*
 * Computes one animation frame per call for the accessory's row of LEDs. StepWave moves a phase
 * round the colour wheel or along the breathing curve. StepPairs and StepColumns share fadeStep,
 * which periodically fires the ReactiveKeys marquee and then colours each group by its fade level.
 * The phase is shared by all three steps, while each fade step keeps its own trigger counter, so
 * switching steps continues from the current phase.
 */
#include "accessory_lighting_steps.h"

#include <algorithm>

#include "lighting/advance.h"
#include "lighting/lighting_tables.h"

namespace vantorix {

namespace {

constexpr std::uint8_t kWheelLimit = static_cast<std::uint8_t>(kWheelSize);
constexpr std::uint8_t kShortCurveLimit = static_cast<std::uint8_t>(kShortBreathingCurve.size());
constexpr std::uint8_t kGroupColourStep = 12; // wheel positions between neighbouring groups
constexpr int kFirstTriggerCall = 3;
constexpr int kTriggerEvery = 2;

// Scales value by level out of 256: 200 at level 128 gives 100.
std::uint8_t scaled(int value, std::uint8_t level)
{
    return static_cast<std::uint8_t>(value * level / 256);
}

} // namespace

void AccessoryLightingSteps::StepWave(const EffectSetting& setting, LedState& leds)
{
    const std::uint8_t level = brightnessLevel(setting.brightness);
    const int count = leds.count();
    if (setting.multiColour) {
        // Multicolour moves one wheel position per call; the single-colour branch below moves by
        // the wave's singleStep along the curve instead.
        m_phase = Advance(setting.direction, kWheelLimit, m_phase, 1);
        for (int i = 0; i < count; ++i)
            leds.setLed(i, ledColour(wheelColour((m_phase + 1 + m_wave.multiSpacing * i) % kWheelSize), level));
        return;
    }
    m_phase = Advance(setting.direction, kShortCurveLimit, m_phase, m_wave.singleStep);
    for (int i = 0; i < count; ++i) {
        const std::uint8_t curve = kShortBreathingCurve[(m_phase + m_wave.singleOffset + m_wave.singleSpacing * i)
                                                        % kShortBreathingCurve.size()];
        // The curve value dims the brightness level, and that product dims the colour.
        leds.setLed(i, ledColour(setting.colour, scaled(level, curve)));
    }
}

void AccessoryLightingSteps::StepPairs(const EffectSetting& setting, std::uint8_t modeIndex, ReactiveKeys& reactive,
                                       LedState& leds)
{
    fadeStep(setting, modeIndex, Grouping::Pairs, reactive, leds);
}

void AccessoryLightingSteps::StepColumns(const EffectSetting& setting, std::uint8_t modeIndex,
                                         ReactiveKeys& reactive, LedState& leds)
{
    fadeStep(setting, modeIndex, Grouping::Single, reactive, leds);
}

bool AccessoryLightingSteps::triggerDue(int& calls)
{
    // Counting from zero, calls 1 and 2 return false, and call 3 returns true and resets the count
    // to 1, so call 4 returns false and call 5 true again.
    if (++calls < kFirstTriggerCall)
        return false;
    calls = kFirstTriggerCall - kTriggerEvery;
    return true;
}

void AccessoryLightingSteps::fadeStep(const EffectSetting& setting, std::uint8_t modeIndex, Grouping grouping,
                                      ReactiveKeys& reactive, LedState& leds)
{
    const bool pairs = grouping == Grouping::Pairs;
    const std::uint8_t level = brightnessLevel(setting.brightness);
    const int count = leds.count();
    m_phase = Advance(setting.direction, kWheelLimit, m_phase, 1);
    if (triggerDue(pairs ? m_pairsCalls : m_columnsCalls)) {
        reactive.TriggerKeysBelow(count);
        // The two steps run their marquee in opposite senses for one direction.
        if (pairs)
            reactive.rotateMarqueePrefix(kPairsMarquee, setting.direction == 0 ? 1 : 0);
        else
            reactive.RotateMarquee(setting.direction != 0 ? 1 : 0);
    }
    // The position the marquee enters from: while it is lit the colours wait.
    const int leading = setting.direction == 0 ? count - 1 : 0;
    const bool leadLit = reactive.fadeLevel(leading) != 0;

    // Pairs mode walks the seven kPairs entries and lights two LEDs per entry; single mode walks
    // every LED on its own.
    const int groups = pairs ? static_cast<int>(std::size(kPairs)) : count;
    for (int position = 0; position < groups; ++position) {
        reactive.FadeKey(position, modeIndex);
        const std::uint8_t fade = reactive.fadeLevel(position);
        const int first = pairs ? kPairs[position][0] : position;
        Rgb colour = setting.colour;
        if (setting.multiColour) {
            // The phase stays raised, so each group starts further round the wheel.
            m_phase = static_cast<std::uint8_t>(m_phase + kGroupColourStep);
            const LedColour current = leds.led(first);
            // When the lead is not lit, the raised phase is folded back by one wheel size before
            // the lookup; the uint8 addition above itself wraps at 256.
            colour = leadLit ? Rgb{current.red, current.green, current.blue}
                             : wheelColour(m_phase > kWheelLimit - 1 ? m_phase - kWheelLimit : m_phase);
        }
        // The fade level from ReactiveKeys dims the brightness, so a position with fade 0 gets
        // level 0.
        const LedColour shown = ledColour(colour, scaled(level, fade));
        // Members past the LED count are skipped (setLed ignores them).
        leds.setLed(first, shown);
        if (pairs)
            leds.setLed(kPairs[position][1], shown);
    }
}

} // namespace vantorix
