/*
 * Checks how placed keys become the keyboard's key block of three bytes per slot. MapLogicalKeys
 * finds the slot holding each factory triple. ListUsedMacros lists the macros that slotted keys
 * use, in upload order. BuildKeyBlock writes each slotted key over a block of defaults, turning a
 * macro key's middle byte into that macro's place in the list.
 */
#include "devicelink/key_block.h"

#include <gtest/gtest.h>

#include "hex_bytes.h"

namespace vantorix {
namespace {

using test::hexBytes;

constexpr std::uint8_t kAbsent = 255;

TEST(KeyBlock, LogicalKeysFindTheFirstSlotHoldingTheirFactoryTriple)
{
    const std::vector<std::uint8_t> keyMap = hexBytes("20 00 29  20 00 3A  A0 1B 00  20 00 3A  20 00 00");
    const KeyTriple factory[] = {{0x20, 0x00, 0x3A}, {0x20, 0x00, 0x29}, {0xD0, 0xA2, 0x01}, {0x20, 0x00, 0x00}};
    // Slots 1 and 3 both hold 20 00 3A, so key 0 takes the first match, slot 1. D0 A2 01 is in no
    // slot and gives kAbsent.
    EXPECT_EQ(MapLogicalKeys(factory, keyMap, kAbsent), (std::vector<std::uint8_t>{1, 0, kAbsent, 4}));
}

// Keys 0-3 on slots 3, 2, 1, 0 of a four-slot keyboard.
std::vector<PlacedKey> fourKeys(KeyTriple a, KeyTriple b, KeyTriple c, KeyTriple d)
{
    // Each entry is the slot, the key's assignment and the factory triple that BuildKeyBlock falls
    // back to.
    return {{3, a, {0x20, 0, 0x04}}, {2, b, {0x20, 0, 0x05}}, {1, c, {0x20, 0, 0x06}}, {0, d, {0x20, 0, 0x07}}};
}

const std::vector<std::uint8_t> kDefaults = hexBytes("20 00 07  20 00 06  20 00 05  20 00 04");

TEST(KeyBlock, MacroKeysCarryTheirPlaceInTheUploadOrder)
{
    // Macros 5 and 2 in key order, and 5 again: 5 goes first and is uploaded once.
    const auto keys = fourKeys({0x70, 5, 0}, {0x71, 2, 1}, {0x70, 5, 0}, {0x20, 0x02, 0x1E});
    EXPECT_EQ(ListUsedMacros(keys, 6), (std::vector<std::uint8_t>{5, 2}));
    // Macro 5 is written with middle byte 00 and macro 2 with 01, and the third byte stays as it
    // was.
    EXPECT_EQ(BuildKeyBlock(kDefaults, keys, 6), hexBytes("20 02 1E  70 00 00  71 01 01  70 00 00"));
}

TEST(KeyBlock, AKeyOnAMacroThatDoesNotExistGetsItsFactoryAssignmentBack)
{
    const auto keys = fourKeys({0x70, 9, 0}, {0x70, 1, 0}, {0x20, 0, 0x06}, {0x20, 0, 0x07});
    EXPECT_EQ(ListUsedMacros(keys, 4), (std::vector<std::uint8_t>{1}));
    // With 4 macros, macro 9 does not exist, so slot 3 gets key 0's factory triple 20 00 04.
    EXPECT_EQ(BuildKeyBlock(kDefaults, keys, 4), hexBytes("20 00 07  20 00 06  70 00 00  20 00 04"));
}

TEST(KeyBlock, WithoutAMacroListMacroKeysKeepTheirCodesAndNothingIsUploaded)
{
    const auto keys = fourKeys({0x70, 9, 0}, {0x70, 1, 0}, {0x20, 0, 0x06}, {0x20, 0, 0x07});
    EXPECT_TRUE(ListUsedMacros(keys, std::nullopt).empty());
    EXPECT_EQ(BuildKeyBlock(kDefaults, keys, std::nullopt), hexBytes("20 00 07  20 00 06  70 01 00  70 09 00"));
}

TEST(KeyBlock, KeysWithoutASlotAreNeitherWrittenNorUploaded)
{
    std::vector<PlacedKey> keys = fourKeys({0x70, 3, 0}, {0x20, 0, 0x05}, {0x20, 0, 0x06}, {0x70, 1, 0});
    keys[0].slot.reset();
    keys.push_back({7, {0x20, 0, 0x2C}, {0x20, 0, 0x2C}}); // beyond the block
    EXPECT_EQ(ListUsedMacros(keys, 4), (std::vector<std::uint8_t>{1}));
    // Slot 3 keeps its default because key 0 writes nothing, and the key for slot 7 does not grow
    // the block past four slots.
    EXPECT_EQ(BuildKeyBlock(kDefaults, keys, 4), hexBytes("70 00 00  20 00 06  20 00 05  20 00 04"));
}

} // namespace
} // namespace vantorix
