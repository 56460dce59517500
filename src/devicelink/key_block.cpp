/*
 * Reads key maps as 3-byte slots (kind, first code, second code) and builds the key block written
 * to the device. MapLogicalKeys finds each logical key's slot by its factory triple. BuildKeyBlock
 * starts from the defaults and overwrites each placed key's slot. Macro keys are renumbered by
 * their place in ListUsedMacros' first-use order, so they agree with the macro upload.
 */
#include "key_block.h"

#include <algorithm>

namespace vantorix {

namespace kb = key_block;

namespace {

bool namesMacro(const PlacedKey& key, std::size_t macroCount)
{
    // A key without a slot is not counted, so a macro used only by keys the device lacks is never
    // uploaded.
    return key.slot && IsMacroKind(key.assignment.kind) && key.assignment.first < macroCount;
}

} // namespace

KeyTriple KeySlot(std::span<const std::uint8_t> keyMap, std::size_t slot)
{
    const std::size_t at = slot * kb::kEntrySize;
    // A slot cut short by the map's end also reads as zero: in a 10-byte map, slot 3 would need
    // bytes 9-11.
    if (at + kb::kEntrySize > keyMap.size())
        return {};
    return {keyMap[at + kb::kKindAt], keyMap[at + kb::kFirstAt], keyMap[at + kb::kSecondAt]};
}

std::vector<std::uint8_t> MapLogicalKeys(std::span<const KeyTriple> factory, std::span<const std::uint8_t> keyMap,
                                         std::uint8_t absent)
{
    // Slots past the 512 bytes the key map commands move are never searched, and a partial last
    // slot is dropped by the division.
    const std::size_t slots = std::min(keyMap.size() / kb::kEntrySize, kb::kMaxSlots);
    std::vector<std::uint8_t> map(factory.size(), absent);
    for (std::size_t key = 0; key < factory.size(); ++key) {
        for (std::size_t slot = 0; slot < slots; ++slot) {
            if (KeySlot(keyMap, slot) == factory[key]) {
                map[key] = static_cast<std::uint8_t>(slot);
                break;
            }
        }
    }
    return map;
}

std::vector<std::uint8_t> ListUsedMacros(std::span<const PlacedKey> keys, std::optional<std::size_t> macroCount)
{
    std::vector<std::uint8_t> used;
    if (!macroCount)
        return used;
    for (const PlacedKey& key : keys) {
        if (namesMacro(key, *macroCount) && std::find(used.begin(), used.end(), key.assignment.first) == used.end())
            used.push_back(key.assignment.first);
    }
    return used;
}

std::vector<std::uint8_t> BuildKeyBlock(std::span<const std::uint8_t> defaults, std::span<const PlacedKey> keys,
                                        std::optional<std::size_t> macroCount)
{
    std::vector<std::uint8_t> block(defaults.begin(), defaults.end());
    const std::vector<std::uint8_t> uploadOrder = ListUsedMacros(keys, macroCount);
    for (const PlacedKey& key : keys) {
        if (!key.slot)
            continue;
        const std::size_t at = *key.slot * kb::kEntrySize;
        if (at + kb::kEntrySize > block.size())
            continue;
        KeyTriple written = key.assignment;
        if (macroCount && IsMacroKind(written.kind)) {
            if (written.first < *macroCount) {
                const auto place = std::find(uploadOrder.begin(), uploadOrder.end(), written.first);
                // ListUsedMacros saw the same keys and the same count, so find always succeeds
                // here; keys on macros 5, 2, 5 are written as 0, 1, 0.
                written.first = static_cast<std::uint8_t>(place - uploadOrder.begin());
            } else {
                // A macro number at or beyond the count restores the whole factory triple, not
                // just the first code.
                written = key.factory;
            }
        }
        block[at + kb::kKindAt] = written.kind;
        block[at + kb::kFirstAt] = written.first;
        block[at + kb::kSecondAt] = written.second;
    }
    return block;
}

} // namespace vantorix
