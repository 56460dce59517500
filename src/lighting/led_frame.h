#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "led_state.h"

namespace vantorix {

inline constexpr std::size_t kLedFrameSize = 512;
using LedFrame = std::array<std::uint8_t, kLedFrameSize>;

// A colour byte as the LED shows it at its brightness (out of 256).
constexpr std::uint8_t scaleByBrightness(std::uint8_t channel, std::uint8_t brightness)
{
    return static_cast<std::uint8_t>(channel * brightness / 256);
}

// Writes one LED's scaled colour at bytes 3 * position .. 3 * position + 2;
// a position whose bytes would not fit in the frame is skipped.
void placeLed(LedFrame& frame, int position, LedColour led);

// The live-lighting frame: LED i at position i, every other byte 0. Returns
// the number of bytes to stream (LED count x 3).
std::size_t buildLedFrame(const LedState& leds, LedFrame& frame);

} // namespace vantorix
