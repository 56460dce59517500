/*
 * Table-driven tests of the SDK packet codec: header checks, LED update bodies of the three update
 * kinds, controller descriptions per protocol revision, and client names. Each case builds
 * little-endian bytes by hand or through encodePacket, then checks what decodes and what is
 * refused.
 */
#include <gtest/gtest.h>

#include "sdkserver/sdk_packet.h"

namespace vantorix::sdk {
namespace {

// Starts from the 16-byte header of an empty UpdateLeds packet for device 3, then overwrites the
// first bytes with `magic` and bytes 12 to 15 with `size`, least significant first; 0x01020304
// becomes 04 03 02 01.
std::vector<std::uint8_t> header(std::string_view magic, std::uint32_t size)
{
    std::vector<std::uint8_t> bytes = encodePacket(3, PacketId::UpdateLeds, {});
    std::copy(magic.begin(), magic.end(), bytes.begin());
    for (int i = 0; i < 4; ++i)
        bytes[12 + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(size >> (8 * i));
    return bytes;
}

TEST(SdkPacketTest, HeaderIsCheckedForMagicAndSizeBound)
{
    struct Row {
        std::string_view magic;
        std::uint32_t size;
        HeaderFault fault;
    };
    // The size bound is inclusive: kMaxDataSize passes and one more is TooLarge. The magic is
    // compared byte for byte, so lowercase, or a zero in the last place, is BadMagic.
    const Row rows[] = {
        {"ORGB", 0, HeaderFault::None},
        {"ORGB", packet::kMaxDataSize, HeaderFault::None},
        {"ORGB", packet::kMaxDataSize + 1, HeaderFault::TooLarge},
        {"ORGB", 0xFFFFFFFF, HeaderFault::TooLarge},
        {"orgb", 4, HeaderFault::BadMagic},
        {std::string_view("ORG\0", 4), 4, HeaderFault::BadMagic},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.size);
        const std::vector<std::uint8_t> bytes = header(row.magic, row.size);
        HeaderFault fault = HeaderFault::None;
        const PacketHeader decoded = decodeHeader(std::span<const std::uint8_t, 16>(bytes.data(), 16), fault);
        EXPECT_EQ(fault, row.fault);
        if (fault == HeaderFault::None) {
            EXPECT_EQ(decoded.deviceId, 3u);
            // header() changes only the magic and size bytes, so device 3 and the UpdateLeds id
            // 1050 come through.
            EXPECT_EQ(decoded.packetId, 1050u);
            EXPECT_EQ(decoded.dataSize, row.size);
        }
    }
}

TEST(SdkPacketTest, LedUpdatesAreTakenOnlyWhenTheirSizesAgree)
{
    // size (counting itself), [zone,] count, colours
    const std::vector<std::uint8_t> two{14, 0, 0, 0, 2, 0, 1, 2, 3, 0, 4, 5, 6, 0};
    // Zone 1 after the size field: 4 + 4 + 2 + one 4-byte colour also makes 14.
    const std::vector<std::uint8_t> zoned{14, 0, 0, 0, 1, 0, 0, 0, 1, 0, 9, 8, 7, 0};
    struct Row {
        const char* what;
        PacketId id;
        std::vector<std::uint8_t> body;
        std::optional<std::size_t> colours; // nothing: refused
    };
    // The size field, the body length and the count must all agree. Size 15 on a 15-byte body
    // still fails, because a count of 2 gives 14. The zoned body read as a plain update takes the
    // zone's 1 as its count, which gives 10, not 14. A single-LED body has no size field: a 4-byte
    // LED index and one colour, exactly 8 bytes.
    const Row rows[] = {
        {"two colours", PacketId::UpdateLeds, two, 2},
        {"cut short", PacketId::UpdateLeds, {two.begin(), two.end() - 1}, std::nullopt},
        {"size field disagrees", PacketId::UpdateLeds, {15, 0, 0, 0, 2, 0, 1, 2, 3, 0, 4, 5, 6, 0, 0}, std::nullopt},
        {"count disagrees", PacketId::UpdateLeds, {14, 0, 0, 0, 3, 0, 1, 2, 3, 0, 4, 5, 6, 0}, std::nullopt},
        {"empty", PacketId::UpdateLeds, {}, std::nullopt},
        {"zone", PacketId::UpdateZoneLeds, zoned, 1},
        {"zone body as a plain update", PacketId::UpdateLeds, zoned, std::nullopt},
        {"one LED", PacketId::UpdateSingleLed, {7, 0, 0, 0, 1, 2, 3, 0}, 1},
        {"one LED cut short", PacketId::UpdateSingleLed, {7, 0, 0, 0, 1, 2, 3}, std::nullopt},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        const std::optional<LedUpdate> update = decodeLedUpdate(row.id, row.body);
        // ASSERT, so *row.colours below is read only when both sides agree.
        ASSERT_EQ(update.has_value(), row.colours.has_value());
        if (update) {
            EXPECT_EQ(update->colours.size(), *row.colours);
        }
    }
    EXPECT_EQ(decodeLedUpdate(PacketId::UpdateLeds, two)->colours[1], (Rgb{4, 5, 6}));
    EXPECT_EQ(decodeLedUpdate(PacketId::UpdateZoneLeds, zoned)->zone, 1u);
    EXPECT_EQ(decodeLedUpdate(PacketId::UpdateSingleLed, std::vector<std::uint8_t>{7, 0, 0, 0, 1, 2, 3, 0})->first, 7u);
}

TEST(SdkPacketTest, ControllerDataCarriesItsSizeAndGrowsWithTheRevision)
{
    ControllerDescription controller;
    controller.type = 6;
    controller.name = "Mouse";
    controller.zones.push_back({"Mouse", 1, 2});
    controller.ledNames = {"LED 1", "LED 2"};
    controller.colours = {{1, 2, 3}, {4, 5, 6}};

    std::size_t previous = 0;
    // Goes one revision past the server's own. At every revision the size field must equal the
    // body length, and the body must never shrink as the revision rises.
    for (std::uint32_t version = 0; version <= packet::kServerProtocolVersion + 1; ++version) {
        SCOPED_TRACE(version);
        const std::vector<std::uint8_t> body = encodeControllerData(controller, version);
        // The top byte is widened before the shift by 24, so a set high bit cannot overflow int.
        const std::uint32_t size = body[0] | body[1] << 8 | body[2] << 16 | std::uint32_t{body[3]} << 24;
        EXPECT_EQ(size, body.size());
        EXPECT_GE(body.size(), previous);
        previous = body.size();
        // Type, then the name: length with its zero, the text, the zero.
        EXPECT_EQ(body[4], 6);
        // Size is at 0-3 and type at 4-7. The name length at 8-9 counts the zero (5 + 1 = 6), the
        // text sits at 10-14 and the zero at 15.
        EXPECT_EQ(body[8], 6);
        EXPECT_EQ(std::string(body.begin() + 10, body.begin() + 15), "Mouse");
        EXPECT_EQ(body[15], 0);
        // The colours close the body: count, then red, green, blue, pad.
        const std::vector<std::uint8_t> tail(body.end() - 10, body.end());
        EXPECT_EQ(tail, (std::vector<std::uint8_t>{2, 0, 1, 2, 3, 0, 4, 5, 6, 0}));
    }
    EXPECT_EQ(encodeControllerData(controller, 99), encodeControllerData(controller, packet::kServerProtocolVersion))
        << "a newer client is answered in the server's revision";
}

TEST(SdkPacketTest, ClientNameStopsAtItsZeroAndDropsControlCharacters)
{
    const std::vector<std::uint8_t> name{'l', 'i', '\n', 'g', 'h', 't', 0, 'x'};
    // The newline is dropped and reading stops at the zero, so the trailing 'x' is ignored.
    EXPECT_EQ(decodeClientName(name), "light");
    EXPECT_EQ(decodeClientName(std::vector<std::uint8_t>(500, 'a')).size(), 64u);
}

} // namespace
} // namespace vantorix::sdk
