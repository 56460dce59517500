/*
 * Advances the mouse's host-run lighting effects one frame per call, writing colours into a
 * LedState. The wave and column steps each keep a phase byte that Advance moves in the setting's
 * direction, and they light the seven kMouseColumns, each column offset from its neighbour. The
 * column step also drives a ReactiveKeys marquee and reads one fade level per column. Ripple keeps
 * a rise-and-fall record per LED; StartRipple arms all of them at once and StepRipple moves them
 * on.
 */
#include "mouse_lighting_steps.h"

#include <algorithm>

#include "lighting/advance.h"
#include "lighting/lighting_tables.h"

namespace vantorix {

namespace {

constexpr std::uint8_t kWheelLimit = static_cast<std::uint8_t>(kWheelSize);
constexpr std::uint8_t kShortCurveLimit = static_cast<std::uint8_t>(kShortBreathingCurve.size());
constexpr int kColumnSpread = 7;           // wave positions between neighbouring columns
constexpr std::uint8_t kColumnColourStep = 12; // wheel positions between neighbouring columns
constexpr int kRippleStep = 15;

// Scales by level out of 256, so a level of 255 falls just short of full. For example, 200 at
// level 128 gives 100.
std::uint8_t scaled(int value, std::uint8_t level)
{
    return static_cast<std::uint8_t>(value * level / 256);
}

void fillColumn(std::size_t column, LedColour colour, LedState& leds)
{
    // A column holds up to three LEDs; the kNoLed filler in two-LED columns is skipped.
    for (const std::uint8_t led : kMouseColumns[column]) {
        if (led != kNoLed)
            leds.setLed(led, colour);
    }
}

// The column whose fade the multicolour columns wait for: the one the
// marquee enters from.
int leadingColumn(std::uint8_t direction)
{
    // Direction 0 makes column 6 the leading one; any other direction makes it column 0.
    return direction == 0 ? static_cast<int>(MouseLightingSteps::kColumnCount) - 1 : 0;
}

} // namespace

void MouseLightingSteps::StepWave(const EffectSetting& setting, LedState& leds)
{
    const std::uint8_t level = brightnessLevel(setting.brightness);
    if (setting.multiColour) {
        // In multicolour the phase runs around the wheel; in single colour it runs along the short
        // breathing curve.
        m_wavePhase = Advance(setting.direction, kWheelLimit, m_wavePhase, 1);
        for (std::size_t column = 0; column < kColumnCount; ++column)
            fillColumn(column, ledColour(wheelColour((m_wavePhase + 1 + kColumnSpread * column) % kWheelSize), level),
                       leds);
        return;
    }
    m_wavePhase = Advance(setting.direction, kShortCurveLimit, m_wavePhase, 1);
    for (std::size_t column = 0; column < kColumnCount; ++column) {
        // The curve value scales brightness only, so the colour stays fixed while the brightness
        // waves across the columns.
        const std::uint8_t curve =
            kShortBreathingCurve[(m_wavePhase + 1 + kColumnSpread * column) % kShortBreathingCurve.size()];
        fillColumn(column, ledColour(setting.colour, scaled(level, curve)), leds);
    }
}

void MouseLightingSteps::StepColumns(const EffectSetting& setting, std::uint8_t modeIndex, ReactiveKeys& reactive,
                                     LedState& leds)
{
    const std::uint8_t level = brightnessLevel(setting.brightness);
    m_columnPhase = Advance(setting.direction, kWheelLimit, m_columnPhase, 1);
    reactive.TriggerKeys();
    reactive.RotateMarquee(setting.direction != 0 ? 1 : 0);
    // Read before the loop runs FadeKey, so this is the leading column's level from before this
    // step's fade.
    const bool leadLit = reactive.fadeLevel(leadingColumn(setting.direction)) != 0;
    for (std::size_t column = 0; column < kColumnCount; ++column) {
        const int position = static_cast<int>(column);
        // Each column's fade advances first, so the level read next is this step's level.
        reactive.FadeKey(position, modeIndex);
        const std::uint8_t columnLevel = reactive.fadeLevel(position);
        Rgb colour = setting.colour;
        if (setting.multiColour) {
            // The phase stays raised: one step moves it by 1 + 7 x 12 in all.
            m_columnPhase = static_cast<std::uint8_t>(m_columnPhase + kColumnColourStep);
            // While the leading column still glows, each column keeps the colour its first LED
            // already shows, so the wheel colours hold until that fade ends.
            const LedColour first = leds.led(kMouseColumns[column][0]);
            colour = leadLit ? Rgb{first.red, first.green, first.blue}
                             : wheelColour(m_columnPhase > kWheelLimit - 1 ? m_columnPhase - kWheelLimit
                                                                            : m_columnPhase);
        }
        fillColumn(column, ledColour(colour, scaled(level, columnLevel)), leds);
    }
}

void MouseLightingSteps::StepRipple(const EffectSetting& setting, LedState& leds)
{
    const std::uint8_t level = brightnessLevel(setting.brightness);
    // Capped by the ripple array's size as well as the LED count, so m_ripple is never indexed
    // past its end.
    const int count = std::min(leds.count(), static_cast<int>(kMaxLeds));
    for (int i = 0; i < count; ++i) {
        RippleLed& led = m_ripple[i];
        // Rising climbs 15 per step up to 255 and then turns to Falling. Falling drops 15 per step
        // to 0 and then turns to Idle, so a fall from 255 takes 17 steps. An idle LED keeps phase
        // 0 and is still written, so it shows dark.
        if (led.hold == Hold::Rising) {
            led.phase = static_cast<std::uint8_t>(std::min(255, led.phase + kRippleStep));
            if (led.phase == 255)
                led.hold = Hold::Falling;
        } else if (led.hold == Hold::Falling) {
            led.phase = static_cast<std::uint8_t>(std::max(0, led.phase - kRippleStep));
            if (led.phase == 0)
                led.hold = Hold::Idle;
        }
        // In multicolour, each LED uses its own random wheel position from StartRipple.
        const Rgb colour = setting.multiColour ? wheelColour(led.wheelPosition) : setting.colour;
        leds.setLed(i, ledColour(colour, scaled(level, led.phase)));
    }
}

void MouseLightingSteps::StartRipple(const std::function<std::uint8_t()>& randomWheelPosition)
{
    // The phase starts at 255, so the next StepRipple turns every LED straight to Falling: a full
    // flash that fades over 17 steps. The modulo keeps the position on the wheel.
    for (RippleLed& led : m_ripple)
        led = {Hold::Rising, 255, static_cast<std::uint8_t>(randomWheelPosition() % kWheelSize)};
}

} // namespace vantorix
