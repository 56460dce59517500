/*
 * Checks EncodeLightRecord and DecodeLightRecord, which convert a LightRecord between the host's
 * terms and the device's. The host uses a mode index and speed; the device uses the mode code from
 * the list and 4 minus the speed. The file also checks the write and read-back offsets of each
 * slot. The last test writes a record to the simulated pad and headset, then reads it back from
 * the slot named by the byte at offset 0.
 */
#include "devicelink/light_record.h"

#include <gtest/gtest.h>

#include <chrono>
#include <numeric>

#include "devicelink/command_channel.h"
#include "simulator/simulated_backend.h"

namespace vantorix {
namespace {

namespace lr = light_record;
using namespace std::chrono_literals;

// Codes 5 to 13, so no code equals its index.
constexpr std::uint8_t kModeCodes[] = {5, 6, 7, 8, 9, 10, 11, 12, 13};

TEST(LightRecord, WriteSendsTheCodeAndInvertedSpeedAndLeavesTheCacheAlone)
{
    LightRecord cache{};
    std::iota(cache.begin(), cache.end(), std::uint8_t{0});
    cache[lr::kModeAt] = 3;
    cache[lr::kSpeedAt] = 1;
    // Index 3 becomes list entry 8 and speed 1 becomes 3. Every other byte is copied unchanged.
    const LightRecord wire = EncodeLightRecord(cache, kModeCodes);

    LightRecord expected = cache;
    expected[lr::kModeAt] = 8;  // the list's fourth entry
    expected[lr::kSpeedAt] = 3;
    EXPECT_EQ(wire, expected);
    // A second write from the same cache sends the same code again.
    EXPECT_EQ(EncodeLightRecord(cache, kModeCodes), wire);
}

TEST(LightRecord, ReadBackTakesTheFirst21BytesInTheHostsTerms)
{
    std::array<std::uint8_t, lr::kReadSize> read{};
    std::iota(read.begin(), read.end(), std::uint8_t{0});
    read[lr::kModeAt] = 13;
    read[lr::kSpeedAt] = 4;
    // Code 13 is the list's entry 8, and device speed 4 becomes host speed 0.
    const LightRecord cache = DecodeLightRecord(read, kModeCodes);
    EXPECT_EQ(cache[lr::kModeAt], 8);
    EXPECT_EQ(cache[lr::kSpeedAt], 0);
    EXPECT_EQ(cache[20], 20);
    EXPECT_EQ(cache[lr::kDeviceBytesAt], 9);
}

TEST(LightRecord, OffsetsOfWriteAndReadBack)
{
    EXPECT_EQ(lr::WriteOffset(0), 0u);
    EXPECT_EQ(lr::ReadOffset(0), 0u);
    EXPECT_EQ(lr::WriteOffset(1), 64u);
    // Write and read-back offsets follow different layouts: slot 1 writes at 64, while slot 2
    // reads from 98.
    EXPECT_EQ(lr::ReadOffset(2), 98u);
}

// What the pad and the headset write for slot 0 comes back from their read.
TEST(LightRecord, PadAndHeadsetReadBackWhatWasWritten)
{
    for (const char* product : {"pad", "hs"}) {
        auto backend = sim::SimulatedBackend::create(product);
        CommandTimings timings;
        timings.endConfigPause = 0ms;
        CommandChannel channel(*backend, timings);
        ASSERT_TRUE(channel.Attach(*backend->commandPath(product), kSelectKeep)) << product;

        // Byte 0 is 0, which the read below takes as the slot. Mode index 6 is sent as code 11.
        LightRecord cache{0, 6, 2, 3, 1, 0, 0x12, 0x34, 0x56};
        ASSERT_EQ(channel.BeginConfig(), CommandResult::Ok);
        ASSERT_EQ(channel.WriteSettings(EncodeLightRecord(cache, kModeCodes), lr::WriteOffset(0)), CommandResult::Ok);
        ASSERT_EQ(channel.EndConfig(), CommandResult::Ok);

        std::array<std::uint8_t, 1> active{};
        ASSERT_EQ(channel.ReadSettings(active, 0), CommandResult::Ok);
        std::array<std::uint8_t, lr::kReadSize> read{};
        // The one byte at offset 0 names the slot whose record is read back.
        ASSERT_EQ(channel.ReadSettings(read, lr::ReadOffset(active[0])), CommandResult::Ok);
        EXPECT_EQ(read[lr::kModeAt], 11) << product;
        // Decoding undoes both the code mapping and the speed inversion, so the cache comes back
        // unchanged.
        EXPECT_EQ(DecodeLightRecord(read, kModeCodes), cache) << product;
    }
}

} // namespace
} // namespace vantorix
