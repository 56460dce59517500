#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "devicelink/key_block.h"

namespace vantorix {

// What the host knows about one logical key when it reads the key table back:
// the factory triple it is found by, and the triple the host last wrote into
// its slot (the factory triple again while the key keeps its factory
// assignment).
struct KnownKey {
    KeyTriple factory;
    KeyTriple written;
};

// The key slot of each logical key in `keyMap` (3 bytes a slot), or `absent`.
//
// A key whose factory triple no other key was written with is found the
// factory way: the first slot holding that triple (keys the keyboard lacks
// share it). The rest are matched one key to one slot, among the slots left:
// first by the triple the host wrote, then, for a key whose write never
// reached the keyboard, by its factory triple. A triple that several free
// slots hold goes to the slot nearest the key's position, the keyboard's
// scan order being its key order. An unchanged key of this second group that
// finds no free slot falls back to the factory way; a reassigned one stays
// `absent`.
std::vector<std::uint8_t> MatchLogicalKeys(std::span<const KnownKey> keys, std::span<const std::uint8_t> keyMap,
                                           std::uint8_t absent);

} // namespace vantorix
