#pragma once

#include <array>
#include <chrono>
#include <cstdint>
#include <span>

namespace vantorix {

// The step a lighting thread runs for a lighting mode.
enum class LightingStep : std::uint8_t {
    None, // nothing due on this tick
    KindFirst,  // the kind's first own effect step
    KindSecond, // the kind's second own effect step
    KindThird,  // the kind's third own effect step
    Spectrum,
    Breathing,
    BreathingFourColours,
    Static,
    Blink,
    BlinkFourColours,
    Off,
    PerLed, // the kind's per-LED (custom) step, on every tick
};

// Mode index to step for the base device; modes past the end run PerLed.
inline constexpr std::array<LightingStep, 9> kBaseModeSteps{
    LightingStep::KindFirst, LightingStep::Spectrum, LightingStep::Breathing,
    LightingStep::Static,    LightingStep::Blink,    LightingStep::PerLed,
    LightingStep::KindThird, LightingStep::KindSecond, LightingStep::Off,
};

// Which step a lighting thread runs when, as if it counted one tick per
// millisecond: a mode's step runs each time the count reaches the speed
// interval (28, 23, 18, 13, 7 ticks) and the count restarts; PerLed runs on
// every tick. Instead of waking every tick, a thread sleeps nextStepDelay(),
// then reports the ticks that passed to advance().
//
// The count is kept across changes of mode and speed, as a ticking thread
// keeps it; a thread that sleeps should be woken when the setting changes so
// that a shorter interval takes effect on the same tick.
class LightingSchedule {
public:
    static constexpr std::chrono::milliseconds kTick{1};

    struct Due {
        LightingStep step = LightingStep::None;
        int runs = 0; // how often the step fell due within the ticks
    };

    // The table is not copied: pass one that outlives the schedule (a constexpr table).
    explicit LightingSchedule(std::span<const LightingStep> modeSteps = kBaseModeSteps);

    LightingStep stepFor(std::uint8_t mode) const;

    // One tick; the step due on it, or None.
    LightingStep tick(std::uint8_t mode, std::uint8_t speed);

    // `ticks` ticks at once with the same mode and speed; the step and how
    // often it fell due. Same result and count as calling tick() that often.
    Due advance(int ticks, std::uint8_t mode, std::uint8_t speed);

    // Ticks until the next step falls due (at least 1).
    int ticksUntilDue(std::uint8_t mode, std::uint8_t speed) const;
    std::chrono::milliseconds nextStepDelay(std::uint8_t mode, std::uint8_t speed) const
    {
        return ticksUntilDue(mode, speed) * kTick;
    }

    int count() const { return m_count; }
    void reset() { m_count = 0; }

private:
    std::span<const LightingStep> m_modeSteps;
    int m_count = 0;
};

} // namespace vantorix
