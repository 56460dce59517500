#pragma once

#include <array>
#include <chrono>
#include <cstdint>
#include <mutex>
#include <span>

#include "led_state.h"
#include "lighting_tables.h"

namespace vantorix {

// One LED's own effect, as the profile's per-LED list gives it; entry i
// belongs to LED i.
struct LedEffectParams {
    std::uint8_t mode = 0;       // which animator (LedAnimatorMode)
    std::uint8_t brightness = 0; // level 0..4
    std::uint8_t speed = 0;      // level 0..4
    std::uint8_t direction = 0;
    bool multiColour = false;
    Rgb colour;
    bool valid = false; // false for an entry that the list holds as null
};

enum class LedAnimatorMode : std::uint8_t { Breathing = 0, Static = 1, Blink = 2, ColourCycle = 3, Off = 4 };

enum class Restart { No, Yes };

// The five per-LED animators. Each writes only the LEDs whose entry selects
// it; entries from kCapacity on are not animated. Each device holds its own
// instance; every call takes the animators' own lock, so a caller that does
// not hold its device's lighting lock is safe too.
//
// With Restart::Yes an animator first resets its state, then steps once.
class LedAnimators {
public:
    static constexpr std::size_t kCapacity = 170;

    void animateBreathing(std::span<const LedEffectParams> entries, LedState& leds, Restart restart);
    void animateStatic(std::span<const LedEffectParams> entries, LedState& leds);
    void animateColourCycle(std::span<const LedEffectParams> entries, LedState& leds, Restart restart);
    void animateBlink(std::span<const LedEffectParams> entries, std::chrono::milliseconds now, LedState& leds,
                      Restart restart);
    void animateOff(std::span<const LedEffectParams> entries, LedState& leds);

    // What applying a lighting setting does: breathing, blink and colour cycle
    // restarted.
    void restart(std::span<const LedEffectParams> entries, std::chrono::milliseconds now, LedState& leds);

    // One pass of a lighting thread: all five without restart, in the order
    // breathing, static, colour cycle, blink, off (later ones win on an LED).
    void runPass(std::span<const LedEffectParams> entries, std::chrono::milliseconds now, LedState& leds);

    // True when some entry changes its LED from pass to pass, so a lighting
    // thread must not sleep past the next pass. Static and off entries only
    // need a pass after something else (a mode's step) wrote their LEDs.
    static bool animates(std::span<const LedEffectParams> entries);

private:
    struct BreathingState {
        std::uint8_t phase = 0;
        std::uint8_t counter = 0;
    };
    struct BlinkState {
        bool on = false;
        std::chrono::milliseconds lastChange{0};
        std::chrono::milliseconds interval{0}; // 0: not restarted yet, taken from the entry
        std::uint8_t phase = 0;
    };
    struct CycleState {
        int counter = 0;
        std::uint8_t phase = 0;
    };

    void breathing(std::span<const LedEffectParams> entries, LedState& leds, Restart restart);
    void still(std::span<const LedEffectParams> entries, LedState& leds, LedAnimatorMode mode);
    void colourCycle(std::span<const LedEffectParams> entries, LedState& leds, Restart restart);
    void blink(std::span<const LedEffectParams> entries, std::chrono::milliseconds now, LedState& leds,
               Restart restart);

    std::mutex m_mutex;
    std::array<BreathingState, kCapacity> m_breathing{};
    std::array<BlinkState, kCapacity> m_blink{};
    std::array<CycleState, kCapacity> m_cycle{};
};

} // namespace vantorix
