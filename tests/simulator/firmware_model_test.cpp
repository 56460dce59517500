/*
 * Drives FirmwareModel and ReceiverModel directly with hand-built command reports, with no backend
 * in between. The tests inspect replies byte by byte, along with the model's memory areas and
 * counters. A reply echoes the request's command, length and offset, carries a status at byte 7
 * and has its own checksum. The bad requests tried here, with a spoiled checksum, a range too long
 * or out of bounds, a command the device lacks or an unknown code, get status 0xFF and change no
 * memory. A ReceiverModel placed before a firmware passes commands on only while it is linked.
 */
#include "simulator/firmware_model.h"

#include <gtest/gtest.h>

#include <numeric>
#include <vector>

#include "simulator/receiver_model.h"

namespace vantorix::sim {
namespace {

namespace cr = command_report;

// Builds a sealed request with the offset split little-endian. Only WriteScreenData gets a third
// offset byte, so 0x012345 becomes 0x45, 0x23 and 0x01. SealCommandReport runs last so that the
// checksum covers the payload.
CommandReport request(CommandCode code, std::uint8_t length = 0, std::uint32_t offset = 0,
                      std::span<const std::uint8_t> payload = {})
{
    CommandReport report{};
    report[cr::kReportIdAt] = cr::kReportId;
    report[cr::kCommandAt] = static_cast<std::uint8_t>(code);
    report[cr::kLengthAt] = length;
    report[cr::kOffsetLowAt] = static_cast<std::uint8_t>(offset & 0xFF);
    report[cr::kOffsetHighAt] = static_cast<std::uint8_t>((offset >> 8) & 0xFF);
    if (code == CommandCode::WriteScreenData)
        report[cr::kOffsetTopAt] = static_cast<std::uint8_t>(offset >> 16);
    std::copy(payload.begin(), payload.end(), report.begin() + cr::kPayloadAt);
    SealCommandReport(report);
    return report;
}

// Yields start, start+1, … wrapping past 255, so a payload is easy to find in memory.
std::vector<std::uint8_t> ramp(std::size_t count, std::uint8_t start = 1)
{
    std::vector<std::uint8_t> bytes(count);
    std::iota(bytes.begin(), bytes.end(), start);
    return bytes;
}

TEST(FirmwareModel, ReplyEchoesCommandLengthAndOffsetWithStatusZero)
{
    FirmwareModel firmware(Traits(FirmwareId::KeyboardScreen));
    // Offset 0x0031 comes back as 0x31 at byte 5 and 0x00 at byte 6.
    const auto reply = firmware.answer(request(CommandCode::ReadSettings, 9, 0x0031), Route::Wired);
    ASSERT_TRUE(reply);
    EXPECT_EQ((*reply)[0], 4);
    EXPECT_EQ((*reply)[3], 0x05);
    EXPECT_EQ((*reply)[4], 9);
    EXPECT_EQ((*reply)[5], 0x31);
    EXPECT_EQ((*reply)[6], 0x00);
    EXPECT_EQ((*reply)[7], 0x00);
    const auto settings = firmware.area(FirmwareArea::Settings);
    // The data begins at byte 8, right after the status byte, and matches the settings area
    // starting at the requested offset.
    EXPECT_TRUE(std::equal(settings.begin() + 0x31, settings.begin() + 0x31 + 9, reply->begin() + 8));
    // The reply carries its own checksum.
    EXPECT_EQ((*reply)[1] | ((*reply)[2] << 8), CommandChecksum(*reply));
}

TEST(FirmwareModel, RefusesBadRequestsWithStatusFF)
{
    FirmwareModel firmware(Traits(FirmwareId::Mouse));
    const auto before = firmware.area(FirmwareArea::Settings);
    const auto payload = ramp(56);

    CommandReport badChecksum = request(CommandCode::WriteSettings, 56, 0, payload);
    // Flipping one bit of the stored checksum (bytes 1 and 2) leaves the command itself well
    // formed, so only the seal check can catch it.
    badChecksum[1] ^= 0x01;
    const std::vector<CommandReport> cases{
        badChecksum,
        request(CommandCode::WriteSettings, 56, 1000, payload),  // past the 1024-byte area
        request(CommandCode::WriteSettings, 57, 0, payload),     // longer than a report carries
        request(CommandCode::PrepareScreenUpload),              // no screen on a mouse
        request(CommandCode::QueryWirelessLink),                // only receivers know it
        request(static_cast<CommandCode>(0x42)),
    };
    for (const CommandReport& bad : cases) {
        const auto reply = firmware.answer(bad, Route::Wired);
        ASSERT_TRUE(reply);
        EXPECT_EQ((*reply)[7], 0xFF) << "command " << int(bad[3]);
    }
    // The settings area is unchanged, and only the spoiled seal counts as a checksum error; range
    // and command refusals do not.
    EXPECT_EQ(firmware.area(FirmwareArea::Settings), before);
    EXPECT_EQ(firmware.counters().checksumErrors, 1);
}

TEST(FirmwareModel, LegacyBuildAnswersFourDataBytesFromByteFour)
{
    FirmwareModel firmware(Traits(FirmwareId::KeyboardLegacy));
    const auto info = firmware.deviceInfo();
    // This build puts data at byte 4, so a reply holds four data bytes before the status at byte
    // 7, and the rest stays zero.
    const auto reply = firmware.answer(request(CommandCode::ReadDeviceInfo, 4, 0), Route::Wired);
    ASSERT_TRUE(reply);
    EXPECT_EQ((*reply)[3], 0x03);
    EXPECT_TRUE(std::equal(info.begin(), info.begin() + 4, reply->begin() + 4));
    EXPECT_EQ((*reply)[7], 0xFF) << "hardware revision never programmed";
    EXPECT_TRUE(std::all_of(reply->begin() + 8, reply->end(), [](std::uint8_t b) { return b == 0; }));

    // The last piece of the 37-byte block holds one byte.
    const auto last = firmware.answer(request(CommandCode::ReadDeviceInfo, 1, 36), Route::Wired);
    EXPECT_EQ((*last)[4], info[36]);
    EXPECT_EQ((*last)[5], 0);
}

TEST(FirmwareModel, WritesLandAtTheirOffsets)
{
    struct Case {
        CommandCode code;
        FirmwareArea area;
        std::uint32_t offset;
    };
    const Case cases[] = {
        {CommandCode::WriteSettings, FirmwareArea::Settings, 49},
        {CommandCode::WriteKeyMap, FirmwareArea::KeyMap, 112},
        {CommandCode::WriteKeyColours, FirmwareArea::KeyColours, 3 * 512 + 24},
        {CommandCode::WriteMacros, FirmwareArea::Macros, 4000},
        {CommandCode::StreamLighting, FirmwareArea::LiveFrame, 56},
        {CommandCode::WriteScreenData, FirmwareArea::Screen, 0x012345},
    };
    FirmwareModel firmware(Traits(FirmwareId::KeyboardScreen));
    const auto payload = ramp(40, 0x80);
    for (const Case& c : cases) {
        const auto reply = firmware.answer(request(c.code, 40, c.offset, payload), Route::Wired);
        ASSERT_EQ((*reply)[7], 0) << int(c.code);
        const auto memory = firmware.area(c.area);
        EXPECT_TRUE(std::equal(payload.begin(), payload.end(), memory.begin() + c.offset)) << int(c.code);
    }
}

TEST(FirmwareModel, KeyboardStartsWithItsKeyMapAndLedChain)
{
    FirmwareModel firmware(Traits(FirmwareId::KeyboardScreen));
    const auto info = firmware.deviceInfo();
    // The key-slot count comes from the device-info block and bounds the LED map check below.
    const std::size_t keys = info[device_info::kKeySlotsAt];
    EXPECT_EQ(keys, 126u);
    const auto keyMap = firmware.area(FirmwareArea::KeyMap);
    EXPECT_EQ((std::vector<std::uint8_t>{keyMap[0], keyMap[1], keyMap[2]}), (std::vector<std::uint8_t>{0x20, 0x00, 0x29}));
    EXPECT_EQ(keyMap[3 * 16], 0xA0);
    // Every LED index is used by exactly one key slot.
    auto leds = firmware.area(FirmwareArea::LedMap);
    // Only the first `keys` entries are LED assignments. Sorting them and matching 0..keys-1
    // proves that they form a permutation.
    leds.resize(keys);
    std::sort(leds.begin(), leds.end());
    for (std::size_t k = 0; k < keys; ++k)
        EXPECT_EQ(leds[k], k);
}

TEST(FirmwareModel, CountsConfigSequencesAndApplies)
{
    FirmwareModel firmware(Traits(FirmwareId::MousePad));
    firmware.answer(request(CommandCode::BeginConfig), Route::Wired);
    EXPECT_TRUE(firmware.configOpen());
    firmware.answer(request(CommandCode::EndConfig), Route::Wired);
    // A second EndConfig with no configuration open still counts as an apply, while configsBegun
    // counts only BeginConfig.
    firmware.answer(request(CommandCode::EndConfig), Route::Wired);
    EXPECT_FALSE(firmware.configOpen());
    EXPECT_EQ(firmware.counters().configsBegun, 1);
    EXPECT_EQ(firmware.counters().applies, 2);
}

TEST(FirmwareModel, StatusBytesShowBatteryAndRoute)
{
    FirmwareModel firmware(Traits(FirmwareId::Mouse));
    // In a status reply, byte 8 holds the battery level, byte 9 is 1 for Charging, and byte 11
    // gives the route: 0 for wired, 1 through a receiver.
    firmware.setBattery(42, PowerState::Charging);
    const auto wired = firmware.answer(request(CommandCode::ReadStatus, 6, 0), Route::Wired);
    const auto viaReceiver = firmware.answer(request(CommandCode::ReadStatus, 6, 0), Route::Receiver);
    EXPECT_EQ((*wired)[8], 42);
    EXPECT_EQ((*wired)[9], 1);
    EXPECT_EQ((*wired)[11], 0);
    EXPECT_EQ((*viaReceiver)[11], 1);
    // Six bytes from offset 0 are accepted, but four bytes from offset 3 end past that span and
    // get 0xFF.
    EXPECT_EQ((*firmware.answer(request(CommandCode::ReadStatus, 4, 3), Route::Wired))[7], 0xFF);
}

TEST(FirmwareModel, ReportsOtherThanCommandsGetNoReply)
{
    FirmwareModel firmware(Traits(FirmwareId::Headset));
    // A report that is not a command report gets no reply at all, which differs from a refusal.
    std::array<std::uint8_t, 17> lighting{0xFF, 0x22, 0xAA};
    EXPECT_FALSE(firmware.answer(lighting, Route::Wired));
}

TEST(ReceiverModel, PassesCommandsOnlyWhileLinked)
{
    FirmwareModel firmware(Traits(FirmwareId::Mouse));
    ReceiverModel receiver;

    // While linked, the receiver answers the link query itself with 0xFF at byte 8 and passes
    // BeginConfig through, so the firmware's counter moves.
    const auto query = receiver.answer(request(CommandCode::QueryWirelessLink), firmware);
    EXPECT_EQ((*query)[3], 0xAA);
    EXPECT_EQ((*query)[7], 0x00);
    EXPECT_EQ((*query)[8], 0xFF);
    EXPECT_EQ((*receiver.answer(request(CommandCode::BeginConfig), firmware))[3], 0x01);
    EXPECT_EQ(firmware.counters().configsBegun, 1);

    receiver.setLinked(false);
    // Once unlinked, every command, the link query included, gets the receiver's own reply with
    // 0xAA at byte 3, and the firmware's counter stays at 1.
    for (CommandCode code : {CommandCode::BeginConfig, CommandCode::ReadSettings, CommandCode::QueryWirelessLink}) {
        const auto reply = receiver.answer(request(code, 4, 8), firmware);
        EXPECT_EQ((*reply)[3], 0xAA);
        EXPECT_NE((*reply)[8], 0xFF);
    }
    EXPECT_EQ(firmware.counters().configsBegun, 1);
}

} // namespace
} // namespace vantorix::sim
