#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

namespace vantorix {

// Mouse messages as the recorder and the editor name them.
enum MouseMessage : int {
    kMouseMove = 512,
    kLeftButtonDown = 513,
    kLeftButtonUp = 514,
    kRightButtonDown = 516,
    kRightButtonUp = 517,
    kMiddleButtonDown = 519,
    kMiddleButtonUp = 520,
    kXButtonDown = 523,
    kXButtonUp = 524,
};

// The side buttons as the mouse input reports them.
inline constexpr int kFirstXButton = 1;  // back
inline constexpr int kSecondXButton = 2; // forward

// Bit 7 of a type byte marks a press (or a movement left or up).
inline constexpr std::uint8_t kDownBit = 0x80;

struct MouseEventRow {
    int message;
    std::uint8_t kind;     // 0x10 button, 0x15 movement, 0x12 wheel
    std::uint8_t button;   // the button bit; 0 for movements
    std::uint8_t typeByte; // the event "Type" with kDownBit for "down"
    std::string_view name; // a language key
};

inline constexpr std::array<MouseEventRow, 15> MouseEventTable{{
    {kLeftButtonDown, 0x10, 0x01, 0x81, "mouse_key_left"},
    {kLeftButtonUp, 0x10, 0x01, 0x01, "mouse_key_left"},
    {kRightButtonDown, 0x10, 0x02, 0x81, "mouse_key_right"},
    {kRightButtonUp, 0x10, 0x02, 0x01, "mouse_key_right"},
    {kMiddleButtonDown, 0x10, 0x04, 0x81, "mouse_key_middle"},
    {kMiddleButtonUp, 0x10, 0x04, 0x01, "mouse_key_middle"},
    {kXButtonDown, 0x10, 0x10, 0x81, "mouse_key_forward"}, // 6: second X button
    {kXButtonUp, 0x10, 0x10, 0x01, "mouse_key_forward"},
    {kXButtonDown, 0x10, 0x08, 0x81, "mouse_key_back"}, // 8: first X button
    {kXButtonUp, 0x10, 0x08, 0x01, "mouse_key_back"},
    {4, 0x15, 0, 0x84, "mouse_move_to_left_text"}, // 10
    {4, 0x15, 0, 0x04, "mouse_move_to_right_text"},
    {5, 0x15, 0, 0x85, "mouse_move_to_up_text"},
    {5, 0x15, 0, 0x05, "mouse_move_to_down_text"},
    {522, 0x12, 0, 0x00, "mouse_cursor_text"},
}};

// Rows 0-9 are the buttons, 10-13 the movements left, right, up, down.
inline constexpr std::size_t kMouseButtonRows = 10;
inline constexpr std::size_t kFirstMovementRow = 10;

// The button row of a mouse message; for the X button messages `xButton`
// picks forward (second) or back (first). None for anything else.
constexpr std::optional<std::size_t> findMouseButtonRow(int message, int xButton)
{
    if (message == kXButtonDown || message == kXButtonUp) {
        const std::size_t up = message == kXButtonUp ? 1 : 0;
        if (xButton == kSecondXButton)
            return 6 + up;
        if (xButton == kFirstXButton)
            return 8 + up;
        return std::nullopt;
    }
    for (std::size_t row = 0; row < 6; ++row)
        if (MouseEventTable[row].message == message)
            return row;
    return std::nullopt;
}

} // namespace vantorix
