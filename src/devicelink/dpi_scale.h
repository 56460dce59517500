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

// The DPI shown for slider position `position`.
int DpiOfPosition(const DpiScale& scale, int position);

// The position of a DPI value, rounded down to a position of the scale; a
// value below the lowest DPI gives position 0.
int PositionOfDpi(const DpiScale& scale, int dpi);

// The position of what the user typed: its leading decimal digits (none: 0).
int PositionOfDpiText(const DpiScale& scale, std::string_view text);

} // namespace vantorix
