#include "kernel_key_codes.h"

#include <array>

namespace vantorix {
namespace {

// The kernel numbers the keys of the main block and the keypad (codes 1-88)
// by their set-1 scan codes; the keys that came later have codes of their own.
constexpr unsigned kLastSetOneCode = 88;
// Right Shift and Num Lock are the keys in that range that the hook reports
// as extended.
constexpr unsigned kRightShift = 54;
constexpr unsigned kNumLock = 69;

struct KernelKey {
    unsigned code;
    HookKey key;
};

constexpr std::array<KernelKey, 27> kLaterKeys{{
    {96, key_rows::extended(0x1C)},  // keypad Enter
    {97, key_rows::extended(0x1D)},  // right Ctrl
    {98, key_rows::extended(0x35)},  // keypad /
    {99, key_rows::extended(0x37)},  // Print Screen
    {100, key_rows::extended(0x38)}, // right Alt
    {102, key_rows::extended(0x47)}, // Home
    {103, key_rows::extended(0x48)}, // Up
    {104, key_rows::extended(0x49)}, // Page Up
    {105, key_rows::extended(0x4B)}, // Left
    {106, key_rows::extended(0x4D)}, // Right
    {107, key_rows::extended(0x4F)}, // End
    {108, key_rows::extended(0x50)}, // Down
    {109, key_rows::extended(0x51)}, // Page Down
    {110, key_rows::extended(0x52)}, // Insert
    {111, key_rows::extended(0x53)}, // Delete
    {119, key_rows::plain(0x45)},    // Pause, which the hook reports without the flag
    {125, key_rows::extended(0x5B)}, // left Win
    {126, key_rows::extended(0x5C)}, // right Win
    {127, key_rows::extended(0x5D)}, // the application key
    {89, key_rows::plain(0x73)},     // the Japanese ro key
    {92, key_rows::plain(0x79)},     // conversion
    {93, key_rows::plain(0x70)},     // katakana/hiragana
    {94, key_rows::plain(0x7B)},     // no conversion
    {121, key_rows::plain(0x7E)},    // the keypad comma
    {122, key_rows::plain(0x72)},    // the Korean language key
    {123, key_rows::plain(0x71)},    // hanja
    {124, key_rows::plain(0x7D)},    // yen
}};

} // namespace

std::optional<HookKey> hookKeyOfKernelCode(unsigned code)
{
    for (const KernelKey& later : kLaterKeys)
        if (later.code == code)
            return later.key;
    if (code == kRightShift || code == kNumLock)
        return key_rows::extended(static_cast<std::uint8_t>(code));
    if (code >= 1 && code <= kLastSetOneCode)
        return key_rows::plain(static_cast<std::uint8_t>(code));
    return std::nullopt;
}

} // namespace vantorix
