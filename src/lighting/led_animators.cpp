/*
 * Runs the per-LED effects. Each animator walks at most kCapacity entries, skips any entry whose
 * mode selects another animator, keeps its own state for each LED index, and writes only its own
 * LEDs. The public calls take m_mutex and then run the private steps, which expect the lock to be
 * held; restart and runPass take it once for several steps. With Restart::Yes a step first zeroes
 * its animator's whole state array.
 */
#include "led_animators.h"

#include <algorithm>

namespace vantorix {

namespace {

constexpr int kBreathingCounterLimit = 128; // the breathing curve's length
constexpr int kBreathingCounterBase = 4;    // added to the speed on every pass
constexpr int kBlinkPhaseStep = 14;

std::size_t animatedCount(std::span<const LedEffectParams> entries)
{
    // Entries past kCapacity are ignored, and this also keeps every index inside the state arrays.
    return std::min(entries.size(), LedAnimators::kCapacity);
}

bool selects(const LedEffectParams& entry, LedAnimatorMode mode)
{
    // The mode byte is compared with the enum's value, so a mode byte above 4 selects no animator
    // and its LED is never written.
    return entry.mode == static_cast<std::uint8_t>(mode);
}

std::uint8_t nextWheelPhase(int phase)
{
    // Callers pass phase + step: any result at or past the wheel size becomes 0, not the
    // remainder. Blink at phase 180 steps by 14 to 194, which becomes 0.
    return phase >= static_cast<int>(kWheelSize) ? 0 : static_cast<std::uint8_t>(phase);
}

} // namespace

void LedAnimators::animateBreathing(std::span<const LedEffectParams> entries, LedState& leds, Restart restart)
{
    std::lock_guard lock(m_mutex);
    breathing(entries, leds, restart);
}

void LedAnimators::animateStatic(std::span<const LedEffectParams> entries, LedState& leds)
{
    std::lock_guard lock(m_mutex);
    still(entries, leds, LedAnimatorMode::Static);
}

void LedAnimators::animateColourCycle(std::span<const LedEffectParams> entries, LedState& leds, Restart restart)
{
    std::lock_guard lock(m_mutex);
    colourCycle(entries, leds, restart);
}

void LedAnimators::animateBlink(std::span<const LedEffectParams> entries, std::chrono::milliseconds now,
                                LedState& leds, Restart restart)
{
    std::lock_guard lock(m_mutex);
    blink(entries, now, leds, restart);
}

void LedAnimators::animateOff(std::span<const LedEffectParams> entries, LedState& leds)
{
    std::lock_guard lock(m_mutex);
    still(entries, leds, LedAnimatorMode::Off);
}

void LedAnimators::restart(std::span<const LedEffectParams> entries, std::chrono::milliseconds now,
                           LedState& leds)
{
    std::lock_guard lock(m_mutex);
    // Static and off LEDs are not written here; the next runPass writes them.
    breathing(entries, leds, Restart::Yes);
    blink(entries, now, leds, Restart::Yes);
    colourCycle(entries, leds, Restart::Yes);
}

void LedAnimators::runPass(std::span<const LedEffectParams> entries, std::chrono::milliseconds now,
                           LedState& leds)
{
    std::lock_guard lock(m_mutex);
    breathing(entries, leds, Restart::No);
    still(entries, leds, LedAnimatorMode::Static);
    colourCycle(entries, leds, Restart::No);
    blink(entries, now, leds, Restart::No);
    still(entries, leds, LedAnimatorMode::Off);
}

bool LedAnimators::animates(std::span<const LedEffectParams> entries)
{
    // Blink counts even for an entry that is not valid, as blink() does not check valid; breathing
    // and colour cycle count only valid entries, as their steps skip the others.
    const auto moving = [](const LedEffectParams& entry) {
        return (selects(entry, LedAnimatorMode::Breathing) && entry.valid)
            || (selects(entry, LedAnimatorMode::ColourCycle) && entry.valid)
            || selects(entry, LedAnimatorMode::Blink);
    };
    return std::any_of(entries.begin(), entries.begin() + static_cast<std::ptrdiff_t>(animatedCount(entries)),
                       moving);
}

void LedAnimators::breathing(std::span<const LedEffectParams> entries, LedState& leds, Restart restart)
{
    if (restart == Restart::Yes)
        m_breathing.fill({});
    for (std::size_t i = 0; i < animatedCount(entries); ++i) {
        const LedEffectParams& entry = entries[i];
        if (!entry.valid || !selects(entry, LedAnimatorMode::Breathing))
            continue;
        BreathingState& state = m_breathing[i];
        // The colour comes from the phase before this pass may move it.
        const Rgb colour = entry.multiColour ? wheelColour(state.phase) : entry.colour;
        // The counter grows by speed + 4 each pass; at 128 or more it resets and the wheel phase
        // moves one. Speed 0 adds 4 and takes 32 passes per breath; speed 4 adds 8 and takes 16.
        state.counter = static_cast<std::uint8_t>(state.counter + entry.speed + kBreathingCounterBase);
        if (state.counter >= kBreathingCounterLimit) {
            state.counter = 0;
            // The wheel has 192 entries; the phase starts over after the last.
            state.phase = nextWheelPhase(state.phase + 1);
        }
        const auto brightness
            = static_cast<std::uint8_t>(kBreathingCurve[state.counter] * brightnessLevel(entry.brightness) / 256);
        leds.setLed(static_cast<int>(i), ledColour(colour, brightness));
    }
}

void LedAnimators::still(std::span<const LedEffectParams> entries, LedState& leds, LedAnimatorMode mode)
{
    for (std::size_t i = 0; i < animatedCount(entries); ++i) {
        const LedEffectParams& entry = entries[i];
        if (!selects(entry, mode))
            continue;
        // Off writes an all-zero LED; static writes the entry's colour at its level, the same on
        // every pass.
        const LedColour led
            = mode == LedAnimatorMode::Off ? LedColour{} : ledColour(entry.colour, brightnessLevel(entry.brightness));
        leds.setLed(static_cast<int>(i), led);
    }
}

void LedAnimators::colourCycle(std::span<const LedEffectParams> entries, LedState& leds, Restart restart)
{
    if (restart == Restart::Yes)
        m_cycle.fill({});
    for (std::size_t i = 0; i < animatedCount(entries); ++i) {
        const LedEffectParams& entry = entries[i];
        if (!entry.valid || !selects(entry, LedAnimatorMode::ColourCycle))
            continue;
        CycleState& state = m_cycle[i];
        // At or past the interval, so a faster speed set mid-count cannot
        // leave the counter beyond it for good.
        if (++state.counter >= speedInterval(entry.speed)) {
            state.counter = 0;
            state.phase = nextWheelPhase(state.phase + 1);
        }
        // Colour cycle ignores the entry's colour and multiColour: the LED always shows the wheel.
        leds.setLed(static_cast<int>(i), ledColour(wheelColour(state.phase), brightnessLevel(entry.brightness)));
    }
}

void LedAnimators::blink(std::span<const LedEffectParams> entries, std::chrono::milliseconds now, LedState& leds,
                         Restart restart)
{
    if (restart == Restart::Yes) {
        m_blink.fill({});
        // A restart fixes each LED's half period from its speed at that moment, for every entry
        // and not just blinking ones; until the next restart a speed change has no effect.
        for (std::size_t i = 0; i < animatedCount(entries); ++i)
            m_blink[i].interval = blinkHalfPeriod(entries[i].speed);
    }
    for (std::size_t i = 0; i < animatedCount(entries); ++i) {
        const LedEffectParams& entry = entries[i];
        if (!selects(entry, LedAnimatorMode::Blink))
            continue;
        BlinkState& state = m_blink[i];
        // Without a restart the interval is still 0, so the entry's current speed decides on each
        // pass.
        const auto interval = state.interval.count() != 0 ? state.interval : blinkHalfPeriod(entry.speed);
        // lastChange starts at 0 after a reset, so the LED turns on at the first pass at which now
        // has reached the interval.
        if (now - state.lastChange >= interval) {
            state.on = !state.on;
            state.lastChange = now;
            // The wheel phase moves 14 entries per toggle, so the colour changes on each on and
            // each off.
            state.phase = nextWheelPhase(state.phase + kBlinkPhaseStep);
        }
        // A default LedColour is all zero, which is what an LED shows while off.
        LedColour led;
        if (state.on)
            led = ledColour(entry.multiColour ? wheelColour(state.phase) : entry.colour,
                            brightnessLevel(entry.brightness));
        leds.setLed(static_cast<int>(i), led);
    }
}

} // namespace vantorix
