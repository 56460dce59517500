#pragma once

#include <chrono>
#include <cstdint>

#include "led_state.h"
#include "lighting_tables.h"

namespace vantorix {

// What the effect steps read from the device's lighting setting.
struct EffectSetting {
    std::uint8_t brightness = 0; // level 0..4
    std::uint8_t speed = 0;      // level 0..4
    std::uint8_t direction = 0;  // non-zero: phases run forward
    bool multiColour = false;    // colour from the wheel instead of `colour`
    Rgb colour;
};

// The effects that the host animates itself, one step per call. Each step
// writes every LED of the state. The state (phase, colour index, blink state)
// belongs to one device's lighting thread; the kinds' own steps share the
// phase through phase()/setPhase(). Time comes from the caller so that a step
// is a pure function of its inputs.
class HostEffects {
public:
    void EffectBreathing(const EffectSetting& setting, LedState& leds);
    void EffectBreathingFourColours(const EffectSetting& setting, LedState& leds);
    void EffectStatic(const EffectSetting& setting, LedState& leds);
    void EffectSpectrum(const EffectSetting& setting, LedState& leds);
    void EffectBlink(const EffectSetting& setting, std::chrono::milliseconds now, LedState& leds);
    void EffectBlinkFourColours(const EffectSetting& setting, std::chrono::milliseconds now, LedState& leds);
    void EffectOff(LedState& leds);

    std::uint8_t phase() const { return m_phase; }
    void setPhase(std::uint8_t phase) { m_phase = phase; }
    std::uint8_t colourIndex() const { return m_colourIndex; }
    bool blinkOn() const { return m_blinkOn; }
    std::chrono::milliseconds lastBlinkChange() const { return m_lastBlinkChange; }

private:
    enum class Palette { Wheel, FourColours };

    void breathe(const EffectSetting& setting, Palette palette, LedState& leds);
    void blink(const EffectSetting& setting, Palette palette, std::chrono::milliseconds now, LedState& leds);
    void nextColour(Palette palette, std::uint8_t wheelStep);
    Rgb colourOf(const EffectSetting& setting, Palette palette) const;

    std::uint8_t m_phase = 0;
    std::uint8_t m_colourIndex = 0;
    bool m_blinkOn = false;
    std::chrono::milliseconds m_lastBlinkChange{0};
};

} // namespace vantorix
