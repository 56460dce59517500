#pragma once

#include <cstddef>
#include <cstdint>

namespace vantorix::screen_slot {

// A frame of the keyboard's screen as the keyboard stores it (command 0x21):
// RGB565 pixels, high byte first, row after row, in a slot of whole 32 KiB
// blocks. Several frames travel as their slots back to back.
constexpr std::size_t kBlockSize = 32768;
constexpr std::size_t kBytesPerPixel = 2;
constexpr std::size_t kHighByteAt = 0; // of each pixel
constexpr std::size_t kLowByteAt = 1;

// 5 bits of red, 6 of green, 5 of blue.
constexpr std::uint16_t Rgb565(std::uint8_t red, std::uint8_t green, std::uint8_t blue)
{
    return static_cast<std::uint16_t>((red / 8) << 11 | (green / 4) << 5 | (blue / 8));
}

// The slot of a width x height frame: its pixels rounded up to whole blocks.
constexpr std::size_t SlotSize(std::size_t width, std::size_t height)
{
    const std::size_t bytes = width * height * kBytesPerPixel;
    return (bytes + kBlockSize - 1) / kBlockSize * kBlockSize;
}

// Where pixel (row, column) starts within its slot.
constexpr std::size_t PixelOffset(std::size_t width, std::size_t row, std::size_t column)
{
    return (row * width + column) * kBytesPerPixel;
}

} // namespace vantorix::screen_slot
