/*
 * Packs screen frames into the byte slots the keyboard stores. Each frame gets one slot sized from
 * its width and height, appended to a shared buffer, so several frames sit back to back.
 */
#include "frame_slots.h"

#include "devicelink/screen_slot.h"

namespace vantorix {

namespace {

void putSlot(const ScreenFrame& frame, std::vector<std::uint8_t>& out)
{
    namespace ss = screen_slot;
    const std::size_t start = out.size();
    // The slot is zero-filled before any pixel is written, so bytes past the last cell stay zero.
    out.resize(start + ss::SlotSize(static_cast<std::size_t>(frame.width()), static_cast<std::size_t>(frame.height())),
               0);
    std::size_t at = start;
    for (const ScreenCell& cell : frame.cells()) {
        // Each cell's colour is reduced to 16 bits, and its two bytes go at the pixel's high-byte
        // and low-byte offsets.
        const std::uint16_t pixel = ss::Rgb565(cell.colour.red, cell.colour.green, cell.colour.blue);
        out[at + ss::kHighByteAt] = static_cast<std::uint8_t>(pixel >> 8);
        out[at + ss::kLowByteAt] = static_cast<std::uint8_t>(pixel & 0xFF);
        at += ss::kBytesPerPixel;
    }
}

} // namespace

std::vector<std::uint8_t> FrameSlot(const ScreenFrame& frame)
{
    std::vector<std::uint8_t> slot;
    putSlot(frame, slot);
    return slot;
}

std::vector<std::uint8_t> FrameSlots(std::span<const ScreenFrame> frames)
{
    std::vector<std::uint8_t> slots;
    for (const ScreenFrame& frame : frames)
        putSlot(frame, slots);
    return slots;
}

} // namespace vantorix
