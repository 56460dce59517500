#pragma once

#include <cstdint>

namespace vantorix {

// The kind byte of a key assignment: what the device does when the key is
// pressed. The codes are the devices' own; the editor builds only some of
// them, the rest reach a key through its factory assignment or a profile file.
enum class KeyKind : std::uint8_t {
    Default = 0x00,          // shown on the editor's default page
    MouseButton = 0x10,      // first code: button bit
    Swing = 0x11,            // delay and speed; direction and count
    Wheel = 0x12,            // delay and speed; direction and count
    Dpi = 0x13,              // first code: 1 up, 2 down, 3 cycle
    Fire = 0x14,             // interval; count
    DpiShift = 0x16,
    KeyboardKey = 0x20,      // first code: modifier bits; second: keyboard usage
    Shortcut = 0x22,         // second code: shortcut row
    ShowWindow = 0x23,
    Consumer = 0x30,         // consumer usage, low byte first
    System = 0x40,           // first code: power, sleep or wake-up bit
    Macro = 0x70,            // macro index; playback mode
    MacroRepeated = 0x71,    // macro index; repeat count
    GunKey = 0x72,           // gun 0-3
    DeviceFunction = 0xA0,   // the device's own keys (FN, GM, smart key)
    CombinationKey = 0xB0,   // combination key without a preset
    KeyboardFunction = 0xD0, // the keyboard's macro keys M1-M5
};

constexpr std::uint8_t kindByte(KeyKind kind)
{
    return static_cast<std::uint8_t>(kind);
}

// The right Ctrl bit of a keyboard key's first code (the combination keys).
inline constexpr std::uint8_t kRightCtrlBit = 0x10;

} // namespace vantorix
