/*
 * Checks MatchLogicalKeys, which finds the key-map slot of each logical key on a small five-slot
 * keyboard. Each KnownKey pairs a factory triple with the triple the host last wrote. A key is
 * matched by either of the two, in its own slot when that slot holds one of them. Keys the
 * keyboard lacks share the first blank slot. A key matched nowhere gets the value passed in, here
 * kAbsent.
 */
#include <gtest/gtest.h>

#include "devices/keyboard_key_map.h"

using namespace vantorix;

namespace {

// Passed to MatchLogicalKeys as the slot value for keys it cannot place.
constexpr std::uint8_t kAbsent = 255;
constexpr KeyTriple kBlank{0x20, 0x00, 0x00};
constexpr KeyTriple kA{0x20, 0x00, 0x04};
constexpr KeyTriple kB{0x20, 0x00, 0x05};
constexpr KeyTriple kC{0x20, 0x00, 0x06};
constexpr KeyTriple kD{0x20, 0x00, 0x07};
constexpr KeyTriple kMacro0{0x70, 0x00, 0x00};

// Lays the slots out three bytes each, in kind, first, second order, as the keyboard's key map
// holds them.
std::vector<std::uint8_t> keyMapOf(std::initializer_list<KeyTriple> slots)
{
    std::vector<std::uint8_t> map;
    for (const KeyTriple& slot : slots)
        map.insert(map.end(), {slot.kind, slot.first, slot.second});
    return map;
}

// A key whose written triple is still its factory triple.
KnownKey unchanged(KeyTriple factory)
{
    return {factory, factory};
}

} // namespace

// The keyboard here has the slots blank, A, B, blank, C in that order, its
// logical keys the same five plus one it lacks; each row changes what the
// host wrote and what the keyboard holds.
TEST(KeyboardKeyMapTest, KeysAreFoundByFactoryTripleOrByWhatTheHostWrote)
{
    struct Row {
        const char* name;
        std::vector<KnownKey> keys;
        std::vector<std::uint8_t> keyMap;
        std::vector<std::uint8_t> slots;
    };
    // In the second row slot 4 also holds C, yet A keeps slot 1 because that slot holds A's
    // written triple. In the last row slot 1 holds D, which is neither A's factory triple nor its
    // written one.
    const Row rows[] = {
        {"factory keyboard: keys without a slot share the first blank one",
         {unchanged(kBlank), unchanged(kA), unchanged(kB), unchanged(kBlank), unchanged(kC), unchanged(kBlank)},
         keyMapOf({kBlank, kA, kB, kBlank, kC}),
         {0, 1, 2, 0, 4, 0}},
        {"A written as C is found by C in its own slot",
         {unchanged(kBlank), {kA, kC}, unchanged(kB), unchanged(kBlank), unchanged(kC), unchanged(kBlank)},
         keyMapOf({kBlank, kC, kB, kBlank, kC}),
         {0, 1, 2, 0, 4, 0}},
        {"A written as B keeps its slot; B is not taken for A's",
         {unchanged(kBlank), {kA, kB}, unchanged(kB), unchanged(kBlank), unchanged(kC), unchanged(kBlank)},
         keyMapOf({kBlank, kB, kB, kBlank, kC}),
         {0, 1, 2, 0, 4, 0}},
        {"A switched off takes its own blank slot, not the keyboard's first",
         {unchanged(kBlank), {kA, kBlank}, unchanged(kB), unchanged(kBlank), unchanged(kC), unchanged(kBlank)},
         keyMapOf({kBlank, kBlank, kB, kBlank, kC}),
         {0, 1, 2, 3, 4, 0}},
        {"a macro written for B (as its upload place) finds B's slot",
         {unchanged(kBlank), unchanged(kA), {kB, kMacro0}, unchanged(kBlank), unchanged(kC), unchanged(kBlank)},
         keyMapOf({kBlank, kA, kMacro0, kBlank, kC}),
         {0, 1, 2, 0, 4, 0}},
        {"a write that never reached the keyboard: A is found by its factory triple",
         {unchanged(kBlank), {kA, kC}, unchanged(kB), unchanged(kBlank), unchanged(kC), unchanged(kBlank)},
         keyMapOf({kBlank, kA, kB, kBlank, kC}),
         {0, 1, 2, 0, 4, 0}},
        {"a reassigned key found nowhere stays unmapped",
         {unchanged(kBlank), {kA, kMacro0}, unchanged(kB), unchanged(kBlank), unchanged(kC), unchanged(kBlank)},
         keyMapOf({kBlank, kD, kB, kBlank, kC}),
         {0, kAbsent, 2, 0, 4, 0}},
    };
    for (const Row& row : rows)
        EXPECT_EQ(MatchLogicalKeys(row.keys, row.keyMap, kAbsent), row.slots) << row.name;
}
