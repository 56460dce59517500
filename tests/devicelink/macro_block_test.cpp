/*
 * Checks the byte layout of macro and recoil blocks. Each block has a 16-byte header starting AA
 * 55 with the total size and record count, then a 16-bit offset per record. Each record follows as
 * a 4-byte event count and 4 bytes per event: delay low byte first, type with bit 7 set only for a
 * down action, and key code. MacroBlockSize predicts the block's length, and MacroBlockOverflow
 * turns an excess over a capacity into a count of events. The last test writes a block that
 * exactly fills a simulated keyboard's macro memory.
 */
#include "devicelink/macro_block.h"

#include <gtest/gtest.h>

#include <chrono>

#include "devicelink/command_channel.h"
#include "hex_bytes.h"
#include "simulator/simulated_backend.h"

namespace vantorix {
namespace {

using test::hexBytes;

MacroEvents events(std::size_t count)
{
    // All events are alike, so the size grows by exactly 4 bytes per event.
    return MacroEvents(count, MacroEvent{10, 1, KeyAction::Down, 4});
}

TEST(MacroBlock, LaysOutHeaderOffsetsRecordsAndEvents)
{
    const MacroEvents first{{0x0102, 0x01, KeyAction::Down, 0x04}, {50, 0x01, KeyAction::Up, 0x04}};
    const MacroEvents second{{7, 0x82, KeyAction::Up, 0x09}}; // the type's own bit 7 never means down
    const std::vector<MacroEvents> records{first, second};

    const auto block = EncodeMacroBlock(records);
    ASSERT_TRUE(block);
    // Size 0x28 is 40 bytes, and offsets 0x14 and 0x20 point past the header and the two offset
    // fields. Delay 0x0102 is written 02 01. The down event's type 0x01 becomes 0x81, while the up
    // event's 0x82 loses bit 7 and becomes 02.
    EXPECT_EQ(*block, hexBytes("AA 55 28 00 02 00 00 00 00 00 00 00 00 00 00 00"
                               "14 00 20 00"
                               "02 00 00 00 02 01 81 04 32 00 01 04"
                               "01 00 00 00 07 00 02 09"));
    EXPECT_EQ(MacroBlockSize(records), block->size());
}

TEST(MacroBlock, AnEmptyListIsJustTheHeader)
{
    const auto block = EncodeMacroBlock({});
    ASSERT_TRUE(block);
    EXPECT_EQ(*block, hexBytes("AA 55 10 00 00 00 00 00 00 00 00 00 00 00 00 00"));
}

TEST(MacroBlock, ABlockAtCapacityFitsAndEachFurtherEventCounts)
{
    // One macro of 24 events: 16 + 6 + 96 = 118 bytes.
    constexpr std::size_t kCapacity = 118;
    struct Row {
        std::size_t events;
        int overflow;
    };
    // 24 events fill 118 bytes exactly. 25 events are 4 bytes over and report 2; 34 events are 40
    // over and report 11.
    const Row rows[] = {{23, 0}, {24, 0}, {25, 2}, {26, 3}, {34, 11}};
    for (const Row& row : rows) {
        const std::vector<MacroEvents> records{events(row.events)};
        EXPECT_EQ(MacroBlockOverflow(MacroBlockSize(records), kCapacity), row.overflow) << row.events << " events";
    }
    // An excess that is not a whole event still counts as one more.
    EXPECT_EQ(MacroBlockOverflow(kCapacity + 3, kCapacity), 1);
    // 4 bytes over a larger capacity also reports 2, as with 25 events above.
    EXPECT_EQ(MacroBlockOverflow(32 * 128 + 4, 32 * 128), 2);
}

TEST(MacroBlock, ABlockBeyondItsSixteenBitSizeIsRefused)
{
    // 16378 events give 22 + 65512 = 65534 bytes, within 0xFFFF. 0x4000 events give 65558, and
    // encoding returns nothing.
    const std::vector<MacroEvents> fits{events((0xFFFF - 16 - 6) / 4)};
    EXPECT_TRUE(EncodeMacroBlock(fits));
    const std::vector<MacroEvents> tooLarge{events(0x4000)};
    EXPECT_FALSE(EncodeMacroBlock(tooLarge));
}

TEST(MacroBlock, RecoilBlockHoldsFourPatterns)
{
    const std::array<MacroEvents, macro_block::kRecoilPatterns> patterns{
        MacroEvents{{30, 0, KeyAction::Up, 0}}, MacroEvents{}, MacroEvents{}, MacroEvents{}};
    const auto block = EncodeRecoilBlock(patterns);
    ASSERT_TRUE(block);
    // 16 bytes of header, four 2-byte offsets, four 4-byte event counts and one 4-byte event make
    // 44, written 2C 00.
    EXPECT_EQ(block->size(), 16u + 24u + 4u);
    EXPECT_EQ(*block, hexBytes("AA 55 2C 00 04 00 00 00 00 00 00 00 00 00 00 00"
                               "18 00 20 00 24 00 28 00"
                               "01 00 00 00 1E 00 00 00"
                               "00 00 00 00 00 00 00 00 00 00 00 00"));
}

// The capacity the keyboard reports is the room its macro memory has: a
// block that fills it arrives whole, and one event more is refused before
// anything is sent.
TEST(MacroBlock, ABlockThatFillsTheKeyboardsMacroMemoryArrivesWhole)
{
    using namespace std::chrono_literals;
    auto backend = sim::SimulatedBackend::create("kb-b");
    CommandTimings timings;
    timings.endConfigPause = 0ms;
    CommandChannel channel(*backend, timings);
    ASSERT_TRUE(channel.Attach(*backend->commandPath("kb-b"), kSelectWired));
    std::array<std::uint8_t, kDeviceInfoLength> info{};
    ASSERT_EQ(channel.ReadDeviceInfo(info), CommandResult::Ok);
    // The keyboard reports its macro room in units, so the capacity is that count times the unit
    // size.
    const std::size_t capacity = info[device_info::kMacroUnitsAt] * device_info::kMemoryUnit;

    // Two macros: 16 + 12 + 4 * events = capacity.
    const std::size_t events = (capacity - 28) / 4;
    // The events are split between two macros, and the second takes the odd one.
    std::vector<MacroEvents> records{MacroEvents(events / 2, MacroEvent{5, 1, KeyAction::Down, 7}),
                                     MacroEvents(events - events / 2, MacroEvent{6, 1, KeyAction::Up, 7})};
    ASSERT_EQ(MacroBlockSize(records), capacity);
    ASSERT_EQ(MacroBlockOverflow(MacroBlockSize(records), capacity), 0);
    const auto block = EncodeMacroBlock(records);
    ASSERT_TRUE(block);
    ASSERT_EQ(channel.BeginConfig(), CommandResult::Ok);
    ASSERT_EQ(channel.WriteMacros(*block), CommandResult::Ok);
    ASSERT_EQ(channel.EndConfig(), CommandResult::Ok);
    // The firmware's macro area holds exactly the block that was sent.
    EXPECT_EQ(backend->firmware("kb-b")->area(sim::FirmwareArea::Macros), *block);

    records[1].push_back(MacroEvent{});
    // One more event puts the block 4 bytes over, which reports 2, as in the capacity table.
    EXPECT_EQ(MacroBlockOverflow(MacroBlockSize(records), capacity), 2);
}

} // namespace
} // namespace vantorix
