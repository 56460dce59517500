/*
 * Plays a list of user LED steps in turn, each for its own time in milliseconds, and animates the
 * LEDs on every lighting pass by the step's kind. restart() swaps the list under m_stepsMutex and
 * zeroes the counters. pass() copies the current step under that lock, animates it outside the
 * lock, then moves the index on once the step's time is up. m_frame counts passes toward an
 * interval and m_phase indexes the curve or wheel; neither is reset when a step changes.
 */
#include "user_lighting_player.h"

#include <array>

#include "lighting_tables.h"

namespace vantorix {

namespace {

// The frame counter is kept within a byte.
constexpr int kFrameWrap = 255;
constexpr int kBreathingPhases = static_cast<int>(kBreathingCurve.size());
constexpr int kSteadyPhases = 9;
constexpr int kWheelPhases = static_cast<int>(kWheelSize);
constexpr int kWaveSpread = 12;         // wheel positions between neighbouring LEDs
constexpr int kBlinkColourStep = 14;    // the blink colour runs ahead of the phase
// The colour cycle counts its own, much shorter, intervals by speed 0..4.
constexpr std::array<int, 5> kColourCycleIntervals{5, 4, 3, 2, 1};

Rgb colourOf(const LedEffectStep& step)
{
    return {step.red, step.green, step.blue};
}

// Scales by level over 256: curve 85 at level 255 gives 84.
std::uint8_t scaled(int curve, std::uint8_t level)
{
    return static_cast<std::uint8_t>(curve * level / 256);
}

int colourCycleInterval(std::uint8_t speed)
{
    return kColourCycleIntervals[speed < kColourCycleIntervals.size() ? speed : kColourCycleIntervals.size() - 1];
}

} // namespace

void UserLightingPlayer::restart(std::vector<LedEffectStep> steps)
{
    {
        std::lock_guard lock(m_stepsMutex);
        m_steps = std::move(steps);
        m_stepIndex = 0;
    }
    m_frame = 0;
    m_phase = 0;
    // Left unset, the start is taken on the next pass, so the first step of a new list gets its
    // full time.
    m_stepStart.reset();
}

std::vector<LedEffectStep> UserLightingPlayer::steps() const
{
    std::lock_guard lock(m_stepsMutex);
    return m_steps;
}

std::size_t UserLightingPlayer::stepIndex() const
{
    std::lock_guard lock(m_stepsMutex);
    return m_stepIndex;
}

void UserLightingPlayer::pass(std::uint8_t deviceSpeed, std::chrono::milliseconds now, LedState& leds)
{
    LedEffectStep step;
    {
        std::lock_guard lock(m_stepsMutex);
        // An index past the end restarts at the first step.
        if (m_stepIndex >= m_steps.size())
            m_stepIndex = 0;
        // On an empty list the LEDs go dark and the step clock is not started.
        if (m_steps.empty()) {
            leds.clear();
            return;
        }
        // The step is copied so that animate runs without holding the lock.
        step = m_steps[m_stepIndex];
    }
    if (!m_stepStart)
        m_stepStart = now;

    // Counted before animate, which resets it to 0 whenever the animation moves a phase.
    ++m_frame;
    animate(step, deviceSpeed, now, leds);
    if (m_frame >= kFrameWrap)
        m_frame = 0;

    // Strictly longer than the step's time: a 500 ms step started at 1000 ms moves on at the first
    // pass after 1500 ms.
    if (now - *m_stepStart > std::chrono::milliseconds(step.time)) {
        std::lock_guard lock(m_stepsMutex);
        // Checked again because restart() may have emptied the list between the two locks.
        if (!m_steps.empty())
            m_stepIndex = (m_stepIndex + 1) % m_steps.size();
        // The pass that ends a step also starts the timing of the next step.
        m_stepStart = now;
    }
}

void UserLightingPlayer::animate(const LedEffectStep& step, std::uint8_t deviceSpeed, std::chrono::milliseconds now,
                                 LedState& leds)
{
    const std::uint8_t level = brightnessLevel(step.brightness);
    const int interval = speedInterval(step.speed);
    switch (static_cast<StepKind>(step.regMode)) {
    case StepKind::Breathing: {
        // Waits for the step's speed interval: at speed 0 the phase moves every 28 passes.
        if (m_frame < interval)
            return;
        m_frame = 0;
        m_phase = (m_phase + 1) % kBreathingPhases;
        // Multi-colour breathing always uses the wheel's first entry.
        const Rgb colour = step.multiColor ? wheelColour(0) : colourOf(step);
        leds.fill(ledColour(colour, scaled(kBreathingCurve[m_phase], level)));
        return;
    }
    case StepKind::Steady:
        if (m_frame < interval)
            return;
        m_frame = 0;
        // The phase cycles 0..8, but the colour does not depend on it.
        m_phase = (m_phase + 1) % kSteadyPhases;
        leds.fill(ledColour(colourOf(step), level));
        return;
    case StepKind::Blink:
        blink(step, deviceSpeed, now, leds);
        return;
    case StepKind::Wave: {
        if (m_frame < interval)
            return;
        m_frame = 0;
        m_phase = (m_phase + 1) % kWheelPhases;
        int start;
        // The forward start is phase + 1, with 191 wrapping to 0; the backward start is 192 -
        // phase, with phase 0 giving 191. Phase 5 gives 6 forwards and 187 backwards.
        if (step.direction == 0)
            start = m_phase + 1 > kWheelPhases - 1 ? 0 : m_phase + 1;
        else
            start = m_phase == 0 ? kWheelPhases - 1 : kWheelPhases - m_phase;
        const int curveSize = static_cast<int>(kShortBreathingCurve.size());
        for (int i = 0; i < leds.count(); ++i) {
            // Neighbouring LEDs sit 12 positions apart. In one colour with start 6, LED 0 reads
            // curve entry 18, which is 85, scaled to 84 at full level.
            if (step.multiColor)
                leds.setLed(i, ledColour(wheelColour((start + kWaveSpread * i) % kWheelPhases), level));
            else
                leds.setLed(i, ledColour(colourOf(step),
                                         scaled(kShortBreathingCurve[(start + kWaveSpread * (i + 1)) % curveSize],
                                                level)));
        }
        return;
    }
    case StepKind::ColourCycle:
        // Uses its own shorter intervals, from 5 passes at speed 0 down to 1 at speed 4.
        if (m_frame < colourCycleInterval(step.speed))
            return;
        m_frame = 0;
        m_phase = (m_phase + 1) % kWheelPhases;
        leds.fill(ledColour(wheelColour(m_phase), level));
        return;
    }
    // Any other kind leaves the LEDs as they are.
}

void UserLightingPlayer::blink(const LedEffectStep& step, std::uint8_t deviceSpeed, std::chrono::milliseconds now,
                               LedState& leds)
{
    // The phase moves on every pass; the frame is reset at the step's interval but does not pace
    // the blinking.
    m_phase = (m_phase + 1) % kBreathingPhases;
    if (m_frame >= speedInterval(step.speed))
        m_frame = 0;
    // Toggles by time at the device's speed, not the step's: speed 4 gives 7 × 200 = 1400 ms per
    // half period. The colour is chosen at each toggle, 14 wheel positions ahead of the phase.
    if (now - m_lastBlinkChange >= blinkHalfPeriod(deviceSpeed)) {
        m_lastBlinkChange = now;
        m_blinkOn = !m_blinkOn;
        const int next = m_phase + kBlinkColourStep;
        m_blinkColour = static_cast<std::uint8_t>(next > kWheelPhases - 1 ? 0 : next);
    }
    if (!m_blinkOn) {
        leds.clear();
        return;
    }
    const Rgb colour = step.multiColor ? wheelColour(m_blinkColour) : colourOf(step);
    leds.fill(ledColour(colour, brightnessLevel(step.brightness)));
}

} // namespace vantorix
