#include "keyboard_key_map.h"

#include <algorithm>
#include <optional>
#include <tuple>

namespace vantorix {

namespace {

namespace kb = key_block;

// One way a key may take a slot; lower ranks win.
struct Candidate {
    int rank;               // 0: the written triple, 1: the factory triple
    std::size_t distance;   // from the key's position to the slot
    std::size_t key;
    std::size_t slot;

    auto order() const { return std::tie(rank, distance, key, slot); }
};

std::size_t slotCount(std::span<const std::uint8_t> keyMap)
{
    return std::min(keyMap.size() / kb::kEntrySize, kb::kMaxSlots);
}

// The first slot holding `triple`, as the factory matching finds keys.
std::optional<std::size_t> firstSlotOf(KeyTriple triple, std::span<const std::uint8_t> keyMap)
{
    for (std::size_t slot = 0; slot < slotCount(keyMap); ++slot) {
        if (KeySlot(keyMap, slot) == triple)
            return slot;
    }
    return std::nullopt;
}

} // namespace

std::vector<std::uint8_t> MatchLogicalKeys(std::span<const KnownKey> keys, std::span<const std::uint8_t> keyMap,
                                           std::uint8_t absent)
{
    std::vector<std::uint8_t> map(keys.size(), absent);
    const std::size_t slots = slotCount(keyMap);

    // A key keeping its factory triple is ambiguous when a reassigned key was
    // written with that triple: either may hold the first such slot.
    std::vector<KeyTriple> writtenByOthers;
    for (const KnownKey& key : keys) {
        if (key.written != key.factory)
            writtenByOthers.push_back(key.written);
    }
    auto matchedOneToOne = [&](const KnownKey& key) {
        return key.written != key.factory
            || std::find(writtenByOthers.begin(), writtenByOthers.end(), key.factory) != writtenByOthers.end();
    };

    std::vector<bool> taken(slots, false);
    for (std::size_t key = 0; key < keys.size(); ++key) {
        if (matchedOneToOne(keys[key]))
            continue;
        if (const std::optional<std::size_t> slot = firstSlotOf(keys[key].factory, keyMap)) {
            map[key] = static_cast<std::uint8_t>(*slot);
            taken[*slot] = true;
        }
    }

    std::vector<Candidate> candidates;
    for (std::size_t key = 0; key < keys.size(); ++key) {
        if (!matchedOneToOne(keys[key]))
            continue;
        for (std::size_t slot = 0; slot < slots; ++slot) {
            if (taken[slot])
                continue;
            const KeyTriple held = KeySlot(keyMap, slot);
            const std::size_t distance = slot > key ? slot - key : key - slot;
            if (held == keys[key].written)
                candidates.push_back({0, distance, key, slot});
            else if (held == keys[key].factory)
                candidates.push_back({1, distance, key, slot});
        }
    }
    std::sort(candidates.begin(), candidates.end(),
              [](const Candidate& a, const Candidate& b) { return a.order() < b.order(); });
    std::vector<bool> placed(keys.size(), false);
    for (const Candidate& candidate : candidates) {
        if (placed[candidate.key] || taken[candidate.slot])
            continue;
        map[candidate.key] = static_cast<std::uint8_t>(candidate.slot);
        placed[candidate.key] = true;
        taken[candidate.slot] = true;
    }

    // A reassigned key found nowhere stays unmapped rather than take a slot
    // that another key's write explains.
    for (std::size_t key = 0; key < keys.size(); ++key) {
        if (matchedOneToOne(keys[key]) && !placed[key] && keys[key].written == keys[key].factory) {
            if (const std::optional<std::size_t> slot = firstSlotOf(keys[key].factory, keyMap))
                map[key] = static_cast<std::uint8_t>(*slot);
        }
    }
    return map;
}

} // namespace vantorix
