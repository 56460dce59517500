/*
 * Holds the fixed tables that map key assignments to language-key names and hook scan codes to
 * assignments. The key_rows helpers build each KeyName as a kind, first and second byte triple
 * plus a name. KeyTable lists the eight modifiers first in bit order, then ordinary keys, then
 * consumer, system, macro-key and device-function rows. HookKeyTable runs parallel to the start of
 * KeyTable, so the row that findHookKeyRow returns indexes KeyTable directly. Inserting a row into
 * one table but not the other shifts every later key.
 */
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

#include "key_kind.h"
#include "profile_records.h"

namespace vantorix {

// A fixed assignment with the language key that names it. The rows of the
// editor's tables are in the order of the items of the matching combo, so an
// item index selects a row.
struct KeyName {
    // Compared as a whole triple by the editor's lookups. If two rows held the same triple, a
    // search from the front would never reach the later one.
    KeyAssignment assignment;
    // The editor copies this into its state as the displayed key name.
    std::string_view name; // a language key
};

namespace key_rows {

// Packs the kind through kindByte, so every row carries the device's own kind code. The braces
// fill the assignment's kind, first and second bytes in that order.
constexpr KeyName row(KeyKind kind, std::uint8_t first, std::uint8_t second, std::string_view name)
{
    return {{kindByte(kind), first, second}, name};
}
// A modifier alone: its bit as first code.
constexpr KeyName modifier(std::uint8_t bit, std::string_view name)
{
    // Example: the left Alt row is {0x20, 0x04, 0}. The editor's option n produces bit 1 << (n -
    // 1), which matches rows 0-3 exactly.
    return row(KeyKind::KeyboardKey, bit, 0, name);
}
// An ordinary key: its keyboard usage as second code.
constexpr KeyName ordinary(std::uint8_t usage, std::string_view name)
{
    // The editor tests first code 0 to tell an ordinary key from a modifier. An assignment that
    // pairs a modifier with a key matches no row built here.
    return row(KeyKind::KeyboardKey, 0, usage, name);
}
// A consumer control: the 16-bit usage, low byte first.
constexpr KeyName consumer(std::uint16_t usage, std::string_view name)
{
    // Example: usage 0x0192 gives first code 0x92 and second code 0x01, so the usage's two bytes
    // follow the kind low byte first.
    return row(KeyKind::Consumer, static_cast<std::uint8_t>(usage & 0xFF), static_cast<std::uint8_t>(usage >> 8), name);
}
constexpr KeyName system(std::uint8_t bit, std::string_view name)
{
    // The bit goes in the first code and the second code is 0. The table's rows use bits 0x01,
    // 0x02 and 0x04, which the System kind's single-bit codes match.
    return row(KeyKind::System, bit, 0, name);
}
// The keyboard's macro keys M1-M5.
constexpr KeyName macroKey(std::uint8_t number, std::string_view name)
{
    // Every macro-key row shares first code 0xA2 and differs only in the second. For example, M3
    // is {0xD0, 0xA2, 3}.
    return row(KeyKind::KeyboardFunction, 0xA2, number, name);
}
constexpr KeyName function(std::uint8_t code, std::string_view name)
{
    // The device's own function code is the first byte, with a zero second code; KeyTable's FN and
    // GM rows are built this way.
    return row(KeyKind::DeviceFunction, code, 0, name);
}

} // namespace key_rows

// Every key the editor, the single-key capture and the macro recorder and
// editor know by name. Rows 0-7 are the modifiers in bit order, so a
// modifier's row is the position of its bit.
inline constexpr std::array<KeyName, 142> KeyTable{{
    key_rows::modifier(0x01, "keyboard_key_LCtrl"), // 0
    key_rows::modifier(0x02, "keyboard_key_LShift"), // 1
    key_rows::modifier(0x04, "keyboard_key_LAlt"), // 2
    key_rows::modifier(0x08, "keyboard_key_LWin"), // 3
    key_rows::modifier(0x10, "keyboard_key_RCtrl"), // 4
    key_rows::modifier(0x20, "keyboard_key_RShift"), // 5
    key_rows::modifier(0x40, "keyboard_key_RAlt"), // 6
    key_rows::modifier(0x80, "keyboard_key_RWin"), // 7
    key_rows::ordinary(0x04, "keyboard_key_A"), // 8
    key_rows::ordinary(0x05, "keyboard_key_B"), // 9
    key_rows::ordinary(0x06, "keyboard_key_C"), // 10
    key_rows::ordinary(0x07, "keyboard_key_D"), // 11
    key_rows::ordinary(0x08, "keyboard_key_E"), // 12
    key_rows::ordinary(0x09, "keyboard_key_F"), // 13
    key_rows::ordinary(0x0A, "keyboard_key_G"), // 14
    key_rows::ordinary(0x0B, "keyboard_key_H"), // 15
    key_rows::ordinary(0x0C, "keyboard_key_I"), // 16
    key_rows::ordinary(0x0D, "keyboard_key_J"), // 17
    key_rows::ordinary(0x0E, "keyboard_key_K"), // 18
    key_rows::ordinary(0x0F, "keyboard_key_L"), // 19
    key_rows::ordinary(0x10, "keyboard_key_M"), // 20
    key_rows::ordinary(0x11, "keyboard_key_N"), // 21
    key_rows::ordinary(0x12, "keyboard_key_O"), // 22
    key_rows::ordinary(0x13, "keyboard_key_P"), // 23
    key_rows::ordinary(0x14, "keyboard_key_Q"), // 24
    key_rows::ordinary(0x15, "keyboard_key_R"), // 25
    key_rows::ordinary(0x16, "keyboard_key_S"), // 26
    key_rows::ordinary(0x17, "keyboard_key_T"), // 27
    key_rows::ordinary(0x18, "keyboard_key_U"), // 28
    key_rows::ordinary(0x19, "keyboard_key_V"), // 29
    key_rows::ordinary(0x1A, "keyboard_key_W"), // 30
    key_rows::ordinary(0x1B, "keyboard_key_X"), // 31
    key_rows::ordinary(0x1C, "keyboard_key_Y"), // 32
    key_rows::ordinary(0x1D, "keyboard_key_Z"), // 33
    key_rows::ordinary(0x1E, "keyboard_key_1"), // 34
    key_rows::ordinary(0x1F, "keyboard_key_2"), // 35
    key_rows::ordinary(0x20, "keyboard_key_3"), // 36
    key_rows::ordinary(0x21, "keyboard_key_4"), // 37
    key_rows::ordinary(0x22, "keyboard_key_5"), // 38
    key_rows::ordinary(0x23, "keyboard_key_6"), // 39
    key_rows::ordinary(0x24, "keyboard_key_7"), // 40
    key_rows::ordinary(0x25, "keyboard_key_8"), // 41
    key_rows::ordinary(0x26, "keyboard_key_9"), // 42
    key_rows::ordinary(0x27, "keyboard_key_0"), // 43
    key_rows::ordinary(0x28, "keyboard_key_Enter"), // 44
    key_rows::ordinary(0x29, "keyboard_key_Esc"), // 45
    key_rows::ordinary(0x2A, "keyboard_key_BackSpace"), // 46
    key_rows::ordinary(0x2B, "keyboard_key_Tab"), // 47
    key_rows::ordinary(0x2C, "keyboard_key_Space"), // 48
    key_rows::ordinary(0x2D, "keyboard_key_-"), // 49
    key_rows::ordinary(0x2E, "keyboard_key_="), // 50
    key_rows::ordinary(0x2F, "keyboard_key_["), // 51
    key_rows::ordinary(0x30, "keyboard_key_]"), // 52
    key_rows::ordinary(0x31, "keyboard_key_xiegang"), // 53
    key_rows::ordinary(0x33, "keyboard_key_;"), // 54
    key_rows::ordinary(0x34, "keyboard_key_'"), // 55
    key_rows::ordinary(0x35, "keyboard_key_`"), // 56
    key_rows::ordinary(0x36, "keyboard_key_<"), // 57
    key_rows::ordinary(0x37, "keyboard_key_."), // 58
    key_rows::ordinary(0x38, "keyboard_key_/"), // 59
    key_rows::ordinary(0x39, "keyboard_key_Caplk"), // 60
    key_rows::ordinary(0x3A, "keyboard_key_F1"), // 61
    key_rows::ordinary(0x3B, "keyboard_key_F2"), // 62
    key_rows::ordinary(0x3C, "keyboard_key_F3"), // 63
    key_rows::ordinary(0x3D, "keyboard_key_F4"), // 64
    key_rows::ordinary(0x3E, "keyboard_key_F5"), // 65
    key_rows::ordinary(0x3F, "keyboard_key_F6"), // 66
    key_rows::ordinary(0x40, "keyboard_key_F7"), // 67
    key_rows::ordinary(0x41, "keyboard_key_F8"), // 68
    key_rows::ordinary(0x42, "keyboard_key_F9"), // 69
    key_rows::ordinary(0x43, "keyboard_key_F10"), // 70
    key_rows::ordinary(0x44, "keyboard_key_F11"), // 71
    key_rows::ordinary(0x45, "keyboard_key_F12"), // 72
    key_rows::ordinary(0x46, "keyboard_key_Print Scr"), // 73
    key_rows::ordinary(0x47, "keyboard_key_Scroll Lock"), // 74
    key_rows::ordinary(0x48, "keyboard_key_Pause"), // 75
    key_rows::ordinary(0x49, "keyboard_key_Insert"), // 76
    key_rows::ordinary(0x4A, "keyboard_key_Home"), // 77
    key_rows::ordinary(0x4B, "keyboard_key_Page Up"), // 78
    key_rows::ordinary(0x4C, "keyboard_key_Delete"), // 79
    key_rows::ordinary(0x4D, "keyboard_key_End"), // 80
    key_rows::ordinary(0x4E, "keyboard_key_Page Down"), // 81
    key_rows::ordinary(0x4F, "keyboard_key_Right"), // 82
    key_rows::ordinary(0x50, "keyboard_key_Left"), // 83
    key_rows::ordinary(0x51, "keyboard_key_Down"), // 84
    key_rows::ordinary(0x52, "keyboard_key_Up"), // 85
    key_rows::ordinary(0x53, "keyboard_key_Num Lock"), // 86
    key_rows::ordinary(0x54, "keyboard_key_Num /"), // 87
    key_rows::ordinary(0x55, "keyboard_key_Num *"), // 88
    key_rows::ordinary(0x56, "keyboard_key_Num -"), // 89
    key_rows::ordinary(0x57, "keyboard_key_Num +"), // 90
    key_rows::ordinary(0x58, "keyboard_key_Num Enter"), // 91
    key_rows::ordinary(0x59, "keyboard_key_Num 1"), // 92
    key_rows::ordinary(0x5A, "keyboard_key_Num 2"), // 93
    key_rows::ordinary(0x5B, "keyboard_key_Num 3"), // 94
    key_rows::ordinary(0x5C, "keyboard_key_Num 4"), // 95
    key_rows::ordinary(0x5D, "keyboard_key_Num 5"), // 96
    key_rows::ordinary(0x5E, "keyboard_key_Num 6"), // 97
    key_rows::ordinary(0x5F, "keyboard_key_Num 7"), // 98
    key_rows::ordinary(0x60, "keyboard_key_Num 8"), // 99
    key_rows::ordinary(0x61, "keyboard_key_Num 9"), // 100
    key_rows::ordinary(0x62, "keyboard_key_Num 0"), // 101
    key_rows::ordinary(0x63, "keyboard_key_Decimal"), // 102
    key_rows::ordinary(0x65, "keyboard_key_App"), // 103
    key_rows::ordinary(0x64, "keyboard_key_K45"), // 104
    key_rows::ordinary(0x87, "keyboard_key_K56"), // 105
    key_rows::ordinary(0x89, "keyboard_key_K14"), // 106
    key_rows::ordinary(0x85, "keyboard_key_K107"), // 107
    key_rows::ordinary(0x8B, "keyboard_key_K131"), // 108
    key_rows::ordinary(0x8A, "keyboard_key_K132"), // 109
    key_rows::ordinary(0x88, "keyboard_key_K133"), // 110
    key_rows::ordinary(0x91, "keyboard_key_K150"), // 111
    key_rows::ordinary(0x90, "keyboard_key_K151"), // 112
    key_rows::ordinary(0x32, "keyboard_key_K42"), // 113
    key_rows::consumer(0x0192, "keyboard_key_Launch App2"), // 114
    key_rows::consumer(0x0223, "keyboard_key_Browaer Home"), // 115
    key_rows::consumer(0x00CD, "keyboard_key_Media Play Pause"), // 116
    key_rows::consumer(0x0221, "keyboard_key_Browser Search"), // 117
    key_rows::consumer(0x018A, "keyboard_key_Launch Mail"), // 118
    key_rows::consumer(0x00E9, "keyboard_key_Volume Up"), // 119
    key_rows::consumer(0x00E2, "keyboard_key_Volume Mute"), // 120
    key_rows::consumer(0x00B7, "keyboard_key_Media Stop"), // 121
    key_rows::consumer(0x00EA, "keyboard_key_Volume Down"), // 122
    key_rows::consumer(0x022A, "keyboard_key_Browser Favorites"), // 123
    key_rows::consumer(0x0225, "keyboard_key_Browser ForWard"), // 124
    key_rows::consumer(0x0224, "keyboard_key_Browser Back"), // 125
    key_rows::consumer(0x00B6, "keyboard_key_Media Prev Track"), // 126
    key_rows::consumer(0x00B5, "keyboard_key_Media Next Track"), // 127
    key_rows::consumer(0x0194, "keyboard_key_Computer"), // 128
    key_rows::consumer(0x0227, "keyboard_key_Browser Refresh"), // 129
    key_rows::consumer(0x0226, "wed_stop"), // 130
    key_rows::consumer(0x0183, "keyboard_key_Launch Media Select"), // 131
    key_rows::system(0x01, "keyboard_key_Power"), // 132
    key_rows::system(0x02, "keyboard_key_Sleep"), // 133
    key_rows::system(0x04, "keyboard_key_Wakeup"), // 134
    key_rows::macroKey(0x01, "keyboard_key_M1"), // 135
    key_rows::macroKey(0x02, "keyboard_key_M2"), // 136
    key_rows::macroKey(0x03, "keyboard_key_M3"), // 137
    key_rows::macroKey(0x04, "keyboard_key_M4"), // 138
    key_rows::macroKey(0x05, "keyboard_key_M5"), // 139
    key_rows::function(0x01, "keyboard_key_FN"), // 140
    key_rows::function(0x1B, "keyboard_key_GM"), // 141
}};

// Rows 0-7 of KeyTable: the modifiers; the ordinary keys follow.
inline constexpr std::size_t kModifierRows = 8;

// A set-1 scan code as the keyboard hook reports it, with the hook's
// extended-key flag.
struct HookKey {
    // The set-1 code as reported. The same code with and without the flag names different keys:
    // 0x1D is left Ctrl in row 0 and, extended, right Ctrl in row 4.
    std::uint8_t scanCode = 0;
    // Lookups compare the flag exactly, so a report without the flag finds only the non-extended
    // key, or none.
    bool extended = false;
};

namespace key_rows {

// A key the hook reports without the extended flag. The kernel-code mapping uses it too.
constexpr HookKey plain(std::uint8_t scanCode)
{
    return {scanCode, false};
}
// A key the hook reports with the extended flag set.
constexpr HookKey extended(std::uint8_t scanCode)
{
    return {scanCode, true};
}

} // namespace key_rows

// The scan code of KeyTable row r in row r. Rows beyond it (K42 and every
// key that is not an ordinary keyboard key) cannot be captured.
inline constexpr std::array<HookKey, 113> HookKeyTable{{
    key_rows::plain(0x1D), key_rows::plain(0x2A), key_rows::plain(0x38), key_rows::extended(0x5B), key_rows::extended(0x1D), key_rows::extended(0x36), key_rows::extended(0x38), key_rows::extended(0x5C), // 0-7
    key_rows::plain(0x1E), key_rows::plain(0x30), key_rows::plain(0x2E), key_rows::plain(0x20), key_rows::plain(0x12), key_rows::plain(0x21), key_rows::plain(0x22), key_rows::plain(0x23), // 8-15
    key_rows::plain(0x17), key_rows::plain(0x24), key_rows::plain(0x25), key_rows::plain(0x26), key_rows::plain(0x32), key_rows::plain(0x31), key_rows::plain(0x18), key_rows::plain(0x19), // 16-23
    key_rows::plain(0x10), key_rows::plain(0x13), key_rows::plain(0x1F), key_rows::plain(0x14), key_rows::plain(0x16), key_rows::plain(0x2F), key_rows::plain(0x11), key_rows::plain(0x2D), // 24-31
    key_rows::plain(0x15), key_rows::plain(0x2C), key_rows::plain(0x02), key_rows::plain(0x03), key_rows::plain(0x04), key_rows::plain(0x05), key_rows::plain(0x06), key_rows::plain(0x07), // 32-39
    key_rows::plain(0x08), key_rows::plain(0x09), key_rows::plain(0x0A), key_rows::plain(0x0B), key_rows::plain(0x1C), key_rows::plain(0x01), key_rows::plain(0x0E), key_rows::plain(0x0F), // 40-47
    key_rows::plain(0x39), key_rows::plain(0x0C), key_rows::plain(0x0D), key_rows::plain(0x1A), key_rows::plain(0x1B), key_rows::plain(0x2B), key_rows::plain(0x27), key_rows::plain(0x28), // 48-55
    key_rows::plain(0x29), key_rows::plain(0x33), key_rows::plain(0x34), key_rows::plain(0x35), key_rows::plain(0x3A), key_rows::plain(0x3B), key_rows::plain(0x3C), key_rows::plain(0x3D), // 56-63
    key_rows::plain(0x3E), key_rows::plain(0x3F), key_rows::plain(0x40), key_rows::plain(0x41), key_rows::plain(0x42), key_rows::plain(0x43), key_rows::plain(0x44), key_rows::plain(0x57), // 64-71
    key_rows::plain(0x58), key_rows::extended(0x37), key_rows::plain(0x46), key_rows::plain(0x45), key_rows::extended(0x52), key_rows::extended(0x47), key_rows::extended(0x49), key_rows::extended(0x53), // 72-79
    key_rows::extended(0x4F), key_rows::extended(0x51), key_rows::extended(0x4D), key_rows::extended(0x4B), key_rows::extended(0x50), key_rows::extended(0x48), key_rows::extended(0x45), key_rows::extended(0x35), // 80-87
    key_rows::plain(0x37), key_rows::plain(0x4A), key_rows::plain(0x4E), key_rows::extended(0x1C), key_rows::plain(0x4F), key_rows::plain(0x50), key_rows::plain(0x51), key_rows::plain(0x4B), // 88-95
    key_rows::plain(0x4C), key_rows::plain(0x4D), key_rows::plain(0x47), key_rows::plain(0x48), key_rows::plain(0x49), key_rows::plain(0x52), key_rows::plain(0x53), key_rows::extended(0x5D), // 96-103
    key_rows::plain(0x56), key_rows::plain(0x73), key_rows::plain(0x7D), key_rows::plain(0x7E), key_rows::plain(0x7B), key_rows::plain(0x79), key_rows::plain(0x70), key_rows::plain(0x71), // 104-111
    key_rows::plain(0x72), // 112-112
}};

// The KeyTable row of a key the hook reported; none for a key it does not
// know.
constexpr std::optional<std::size_t> findHookKeyRow(std::uint8_t scanCode, bool extended)
{
    // A linear search over the 113 rows. The index of the first row with the same code and flag is
    // also the KeyTable row, because the two tables line up. A pair that HookKeyTable does not
    // list, including any for KeyTable rows 113 and up, is never found. Being constexpr, the
    // lookup can also run at compile time.
    for (std::size_t row = 0; row < HookKeyTable.size(); ++row)
        if (HookKeyTable[row].scanCode == scanCode && HookKeyTable[row].extended == extended)
            return row;
    // CaptureKey treats this as a key to ignore.
    return std::nullopt;
}

} // namespace vantorix
