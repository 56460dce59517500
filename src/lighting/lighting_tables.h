#pragma once

#include <array>
#include <chrono>
#include <cstddef>
#include <cstdint>

namespace vantorix {

struct Rgb {
    std::uint8_t red = 0;
    std::uint8_t green = 0;
    std::uint8_t blue = 0;

    constexpr bool operator==(const Rgb&) const = default;
};

// Brightness by the setting's level 0..4, out of 256.
inline constexpr std::array<std::uint8_t, 5> kBrightnessLevels{30, 80, 135, 195, 255};

// Step interval in lighting-thread ticks by the setting's speed 0..4.
inline constexpr std::array<std::uint8_t, 5> kSpeedIntervals{28, 23, 18, 13, 7};

// A blink half-period is the speed interval times this.
inline constexpr std::chrono::milliseconds kBlinkUnit{200};

inline constexpr std::size_t kWheelSize = 192;
inline constexpr std::size_t kWheelRun = 32;

inline constexpr std::array<std::uint8_t, kWheelRun> kRisingRamp{
    1, 3, 5, 7, 10, 14, 18, 22, 26, 32, 38, 44, 50, 57, 65, 73,
    81, 89, 99, 109, 119, 129, 140, 152, 164, 176, 188, 200, 213, 227, 241, 255};
inline constexpr std::array<std::uint8_t, kWheelRun> kFallingRamp{
    248, 234, 220, 206, 194, 182, 170, 158, 146, 134, 124, 114, 104, 94, 85, 77,
    69, 61, 53, 47, 41, 35, 29, 24, 20, 16, 12, 8, 6, 4, 2, 0};

namespace detail {

constexpr std::array<Rgb, kWheelSize> buildColourWheel()
{
    std::array<Rgb, kWheelSize> wheel{};
    for (std::size_t i = 0; i < kWheelRun; ++i) {
        const std::uint8_t up = kRisingRamp[i];
        const std::uint8_t down = kFallingRamp[i];
        wheel[i] = {255, up, 0};
        wheel[kWheelRun + i] = {down, 255, 0};
        wheel[2 * kWheelRun + i] = {0, 255, up};
        wheel[3 * kWheelRun + i] = {0, down, 255};
        wheel[4 * kWheelRun + i] = {up, 0, 255};
        wheel[5 * kWheelRun + i] = {255, 0, down};
    }
    return wheel;
}

inline constexpr std::array<std::uint8_t, 64> kBreathingRise{
    0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 12, 14, 16, 18, 20,
    22, 24, 27, 30, 33, 36, 39, 42, 45, 49, 53, 57, 61, 65, 69, 73,
    77, 81, 85, 89, 94, 99, 104, 109, 114, 119, 124, 129, 134, 140, 146, 152,
    158, 164, 170, 176, 182, 188, 194, 200, 206, 213, 220, 227, 234, 241, 248, 255};

constexpr std::array<std::uint8_t, 128> buildBreathingCurve()
{
    std::array<std::uint8_t, 128> curve{};
    for (std::size_t i = 0; i < kBreathingRise.size(); ++i) {
        curve[i] = kBreathingRise[i];
        curve[curve.size() - 1 - i] = kBreathingRise[i];
    }
    return curve;
}

// The shorter curve of the mouse, pad and headset steps: the upper 48 levels
// of the long curve's rise (22 to 255), then the same back down.
constexpr std::size_t kShortRiseFrom = 16;

constexpr std::array<std::uint8_t, 96> buildShortBreathingCurve()
{
    std::array<std::uint8_t, 96> curve{};
    const std::size_t half = curve.size() / 2;
    for (std::size_t i = 0; i < half; ++i) {
        curve[i] = kBreathingRise[kShortRiseFrom + i];
        curve[curve.size() - 1 - i] = kBreathingRise[kShortRiseFrom + i];
    }
    return curve;
}

} // namespace detail

// Six runs of 32: red to yellow, yellow to green, green to cyan, cyan to blue,
// blue to magenta, magenta back to red.
inline constexpr std::array<Rgb, kWheelSize> kColourWheel = detail::buildColourWheel();

inline constexpr std::array<Rgb, 4> kFixedColours{{{0, 255, 180}, {0, 255, 0}, {255, 255, 255}, {255, 0, 0}}};

// Rises over entries 0..63 and mirrors back over 64..127.
inline constexpr std::array<std::uint8_t, 128> kBreathingCurve = detail::buildBreathingCurve();

// 96 levels: rises from 22 to 255 over entries 0..47 and mirrors back.
inline constexpr std::array<std::uint8_t, 96> kShortBreathingCurve = detail::buildShortBreathingCurve();
static_assert(kShortBreathingCurve[0] == 22 && kShortBreathingCurve[47] == 255 && kShortBreathingCurve[95] == 22);

// The lookups below take levels, speeds and indices that come from profile
// files and devices, so an out-of-range value must not read past a table:
// a level or speed above 4 counts as 4.

constexpr std::uint8_t brightnessLevel(std::uint8_t level)
{
    return kBrightnessLevels[level < kBrightnessLevels.size() ? level : kBrightnessLevels.size() - 1];
}

constexpr int speedInterval(std::uint8_t speed)
{
    return kSpeedIntervals[speed < kSpeedIntervals.size() ? speed : kSpeedIntervals.size() - 1];
}

constexpr std::chrono::milliseconds blinkHalfPeriod(std::uint8_t speed)
{
    return speedInterval(speed) * kBlinkUnit;
}

// The wheel wraps; callers keep their phases below 192, this only guards.
constexpr Rgb wheelColour(std::size_t index)
{
    return kColourWheel[index % kWheelSize];
}

// An index left over from a wheel effect (above 3) shows the first colour,
// the one the four-colour effects restart from.
constexpr Rgb fixedColour(std::size_t index)
{
    return kFixedColours[index < kFixedColours.size() ? index : 0];
}

} // namespace vantorix
