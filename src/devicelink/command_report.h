#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

namespace vantorix {

// The 64-byte report that carries every configuration command and its reply.
using CommandReport = std::array<std::uint8_t, 64>;

namespace command_report {

constexpr std::size_t kSize = 64;
constexpr std::uint8_t kReportId = 4; // every command report, both directions

// Field offsets.
constexpr std::size_t kReportIdAt = 0;
constexpr std::size_t kChecksumLowAt = 1;
constexpr std::size_t kChecksumHighAt = 2;
constexpr std::size_t kCommandAt = 3;  // request code; the reply echoes it
constexpr std::size_t kLengthAt = 4;   // payload length of this piece, or a count
constexpr std::size_t kOffsetLowAt = 5;
constexpr std::size_t kOffsetHighAt = 6;
constexpr std::size_t kOffsetTopAt = 7; // third offset byte, screen data only
constexpr std::size_t kStatusAt = 7;    // reply status
constexpr std::size_t kPayloadAt = 8;
constexpr std::size_t kMaxPayload = kSize - kPayloadAt; // 56

// The first byte the checksum covers: it sums bytes 3..63.
constexpr std::size_t kChecksumFrom = kCommandAt;

// Reply status values that mean failure; any other value is success.
constexpr std::uint8_t kStatusFailed = 0xFF;
constexpr std::uint8_t kStatusRejected = 0xFE;

// A receiver answers every command with this code while its wireless device
// is out of reach; it is also the code of the link query itself.
constexpr std::uint8_t kReceiverUnreachable = 0xAA;
// The link query's answer carries this in byte 8 while the device is linked.
constexpr std::uint8_t kLinkUp = 0xFF;

// Legacy replies carry up to four data bytes from byte 4 instead of byte 8.
constexpr std::size_t kLegacyDataAt = 4;
constexpr std::size_t kLegacyPiece = 4;

} // namespace command_report

enum class CommandCode : std::uint8_t {
    BeginConfig = 0x01,
    EndConfig = 0x02,
    ReadDeviceInfo = 0x03,
    ReadSettings = 0x05,
    WriteSettings = 0x06,
    ReadKeyMap = 0x07,
    WriteKeyMap = 0x09,
    WriteKeyColours = 0x0B,
    StreamLighting = 0x12,
    WriteMacros = 0x15,
    WriteRecoil = 0x17,
    ReadStatus = 0x1A,
    ReadKeyLedMap = 0x1B,
    EnterSoftwareLighting = 0x1C,
    WriteScreenData = 0x21,
    PrepareScreenUpload = 0x23,
    QueryWirelessLink = 0xAA,
};

// Sum of bytes 3..63 as unsigned values; the low 16 bits go into bytes 1-2.
constexpr std::uint16_t CommandChecksum(std::span<const std::uint8_t, command_report::kSize> report)
{
    unsigned sum = 0;
    for (std::size_t i = command_report::kChecksumFrom; i < command_report::kSize; ++i)
        sum += report[i];
    return static_cast<std::uint16_t>(sum);
}

// Writes the checksum of the bytes already in place into bytes 1-2.
constexpr void SealCommandReport(CommandReport& report)
{
    const std::uint16_t sum = CommandChecksum(report);
    report[command_report::kChecksumLowAt] = static_cast<std::uint8_t>(sum & 0xFF);
    report[command_report::kChecksumHighAt] = static_cast<std::uint8_t>(sum >> 8);
}

} // namespace vantorix
