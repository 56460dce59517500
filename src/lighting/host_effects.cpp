/*
 * Steps the whole-device effects that the host animates: each call moves the shared phase or the
 * blink clock, then fills every LED with one colour at one brightness. Breathing and spectrum move
 * m_phase through Advance. The breathing phase's return to 0 and each blink toggle move
 * m_colourIndex on, either to the next fixed colour or 16 entries along the wheel, and colourOf
 * then reads that index.
 */
#include "host_effects.h"

#include "advance.h"

namespace vantorix {

namespace {
constexpr std::uint8_t kBreathingLimit = 128; // the breathing curve's length
constexpr std::uint8_t kWheelLimit = kWheelSize;
constexpr std::uint8_t kBreathingColourStep = 16;
constexpr std::uint8_t kBlinkColourStep = 16;
} // namespace

void HostEffects::EffectBreathing(const EffectSetting& setting, LedState& leds)
{
    breathe(setting, Palette::Wheel, leds);
}

void HostEffects::EffectBreathingFourColours(const EffectSetting& setting, LedState& leds)
{
    breathe(setting, Palette::FourColours, leds);
}

void HostEffects::EffectStatic(const EffectSetting& setting, LedState& leds)
{
    leds.fill(ledColour(setting.colour, brightnessLevel(setting.brightness)));
}

void HostEffects::EffectSpectrum(const EffectSetting& setting, LedState& leds)
{
    // One wheel entry per call, in the setting's direction.
    m_phase = Advance(setting.direction, kWheelLimit, m_phase, 1);
    leds.fill(ledColour(wheelColour(m_phase), brightnessLevel(setting.brightness)));
}

void HostEffects::EffectBlink(const EffectSetting& setting, std::chrono::milliseconds now, LedState& leds)
{
    blink(setting, Palette::Wheel, now, leds);
}

void HostEffects::EffectBlinkFourColours(const EffectSetting& setting, std::chrono::milliseconds now,
                                         LedState& leds)
{
    blink(setting, Palette::FourColours, now, leds);
}

void HostEffects::EffectOff(LedState& leds)
{
    leds.clear();
}

void HostEffects::breathe(const EffectSetting& setting, Palette palette, LedState& leds)
{
    m_phase = Advance(setting.direction, kBreathingLimit, m_phase, 1);
    // Reaching phase 0 starts a new breath, and with it the next colour.
    if (m_phase == 0)
        nextColour(palette, kBreathingColourStep);
    // Advance keeps the phase below the limit, even one left by a wheel effect.
    const std::uint8_t curve = kBreathingCurve[m_phase];
    // The curve scales the setting's level, out of 256: curve 128 at level 200 gives 128 * 200 /
    // 256 = 100.
    const auto brightness = static_cast<std::uint8_t>(curve * brightnessLevel(setting.brightness) / 256);
    leds.fill(ledColour(colourOf(setting, palette), brightness));
}

void HostEffects::blink(const EffectSetting& setting, Palette palette, std::chrono::milliseconds now,
                        LedState& leds)
{
    // Once the speed's half period has passed since the last toggle, the LEDs flip between on and
    // off, and each flip also moves the colour on.
    if (now - m_lastBlinkChange >= blinkHalfPeriod(setting.speed)) {
        m_blinkOn = !m_blinkOn;
        m_lastBlinkChange = now;
        nextColour(palette, kBlinkColourStep);
    }
    if (m_blinkOn)
        leds.fill(ledColour(colourOf(setting, palette), brightnessLevel(setting.brightness)));
    else
        leds.clear();
}

void HostEffects::nextColour(Palette palette, std::uint8_t wheelStep)
{
    if (palette == Palette::FourColours) {
        const int next = m_colourIndex + 1;
        // Wraps to 0 instead of taking a remainder.
        m_colourIndex = next >= static_cast<int>(kFixedColours.size()) ? 0 : static_cast<std::uint8_t>(next);
        return;
    }
    const int next = m_colourIndex + wheelStep;
    // With a step of 16 on the 192-entry wheel, index 176 steps to 192 and so starts over at 0.
    m_colourIndex = next >= static_cast<int>(kWheelSize) ? 0 : static_cast<std::uint8_t>(next);
}

Rgb HostEffects::colourOf(const EffectSetting& setting, Palette palette) const
{
    if (palette == Palette::FourColours)
        return fixedColour(m_colourIndex);
    // Without multiColour the setting's own colour is used, although breathing and blinking still
    // move the index.
    return setting.multiColour ? wheelColour(m_colourIndex) : setting.colour;
}

} // namespace vantorix
