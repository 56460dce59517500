#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>

#include "lighting/host_effects.h"
#include "lighting/led_state.h"
#include "lighting/reactive_keys.h"

namespace vantorix {

// The mouse's own lighting steps. Its LEDs stand in seven columns around the
// body (column 0 = LEDs 0 and 13, ..., column 6 = LEDs 6, 14 and 7); the wave
// and the column effect light a column at a time. The state belongs to one
// mouse's lighting thread (under its lighting lock, since the notification
// thread starts ripple flashes).
class MouseLightingSteps {
public:
    static constexpr std::size_t kColumnCount = 7;
    static constexpr std::size_t kMaxLeds = 170;

    // Phase by one in the setting's direction, each column a little further on.
    void StepWave(const EffectSetting& setting, LedState& leds);
    // Columns light up from the marquee and fade (ReactiveKeys), in the
    // setting's colour or running through the wheel.
    void StepColumns(const EffectSetting& setting, std::uint8_t modeIndex, ReactiveKeys& reactive, LedState& leds);
    // Each flashed LED brightens to full and fades out again.
    void StepRipple(const EffectSetting& setting, LedState& leds);

    // A key press: every LED starts a ripple at full phase with a wheel
    // position from `randomWheelPosition` (0..191).
    void StartRipple(const std::function<std::uint8_t()>& randomWheelPosition);

    std::uint8_t wavePhase() const { return m_wavePhase; }
    std::uint8_t columnPhase() const { return m_columnPhase; }
    std::uint8_t ripplePhase(std::size_t led) const { return led < kMaxLeds ? m_ripple[led].phase : 0; }

private:
    enum class Hold : std::uint8_t { Idle, Rising, Falling };
    struct RippleLed {
        Hold hold = Hold::Idle;
        std::uint8_t phase = 0;
        std::uint8_t wheelPosition = 0;
    };

    std::uint8_t m_wavePhase = 0;
    std::uint8_t m_columnPhase = 0;
    std::array<RippleLed, kMaxLeds> m_ripple{};
};

// The LEDs of each column; 0xFF ends a column.
using MouseColumn = std::array<std::uint8_t, 3>;
inline constexpr std::uint8_t kNoLed = 0xFF;
inline constexpr std::array<MouseColumn, MouseLightingSteps::kColumnCount> kMouseColumns{{
    {0, 13, kNoLed}, {1, 12, kNoLed}, {2, 11, kNoLed}, {3, 10, kNoLed}, {4, 9, kNoLed}, {5, 8, kNoLed}, {6, 14, 7},
}};

} // namespace vantorix
