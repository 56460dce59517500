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
// pass: a mode's step runs each time the count reaches the speed interval
// (28, 23, 18, 13, 7 passes) and the count restarts; PerLed runs on every
// pass. Instead of waking every pass, a thread sleeps nextStepDelay(), then
// reports the passes that went by to advance().
//
// A pass is the ticking thread's nominal round: a 1 ms wait on its stop
// event and then a 1 ms sleep, 2 ms in all. The speed intervals and the
// per-LED animators' step sizes were made for that pace; counting one pass
// per millisecond would run every effect twice as fast.
//
// The count is kept across changes of mode and speed, as a ticking thread
// keeps it; a thread that sleeps should be woken when the setting changes so
// that a shorter interval takes effect on the same tick.
class LightingSchedule {
public:
    static constexpr std::chrono::milliseconds kPass{2};

    // Whole passes in a span of time; the rest of the span is the caller's
    // to carry into the next count.
    static constexpr int passesIn(std::chrono::milliseconds span) { return static_cast<int>(span / kPass); }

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

    // Passes until the next step falls due (at least 1).
    int ticksUntilDue(std::uint8_t mode, std::uint8_t speed) const;
    std::chrono::milliseconds nextStepDelay(std::uint8_t mode, std::uint8_t speed) const
    {
        return ticksUntilDue(mode, speed) * kPass;
    }

    int count() const { return m_count; }
    void reset() { m_count = 0; }

private:
    std::span<const LightingStep> m_modeSteps;
    int m_count = 0;
};

} // namespace vantorix
