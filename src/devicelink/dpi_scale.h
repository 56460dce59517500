#pragma once

#include <cstdint>
#include <span>
#include <string_view>

#include "device_info.h"

namespace vantorix {

// How a mouse turns DPI slider positions into DPI, from its information
// block. Sensor 0x3325 has two ranges: the information block's step up to
// position 48, then 200 DPI a position.
struct DpiScale {
    std::uint16_t sensorCode = 0;
    std::uint8_t step = 0;             // DPI per position
    std::uint16_t highestPosition = 0; // the slider runs 0..this
    std::uint16_t lowest = 0;          // DPI at position 0

    static constexpr std::uint16_t kTwoRangeSensor = 0x3325;
    static constexpr int kFirstRangeEnd = 48;  // last position of the first range
    static constexpr int kSecondRangeStep = 200;
};

DpiScale DpiScaleOf(std::span<const std::uint8_t, device_info::kSize> info);

// `position` held to the slider's range 0..highestPosition: nothing
// outside it reaches the mouse, whatever a file or a user gave.
int HeldPosition(const DpiScale& scale, int position);

// The DPI shown for slider position `position` (held to the range first).
int DpiOfPosition(const DpiScale& scale, int position);

// The lowest and the highest DPI the sensor takes.
inline int LowestDpi(const DpiScale& scale) { return DpiOfPosition(scale, 0); }
inline int HighestDpi(const DpiScale& scale) { return DpiOfPosition(scale, scale.highestPosition); }

// The position of a DPI value, rounded down to a position of the scale; a
// value below the lowest DPI gives position 0, one above the highest the
// highest position.
int PositionOfDpi(const DpiScale& scale, int dpi);

// The position of what the user typed: its leading decimal digits (none: 0).
int PositionOfDpiText(const DpiScale& scale, std::string_view text);

} // namespace vantorix
