#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <optional>
#include <vector>

#include "led_state.h"
#include "profiles/light_records.h"

namespace vantorix {

// Plays a user lighting effect (the steps of a ".light" file) on a device's
// LEDs, one pass of the lighting thread at a time. Each step runs its own
// animation for its "Time" in milliseconds, then the next one follows (the
// last one is followed by the first). The frame counter and the phase carry
// over from one step into the next, as the device's own player does.
//
// The UI thread replaces the steps while the lighting thread plays them: the
// step list has its own lock, held only while a step is copied or the player
// moves to the next one. Everything else belongs to the lighting thread.
class UserLightingPlayer {
public:
    // The animation of a step by its "LEDREGMode".
    enum class StepKind : std::uint8_t { Breathing = 0, Steady = 1, Blink = 2, Wave = 4, ColourCycle = 5 };

    // New steps, played from the first one with the counters restarted.
    void restart(std::vector<LedEffectStep> steps);
    std::vector<LedEffectStep> steps() const;
    std::size_t stepIndex() const;

    // One pass. `deviceSpeed` (the device's own lighting speed 0..4) times
    // the blink time unit is the blink step's half-period. No steps: every
    // LED off.
    void pass(std::uint8_t deviceSpeed, std::chrono::milliseconds now, LedState& leds);

    int frameCounter() const { return m_frame; }
    int phase() const { return m_phase; }

private:
    void animate(const LedEffectStep& step, std::uint8_t deviceSpeed, std::chrono::milliseconds now,
                 LedState& leds);
    void blink(const LedEffectStep& step, std::uint8_t deviceSpeed, std::chrono::milliseconds now,
               LedState& leds);

    mutable std::mutex m_stepsMutex;
    std::vector<LedEffectStep> m_steps;
    std::size_t m_stepIndex = 0;

    int m_frame = 0;
    int m_phase = 0;
    std::optional<std::chrono::milliseconds> m_stepStart; // set on the first pass of a run
    bool m_blinkOn = false;
    std::uint8_t m_blinkColour = 0;
    std::chrono::milliseconds m_lastBlinkChange{0};
};

} // namespace vantorix
