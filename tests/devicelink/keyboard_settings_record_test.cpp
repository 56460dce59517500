/*
 * Checks EncodeKeyboardSettings and DecodeKeyboardSettings, which turn KeyboardSettings into a
 * 48-byte settings record and back. Both map a mode index to its code through a mode code list.
 * Encoding starts from a cached record, writes the settings, a BCD clock and the frame interval,
 * clears byte 16 and keeps every other cached byte. Decoding returns the settings with a cache
 * copy, and takes a host mode to stand for the host-driven code. The last test writes a record
 * through a CommandChannel to a simulated keyboard at a slot's offset and reads it back.
 */
#include "devicelink/keyboard_settings_record.h"

#include <gtest/gtest.h>

#include <chrono>
#include <numeric>

#include "devicelink/command_channel.h"
#include "simulator/simulated_backend.h"

namespace vantorix {
namespace {

namespace kr = keyboard_record;
using namespace std::chrono_literals;

// A lighting name list whose values are not the indices, with the two
// host-driven modes at places 7 and 8.
constexpr std::uint8_t kModeCodes[] = {0, 1, 2, 3, 4, 5, 6, 29, 30, 20, 17};

// 14:05:09 on Tuesday 3 March 2026.
constexpr LocalTime kTuesday{.year = 2026, .month = 3, .day = 3, .weekday = 2, .hour = 14, .minute = 5, .second = 9};

// The values stand apart from the cached bytes around them, and frameInterval 0x1234 shows its
// byte order.
KeyboardSettings someSettings()
{
    return {.activeSlot = 0, .modeIndex = 10, .brightness = 3, .speed = 1, .direction = 1, .multicolour = 1,
            .red = 0x11, .green = 0x22, .blue = 0x33, .secondaryMode = 2, .wLock = 1, .sixKey = 1, .winLock = 1,
            .pollingRate = 3, .customGroup = 4, .frameInterval = 0x1234};
}

TEST(KeyboardSettingsRecord, WritesEveryFieldAtItsPlaceAndKeepsTheDevicesOwnBytes)
{
    KeyboardSettingsRecord cached{};
    std::iota(cached.begin(), cached.end(), std::uint8_t{100}); // device bytes 100..147
    const KeyboardSettingsRecord record = EncodeKeyboardSettings(cached, someSettings(), kModeCodes, kTuesday);

    // Byte 1 is code 17 for mode index 10, byte 3 is 4 minus speed 1, and byte 16 is 0 although
    // the cache held 116. Bytes 35-41 are the clock from seconds to the two-digit year, and 43-44
    // hold 0x1234 low byte first.
    const KeyboardSettingsRecord expected{
        0x00, 17,   3,    3,    1,    1,    0x11, 0x22, 0x33, 109,  110,  111,  112,  113,  114,  115, // 0-15
        0x00, 117,  2,    1,    1,    1,    3,    123,  124,  4,    126,  127,  128,  129,  130,  131, // 16-31
        132,  133,  134,  0x09, 0x05, 0x14, 0x02, 0x03, 0x03, 0x26, 142,  0x34, 0x12, 145,  146,  147, // 32-47
    };
    EXPECT_EQ(record, expected);
}

TEST(KeyboardSettingsRecord, TheClockIsWrittenInBcd)
{
    struct Row {
        LocalTime time;
        std::array<std::uint8_t, 7> bytes; // 35-41
    };
    // 59 seconds become 0x59 rather than 0x3B, and the year 2100 is written 00, so only its last
    // two digits are kept.
    const Row rows[] = {
        {kTuesday, {0x09, 0x05, 0x14, 0x02, 0x03, 0x03, 0x26}},
        {{.year = 2099, .month = 12, .day = 31, .weekday = 6, .hour = 23, .minute = 59, .second = 59},
         {0x59, 0x59, 0x23, 0x06, 0x31, 0x12, 0x99}},
        {{.year = 2100, .month = 1, .day = 1, .weekday = 0, .hour = 0, .minute = 0, .second = 0},
         {0x00, 0x00, 0x00, 0x00, 0x01, 0x01, 0x00}},
    };
    // The same moment as a std::tm. tm_year counts from 1900 and tm_mon from 0, so 126 and 2 give
    // March 2026.
    std::tm tuesday{};
    tuesday.tm_year = 126;
    tuesday.tm_mon = 2;
    tuesday.tm_mday = 3;
    tuesday.tm_wday = 2;
    tuesday.tm_hour = 14;
    tuesday.tm_min = 5;
    tuesday.tm_sec = 9;
    // LocalTimeOf must give a record identical to the one built from the hand-made LocalTime.
    EXPECT_EQ(EncodeKeyboardSettings({}, someSettings(), kModeCodes, LocalTimeOf(tuesday)),
              EncodeKeyboardSettings({}, someSettings(), kModeCodes, kTuesday));

    for (const Row& row : rows) {
        const KeyboardSettingsRecord record = EncodeKeyboardSettings({}, someSettings(), kModeCodes, row.time);
        // The seven clock bytes start at kSecondAt, the 35 seen in the layout above.
        EXPECT_TRUE(std::equal(row.bytes.begin(), row.bytes.end(), record.begin() + kr::kSecondAt))
            << "year " << row.time.year;
    }
}

TEST(KeyboardSettingsRecord, ModesTheHostDrivesAreSentAsFeAndReadBackKeepsTheHostsMode)
{
    struct Row {
        std::uint8_t modeIndex;
        std::uint8_t sent;
    };
    // Indices 7 and 8 map to codes 29 and 30, which are sent as kHostDriven in place of their
    // codes. An index past the eleven entries is sent as itself.
    const Row rows[] = {
        {7, kr::kHostDriven},  // code 29
        {8, kr::kHostDriven},  // code 30
        {9, 20},               // per-key colours
        {10, 17},
        {3, 3},
        {40, 40},              // beyond the list: the index itself
    };
    for (const Row& row : rows) {
        KeyboardSettings settings = someSettings();
        settings.modeIndex = row.modeIndex;
        const KeyboardSettingsRecord record = EncodeKeyboardSettings({}, settings, kModeCodes, kTuesday);
        EXPECT_EQ(record[kr::kModeAt], row.sent) << int(row.modeIndex);

        // What the host reads back is what it wrote, whatever mode it keeps.
        const auto read = DecodeKeyboardSettings(record, kModeCodes, row.modeIndex);
        // Decoding kHostDriven gives back the host mode passed in. Every other code decodes to its
        // index again, including 40, which is not in the list.
        EXPECT_EQ(read.settings.modeIndex, row.modeIndex) << int(row.modeIndex);
    }

    KeyboardSettingsRecord fe{};
    fe[kr::kModeAt] = kr::kHostDriven;
    // A record holding kHostDriven decodes to whichever host mode the caller passes, 8 or 7.
    EXPECT_EQ(DecodeKeyboardSettings(fe, kModeCodes, 8).settings.modeIndex, 8);
    EXPECT_EQ(DecodeKeyboardSettings(fe, kModeCodes, 7).settings.modeIndex, 7);
}

TEST(KeyboardSettingsRecord, ReadBackTakesTheSettingsAndClearsByte16OfTheCache)
{
    KeyboardSettingsRecord device{};
    // Every byte holds its own index, so each decoded field shows the byte it came from. Mode and
    // speed are then set apart.
    std::iota(device.begin(), device.end(), std::uint8_t{0});
    device[kr::kModeAt] = 17;
    device[kr::kSpeedAt] = 0; // fastest on the device
    const auto read = DecodeKeyboardSettings(device, kModeCodes, 0);

    EXPECT_EQ(read.settings.modeIndex, 10);
    // Device speed 0 reads as host speed 4, the host's speed being 4 minus the device byte.
    EXPECT_EQ(read.settings.speed, 4);
    EXPECT_EQ(read.settings.direction, 4);
    EXPECT_EQ(read.settings.red, 6);
    EXPECT_EQ(read.settings.blue, 8);
    EXPECT_EQ(read.settings.secondaryMode, 18);
    EXPECT_EQ(read.settings.wLock, 19);
    EXPECT_EQ(read.settings.sixKey, 20);
    EXPECT_EQ(read.settings.winLock, 21);
    EXPECT_EQ(read.settings.customGroup, 25);
    // The frame interval is read low byte first, from bytes 43 and 44.
    EXPECT_EQ(read.settings.frameInterval, 43 | 44 << 8);
    // Only byte 16 of the returned cache is cleared; kSlotValueAt keeps the device's value.
    EXPECT_EQ(read.cache[kr::kClearedAt], 0);
    EXPECT_EQ(read.cache[kr::kSlotValueAt], 17);
}

TEST(KeyboardSettingsRecord, ASpeedByteOutsideTheFiveStepsReadsAsTheSlowest)
{
    KeyboardSettingsRecord device{};
    device[kr::kSpeedAt] = 9;
    // 9 is outside 0 to 4 and decodes as speed 0.
    EXPECT_EQ(DecodeKeyboardSettings(device, kModeCodes, 0).settings.speed, 0);
}

TEST(KeyboardSettingsRecord, TheSimulatedKeyboardKeepsTheRecordAtItsSlot)
{
    auto backend = sim::SimulatedBackend::create("kb-b");
    CommandTimings timings;
    // With endConfigPause at zero, EndConfig adds no wait to the test.
    timings.endConfigPause = 0ms;
    CommandChannel channel(*backend, timings);
    ASSERT_TRUE(channel.Attach(*backend->commandPath("kb-b"), kSelectWired));

    const KeyboardSettingsRecord record = EncodeKeyboardSettings({}, someSettings(), kModeCodes, kTuesday);
    constexpr std::size_t kSlot = 2;
    ASSERT_EQ(channel.BeginConfig(), CommandResult::Ok);
    // The record for slot 2 starts at 2 * kSlotStride in the settings area, and the write sits
    // between BeginConfig and EndConfig.
    ASSERT_EQ(channel.WriteSettings(record, kSlot * kr::kSlotStride), CommandResult::Ok);
    ASSERT_EQ(channel.EndConfig(), CommandResult::Ok);

    // The firmware's settings area shows where the record landed: clock and mode code 17 sit at
    // the slot's offset plus their field positions.
    const std::vector<std::uint8_t> memory = backend->firmware("kb-b")->area(sim::FirmwareArea::Settings);
    const std::uint8_t expectedClock[] = {0x09, 0x05, 0x14, 0x02, 0x03, 0x03, 0x26};
    EXPECT_TRUE(std::equal(std::begin(expectedClock), std::end(expectedClock),
                           memory.begin() + kSlot * kr::kSlotStride + kr::kSecondAt));
    EXPECT_EQ(memory[kSlot * kr::kSlotStride + kr::kModeAt], 17);

    KeyboardSettingsRecord readBack{};
    ASSERT_EQ(channel.ReadSettings(readBack, kSlot * kr::kSlotStride), CommandResult::Ok);
    // Reading the slot back and decoding it gives mode index 10 again.
    EXPECT_EQ(DecodeKeyboardSettings(readBack, kModeCodes, 0).settings.modeIndex, 10);
}

} // namespace
} // namespace vantorix
