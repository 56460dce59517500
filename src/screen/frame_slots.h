#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "screen_frame.h"

namespace vantorix {

// The frame as the keyboard stores it: its slot of RGB565 pixels, high byte
// first, the rest of the slot zero.
std::vector<std::uint8_t> FrameSlot(const ScreenFrame& frame);

// The slots of several frames, back to back in their order.
std::vector<std::uint8_t> FrameSlots(std::span<const ScreenFrame> frames);

} // namespace vantorix
