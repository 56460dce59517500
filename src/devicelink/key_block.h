#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace vantorix {

// One key slot of a key map (commands 0x07 / 0x09): what the key does, as
// kind, first code, second code. Kinds 0x70 and 0x71 are macros, whose first
// code is the macro's number.
struct KeyTriple {
    std::uint8_t kind = 0;
    std::uint8_t first = 0;
    std::uint8_t second = 0;

    constexpr bool operator==(const KeyTriple&) const = default;
};

namespace key_block {

constexpr std::size_t kEntrySize = 3;
constexpr std::size_t kKindAt = 0;
constexpr std::size_t kFirstAt = 1;
constexpr std::size_t kSecondAt = 2;
constexpr std::size_t kMaxSize = 512; // the most the key map commands move
constexpr std::size_t kMaxSlots = kMaxSize / kEntrySize; // 170

constexpr std::uint8_t kMacroKind = 0x70;
constexpr std::uint8_t kMacroKindRepeat = 0x71;

} // namespace key_block

constexpr bool IsMacroKind(std::uint8_t kind)
{
    return kind == key_block::kMacroKind || kind == key_block::kMacroKindRepeat;
}

// Slot k's triple in a key map; a slot beyond the map reads as all zero.
KeyTriple KeySlot(std::span<const std::uint8_t> keyMap, std::size_t slot);

// The key slot of each logical key: the first slot of `keyMap` (3 bytes a
// slot) whose triple equals the key's factory triple; `absent` for a key
// whose triple no slot holds.
std::vector<std::uint8_t> MapLogicalKeys(std::span<const KeyTriple> factory, std::span<const std::uint8_t> keyMap,
                                         std::uint8_t absent);

// A logical key as the key block sees it: where it sits, what it does now and
// what it did from the factory.
struct PlacedKey {
    std::optional<std::size_t> slot; // none: the device has no such key
    KeyTriple assignment;
    KeyTriple factory;
};

// The macros the placed keys use, each once, in the order of first use: the
// upload order. A macro number at or beyond `macroCount` names no macro and
// is left out. An unknown count (no macro list) uploads nothing.
std::vector<std::uint8_t> ListUsedMacros(std::span<const PlacedKey> keys, std::optional<std::size_t> macroCount);

// The key block to write: `defaults` (3K bytes) with each placed key's
// assignment in its slot. A macro key carries its macro's place in the upload
// order instead of the macro's number; a key on a macro that does not exist
// gets its factory assignment back. With an unknown macro count macro keys
// keep their codes as they are. Slots beyond `defaults` are not written.
std::vector<std::uint8_t> BuildKeyBlock(std::span<const std::uint8_t> defaults, std::span<const PlacedKey> keys,
                                        std::optional<std::size_t> macroCount);

} // namespace vantorix
