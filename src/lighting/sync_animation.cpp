/*
 * Maps each device kind's own effect indices onto five shared sync effects through a per-kind
 * column table, and steps the one colour that every synchronised device shows. keep() copies the
 * parameters of the device synchronised from and leaves the animation positions as they are.
 * step() is then called once per stepPeriod(); it moves the spectrum wheel, the breathing curve
 * with its colour wheel, or the blink state, and returns a colour and brightness for all LEDs.
 * Blink alone toggles by elapsed time, so it needs the caller's monotonic now.
 */
#include "sync_animation.h"

#include <algorithm>

#include "lighting/lighting_schedule.h"

namespace vantorix {
namespace {

constexpr int kWheelSize = 192;
constexpr int kBreathingSize = 128;
constexpr int kColourWheelStep = 16; // breathing in many colours
constexpr int kBlinkWheelStep = 14;
constexpr int kBlinkMsPerTick = 200;

constexpr std::array<std::uint8_t, 32> kRising = {1,   3,   5,   7,   10,  14,  18,  22,  26,  32,  38,
                                                  44,  50,  57,  65,  73,  81,  89,  99,  109, 119, 129,
                                                  140, 152, 164, 176, 188, 200, 213, 227, 241, 255};
constexpr std::array<std::uint8_t, 32> kFalling = {248, 234, 220, 206, 194, 182, 170, 158, 146, 134, 124,
                                                   114, 104, 94,  85,  77,  69,  61,  53,  47,  41,  35,
                                                   29,  24,  20,  16,  12,  8,   6,   4,   2,   0};
constexpr std::array<std::uint8_t, 5> kLevelBrightness = {30, 80, 135, 195, 255};
constexpr std::array<std::uint8_t, 64> kBreathingRise = {
    0,   1,   2,   3,   4,   5,   6,   7,   8,   9,   10,  12,  14,  16,  18,  20,  22,  24,  27,  30,  33,  36,
    39,  42,  45,  49,  53,  57,  61,  65,  69,  73,  77,  81,  85,  89,  94,  99,  104, 109, 114, 119, 124, 129,
    134, 140, 146, 152, 158, 164, 170, 176, 182, 188, 194, 200, 206, 213, 220, 227, 234, 241, 248, 255};
constexpr std::array<int, 5> kStepTicks = {28, 23, 18, 13, 7};

// Effect index of each sync effect, by kind column.
struct SyncColumn {
    DeviceKind kind;
    std::array<int, kSyncEffectCount> effectIndex; // breathing, static, blink, spectrum, off
};
// Each row's array follows SyncEffect order, so a position in it is the enum value: the mouse's
// effect 4 sits at position 2, which is Blink.
constexpr SyncColumn kColumns[] = {
    {DeviceKind::Keyboard, {5, 6, 23, 4, 28}},
    {DeviceKind::Mouse, {2, 3, 4, 1, 9}},
    {DeviceKind::MousePad, {2, 3, 4, 1, 8}},
    {DeviceKind::Headset, {2, 3, 4, 1, 8}},
};

const SyncColumn* columnOf(DeviceKind kind)
{
    const auto found = std::find_if(std::begin(kColumns), std::end(kColumns),
                                    [kind](const SyncColumn& c) { return c.kind == kind; });
    // A kind with no row gives nullptr, which the two lookups turn into nullopt and -1.
    return found == std::end(kColumns) ? nullptr : found;
}

struct Rgb {
    std::uint8_t red, green, blue;
};

// Six segments of 32: red to yellow, to green, to cyan, to blue, to
// magenta, back to red.
constexpr Rgb wheel(int position)
{
    // Positions run 0..191, and 160..191 fall to the default segment. Position 40 is segment 1,
    // offset 8, where the falling ramp gives 146, so the colour is {146, 255, 0}.
    const int segment = position / 32;
    const std::uint8_t up = kRising[position % 32];
    const std::uint8_t down = kFalling[position % 32];
    switch (segment) {
    case 0: return {255, up, 0};
    case 1: return {down, 255, 0};
    case 2: return {0, 255, up};
    case 3: return {0, down, 255};
    case 4: return {up, 0, 255};
    default: return {255, 0, down};
    }
}

constexpr std::uint8_t breathingCurve(int position)
{
    // Mirrors the 64-entry rise: positions 63 and 64 both give 255, and 0 and 127 both give 0.
    return position < 64 ? kBreathingRise[position] : kBreathingRise[127 - position];
}

// A byte position moved by `step` within [0, limit), wrapping as the
// device's own animations do.
std::uint8_t stepForwards(std::uint8_t position, int step, int limit)
{
    // Overshooting restarts at 0 instead of carrying the remainder: 180 + 16 = 196 gives 0, not 4.
    const int next = position + step;
    return static_cast<std::uint8_t>(next >= limit ? 0 : next);
}

std::uint8_t stepBackwards(std::uint8_t position, int step, int limit)
{
    // Going below 0 wraps the byte past the limit, which then restarts at limit - step: breathing
    // at 0 stepped back by 1 gives 255, so 127.
    const auto next = static_cast<std::uint8_t>(position - step);
    return next < limit ? next : static_cast<std::uint8_t>(limit - step);
}

} // namespace

std::optional<SyncEffect> SyncEffectOf(DeviceKind kind, int effectIndex)
{
    const SyncColumn* column = columnOf(kind);
    if (!column)
        return std::nullopt;
    const auto& indices = column->effectIndex;
    const auto found = std::find(indices.begin(), indices.end(), effectIndex);
    if (found == indices.end())
        return std::nullopt;
    return static_cast<SyncEffect>(found - indices.begin());
}

int EffectIndexOf(DeviceKind kind, SyncEffect effect)
{
    const SyncColumn* column = columnOf(kind);
    // Keyboard Off gives 28.
    return column ? column->effectIndex[static_cast<int>(effect)] : -1;
}

void SyncAnimation::keep(SyncEffect effect, const LightSetting& from)
{
    m_effect = effect;
    m_level = from.light;
    m_speed = from.speed;
    // fx sets the breathing direction: a non-zero value runs the curve forwards.
    m_direction = from.fx;
    m_multiColour = from.multiColor != 0;
    m_red = from.red;
    m_green = from.green;
    m_blue = from.blue;
}

int SyncAnimation::stepTicks() const
{
    // A speed above 4 counts as 4. Speed 0 gives 28 ticks, which stepPeriod turns into 56 ms.
    return kStepTicks[std::min<std::size_t>(m_speed, kStepTicks.size() - 1)];
}

std::chrono::milliseconds SyncAnimation::stepPeriod() const
{
    return stepTicks() * LightingSchedule::kPass;
}

std::uint8_t SyncAnimation::levelBrightness() const
{
    return kLevelBrightness[std::min<std::size_t>(m_level, kLevelBrightness.size() - 1)];
}

SyncColour SyncAnimation::step(std::chrono::milliseconds now)
{
    switch (m_effect) {
    case SyncEffect::Spectrum: {
        // Advances before reading, so from position 0 the first step shows 1, and 191 goes to 0.
        m_wheel = stepForwards(m_wheel, 1, kWheelSize);
        const Rgb c = wheel(m_wheel);
        return {c.red, c.green, c.blue, levelBrightness()};
    }
    case SyncEffect::Static:
        return kept(levelBrightness());
    case SyncEffect::Breathing: {
        m_breathing = m_direction ? stepForwards(m_breathing, 1, kBreathingSize)
                                  : stepBackwards(m_breathing, 1, kBreathingSize);
        // Level times curve over 256: level 255 at curve 255 gives 254.
        const auto brightness = static_cast<std::uint8_t>(levelBrightness() * breathingCurve(m_breathing) >> 8);
        if (!m_multiColour)
            return kept(brightness);
        // The colour moves on the steps that land on positions 0 and 1, at the dark end of the
        // curve. With a step of 1 that is two moves, 32 wheel positions, per breath in either
        // direction.
        if (m_breathing < 2)
            m_secondWheel = stepForwards(m_secondWheel, kColourWheelStep, kWheelSize);
        const Rgb c = wheel(m_secondWheel);
        return {c.red, c.green, c.blue, brightness};
    }
    case SyncEffect::Blink: {
        // The threshold follows the kept speed: speed 0 waits 28 × 200 = 5600 ms between toggles.
        // Because m_lastToggle starts at 0 and m_blinkOn starts false, blink shows nothing until
        // the first toggle.
        if (now - m_lastToggle >= std::chrono::milliseconds(stepTicks() * kBlinkMsPerTick)) {
            m_blinkOn = !m_blinkOn;
            m_lastToggle = now;
            // A byte sum that resets to 0 at 192 or above: 182 + 14 = 196 gives 0.
            m_blinkWheel = static_cast<std::uint8_t>(m_blinkWheel + kBlinkWheelStep);
            if (m_blinkWheel >= kWheelSize)
                m_blinkWheel = 0;
        }
        if (!m_blinkOn)
            return {};
        if (!m_multiColour)
            return kept(levelBrightness());
        const Rgb c = wheel(m_blinkWheel);
        return {c.red, c.green, c.blue, levelBrightness()};
    }
    case SyncEffect::Off:
        // The all-zero colour, brightness included, darkens every LED.
        return {};
    }
    return {};
}

} // namespace vantorix
