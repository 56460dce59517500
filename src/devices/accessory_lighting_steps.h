#pragma once

#include <cstdint>

#include "lighting/host_effects.h"
#include "lighting/led_state.h"
#include "lighting/reactive_keys.h"

namespace vantorix {

// How the wave of a lit accessory spreads over its LEDs. Multicolour: LED i
// shows the wheel at (phase + 1 + multiSpacing * i). Single colour: the phase
// moves by singleStep through the 96-level breathing curve and LED i breathes
// at (phase + singleOffset + singleSpacing * i).
struct AccessoryWave {
    std::uint8_t multiSpacing;
    std::uint8_t singleStep;
    std::uint8_t singleOffset;
    std::uint8_t singleSpacing;
};

inline constexpr AccessoryWave kPadWave{7, 1, 1, 7};
inline constexpr AccessoryWave kHeadsetWave{16, 3, 0, 10};

// The own lighting steps of the mouse pad and the headset, which light their
// LEDs in a row: a wave, pairs of LEDs that light up from the marquee and
// fade, and single LEDs that do the same. The state belongs to one device's
// lighting thread, under the device's lighting lock.
class AccessoryLightingSteps {
public:
    // The LED pairs of the pairs step, LED 0 standing apart.
    static constexpr std::uint8_t kPairs[7][2] = {{1, 14}, {2, 13}, {3, 12}, {4, 11}, {5, 10}, {6, 9}, {7, 8}};
    // Bytes of the marquee the pairs step rotates.
    static constexpr std::size_t kPairsMarquee = 8;

    explicit AccessoryLightingSteps(AccessoryWave wave) : m_wave(wave) {}

    void StepWave(const EffectSetting& setting, LedState& leds);
    void StepPairs(const EffectSetting& setting, std::uint8_t modeIndex, ReactiveKeys& reactive, LedState& leds);
    void StepColumns(const EffectSetting& setting, std::uint8_t modeIndex, ReactiveKeys& reactive, LedState& leds);

    std::uint8_t phase() const { return m_phase; }

private:
    enum class Grouping { Pairs, Single };

    // Every second call, the first time on the third, lights the marquee's
    // positions and moves the marquee on.
    static bool triggerDue(int& calls);
    void fadeStep(const EffectSetting& setting, std::uint8_t modeIndex, Grouping grouping, ReactiveKeys& reactive,
                  LedState& leds);

    AccessoryWave m_wave;
    std::uint8_t m_phase = 0;
    int m_pairsCalls = 0;
    int m_columnsCalls = 0;
};

} // namespace vantorix
