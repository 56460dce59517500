/*
 * Tests the channel that sends fixed-size command reports to a device's command interface, against
 * a simulated backend that records each report it receives, holds a firmware model whose areas can
 * be read back, and can inject faults, latency, an unplug or a lost link. The fixture makes a
 * backend for one product, builds a channel on it with short timings and attaches it to the
 * product's command path; sent() and sentPieces() then show what reached the device, decoded to
 * code, length and offset. Debug output goes to a per-process file set before the first line is
 * written, and DebugCapture reads back only what was appended after it was made.
 */
#include "devicelink/command_channel.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <future>
#include <numeric>
#include <sstream>
#include <thread>

#include "simulator/simulated_backend.h"

namespace vantorix {
namespace {

using namespace std::chrono_literals;
using sim::FirmwareArea;
using sim::InjectedFault;
using sim::SimFault;
using sim::SimulatedBackend;

// Debug lines go to a file that the tests read back. The variable must be
// set before the first line is written, so it is set while the program loads.
const std::string kDebugFile = [] {
    // The process id in the name keeps two runs of this binary from sharing one file; setenv's
    // last argument 1 replaces any value already set.
    std::string path = testing::TempDir() + "command_channel_test_" + std::to_string(::getpid()) + ".log";
    ::setenv("VANTORIX_DEBUG_FILE", path.c_str(), 1);
    return path;
}();

class RemoveDebugFile : public testing::Environment {
public:
    void TearDown() override { std::remove(kDebugFile.c_str()); }
};
// Registered during static initialisation, so the file is removed once, after every test in the
// program has run; gtest owns the environment object.
[[maybe_unused]] const auto* const kRemoveDebugFile = testing::AddGlobalTestEnvironment(new RemoveDebugFile);

// The debug lines written since it was made.
class DebugCapture {
public:
    // Remembers the file's size now, or 0 if it does not exist yet, so lines() skips everything
    // written before.
    DebugCapture() : m_start(size()) {}

    std::vector<std::string> lines() const
    {
        std::ifstream file(kDebugFile, std::ios::binary);
        file.seekg(static_cast<std::streamoff>(m_start));
        std::vector<std::string> result;
        for (std::string line; std::getline(file, line);)
            result.push_back(line);
        return result;
    }

private:
    static std::size_t size()
    {
        std::ifstream file(kDebugFile, std::ios::binary | std::ios::ate);
        return file ? static_cast<std::size_t>(file.tellg()) : 0;
    }
    std::size_t m_start;
};

// The format the debug lines use for 32 bytes.
std::string formattedLine(std::span<const std::uint8_t> b)
{
    // The pattern puts the 32 bytes in eight groups of four, three spaces after each of the first
    // three groups and two after the next four: 64 hex digits and 41 spaces make 105 characters,
    // within the 160-byte buffer.
    char text[160];
    std::snprintf(text, sizeof text,
                  "%02x %02x %02x %02x   %02x %02x %02x %02x   %02x %02x %02x %02x   %02x %02x %02x %02x  %02x %02x "
                  "%02x %02x  %02x %02x %02x %02x  %02x %02x %02x %02x  %02x %02x %02x %02x",
                  b[0], b[1], b[2], b[3], b[4], b[5], b[6], b[7], b[8], b[9], b[10], b[11], b[12], b[13], b[14], b[15],
                  b[16], b[17], b[18], b[19], b[20], b[21], b[22], b[23], b[24], b[25], b[26], b[27], b[28], b[29],
                  b[30], b[31]);
    return text;
}

// What one request told the device about its piece.
struct Piece {
    // code is report byte 3 and length byte 4, as pieceOf reads them.
    std::uint8_t code;
    std::uint8_t length;
    std::uint32_t offset;
    friend bool operator==(const Piece&, const Piece&) = default;
    friend std::ostream& operator<<(std::ostream& out, const Piece& p)
    {
        return out << "{0x" << std::hex << int(p.code) << std::dec << ", " << int(p.length) << " @ " << p.offset << "}";
    }
};

Piece pieceOf(const CommandReport& report)
{
    // Offsets are little-endian in bytes 5 and 6; only command 0x21, the screen data, adds byte 7
    // as a third byte. Example: 65576 = 0x010028 is sent as 0x28, 0x00, 0x01.
    std::uint32_t offset = report[5] | (report[6] << 8);
    if (report[3] == 0x21)
        offset |= static_cast<std::uint32_t>(report[7]) << 16;
    return {report[3], report[4], offset};
}

// The pieces a transfer of total bytes from base should make at size bytes each, the last one
// shorter: total 100 at size 56 gives 56 @ 0 and 44 @ 56, and total 0 gives none.
std::vector<Piece> evenPieces(std::uint8_t code, std::size_t total, std::size_t size, std::uint32_t base = 0)
{
    std::vector<Piece> pieces;
    for (std::size_t p = 0; p < total; p += size)
        pieces.push_back({code, static_cast<std::uint8_t>(std::min(size, total - p)), static_cast<std::uint32_t>(base + p)});
    return pieces;
}

// Bytes counting up from start and wrapping past 255, so a piece shifted by less than 256 bytes
// shows up as a mismatch.
std::vector<std::uint8_t> ramp(std::size_t count, std::uint8_t start = 1)
{
    std::vector<std::uint8_t> bytes(count);
    std::iota(bytes.begin(), bytes.end(), start);
    return bytes;
}

std::vector<std::uint8_t> slice(const std::vector<std::uint8_t>& bytes, std::size_t from, std::size_t count)
{
    return {bytes.begin() + static_cast<std::ptrdiff_t>(from), bytes.begin() + static_cast<std::ptrdiff_t>(from + count)};
}

// Read waits of 500 ms keep the no-reply tests short, and both pauses are off unless a test sets
// them.
CommandTimings fastTimings()
{
    CommandTimings timings;
    timings.wiredRead = timings.receiverRead = timings.onceWiredRead = timings.quietRead = 500ms;
    timings.endConfigPause = 0ms;
    timings.screenFirstPiecePause = 0ms;
    return timings;
}

class CommandChannelTest : public testing::Test {
protected:
    // Opens the product's command interface the way the device manager does.
    void attach(std::string_view product, int select = kSelectWired, CommandTimings timings = fastTimings())
    {
        m_product = std::string(product);
        // Creating the backend destroys any earlier one; the loop tests reset channel before
        // calling attach again, since the old channel was built on the old backend.
        backend = SimulatedBackend::create(product);
        ASSERT_TRUE(backend);
        channel = std::make_unique<CommandChannel>(*backend, timings);
        // This ASSERT ends only attach; the calling test carries on after a failed attach.
        ASSERT_TRUE(channel->Attach(*backend->commandPath(product), select));
    }

    // Every report the product received, in order; clearReceived() empties it between phases of a
    // test.
    std::vector<CommandReport> sent() const { return backend->receivedCommands(m_product); }
    std::vector<Piece> sentPieces() const
    {
        std::vector<Piece> pieces;
        for (const CommandReport& report : sent())
            pieces.push_back(pieceOf(report));
        return pieces;
    }
    sim::FirmwareModel& firmware() { return *backend->firmware(m_product); }

    // Declared in this order so channel is destroyed before backend when the fixture ends.
    std::unique_ptr<SimulatedBackend> backend;
    std::unique_ptr<CommandChannel> channel;

private:
    std::string m_product;
};

// A fresh channel is closed, idle and on the wired interface, yet reports 24-byte pieces; the
// receiver keeps 24, and selecting interface 7 switches to 56.
TEST(CommandChannelSetUp, StartsClosedOnTheWiredInterfaceWithChunk24)
{
    SimulatedBackend backend;
    CommandChannel channel(backend);
    EXPECT_FALSE(channel.isOpen());
    EXPECT_FALSE(channel.usesReceiver());
    EXPECT_FALSE(channel.isBusy());
    EXPECT_FALSE(channel.synchronisedLighting());
    EXPECT_EQ(channel.chunkSize(), 24);
    EXPECT_EQ(channel.dataLength(), 512);

    channel.SelectInterface(kSelectReceiver);
    EXPECT_TRUE(channel.usesReceiver());
    EXPECT_EQ(channel.chunkSize(), 24);
    channel.SelectInterface(7);
    EXPECT_FALSE(channel.usesReceiver());
    EXPECT_EQ(channel.chunkSize(), 56);
}

// 513 is refused, and so is 65536 + 378, whose low 16 bits alone would be 378; each refusal keeps
// the previous length.
TEST(CommandChannelSetUp, DataLengthAboveFiveHundredTwelveIsRefused)
{
    SimulatedBackend backend;
    CommandChannel channel(backend);
    EXPECT_TRUE(channel.SetDataLength(378));
    EXPECT_FALSE(channel.SetDataLength(513));
    EXPECT_EQ(channel.dataLength(), 378);
    EXPECT_FALSE(channel.SetDataLength(65536 + 378));
    EXPECT_EQ(channel.dataLength(), 378);
    EXPECT_TRUE(channel.SetDataLength(512));
    EXPECT_EQ(channel.dataLength(), 512);
}

TEST_F(CommandChannelTest, AttachOpensSelectsAndSizesThePiecesByKind)
{
    struct Case {
        const char* product;
        DeviceKind interfaceKind;
        int select;
        bool receiver;
        std::size_t piece;
    };
    // The 100-byte settings read shows the piece size: 56 and 44 by cable, four pieces of 24 and
    // one of 4 through a receiver or on a pad or headset.
    const Case cases[] = {
        {"kb-b", DeviceKind::Keyboard, kSelectWired, false, 56},
        {"ms", DeviceKind::Mouse, kSelectWired, false, 56},
        {"ms-rx", DeviceKind::MouseReceiver, kSelectReceiver, true, 24},
        {"kb-rx", DeviceKind::KeyboardReceiver, kSelectReceiver, true, 24},
        // Pads and headsets keep the pieces a channel starts with.
        {"pad", DeviceKind::MousePad, kSelectKeep, false, 24},
        {"hs", DeviceKind::Headset, kSelectKeep, false, 24},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.product);
        EXPECT_EQ(AttachSelection(c.interfaceKind), c.select);
        channel.reset(); // before the backend it uses
        attach(c.product, AttachSelection(c.interfaceKind));
        EXPECT_TRUE(channel->isOpen());
        EXPECT_EQ(channel->usesReceiver(), c.receiver);
        EXPECT_EQ(channel->isInterfaceOpen(kSelectReceiver), c.receiver);
        EXPECT_EQ(channel->isInterfaceOpen(kSelectWired), !c.receiver);
        std::vector<std::uint8_t> settings(100);
        ASSERT_EQ(channel->ReadSettings(settings, 0), 1);
        EXPECT_EQ(sentPieces(), evenPieces(0x05, settings.size(), c.piece));
    }
}

// A failed attach closes the interface it was replacing; BeginConfig then returns 0 and sends
// nothing, and attaching to the real path opens the channel again.
TEST_F(CommandChannelTest, AFailedAttachLeavesTheChannelClosed)
{
    attach("ms", kSelectWired);
    HidOpenError error = HidOpenError::None;
    EXPECT_FALSE(channel->Attach("sim:ms#vid_320f&pid_221c&mi_07", kSelectWired, &error));
    EXPECT_EQ(error, HidOpenError::NotFound);
    EXPECT_FALSE(channel->isOpen());
    EXPECT_FALSE(channel->isInterfaceOpen(kSelectWired)) << "the interface it replaced is closed";
    EXPECT_EQ(channel->BeginConfig(), 0);
    EXPECT_TRUE(sent().empty());

    ASSERT_TRUE(channel->Attach(*backend->commandPath("ms"), kSelectWired, &error));
    EXPECT_EQ(error, HidOpenError::None);
    EXPECT_EQ(channel->BeginConfig(), 1);
}

// Moving to the receiver closes the cable's interface; moving back leaves the receiver open, and
// commands then reach only the cable device. Detach closes both.
TEST_F(CommandChannelTest, MovingBetweenCableAndReceiverClosesTheCableOnly)
{
    attach("kb-a", kSelectWired);
    backend->plug("kb-rx");
    ASSERT_TRUE(channel->Attach(*backend->commandPath("kb-rx"), kSelectReceiver));
    EXPECT_TRUE(channel->usesReceiver());
    EXPECT_FALSE(channel->isInterfaceOpen(kSelectWired)) << "the cable is gone";
    EXPECT_EQ(channel->chunkSize(), 24);

    ASSERT_TRUE(channel->Attach(*backend->commandPath("kb-a"), kSelectWired));
    EXPECT_FALSE(channel->usesReceiver());
    EXPECT_TRUE(channel->isInterfaceOpen(kSelectReceiver)) << "the receiver stays for the next move";
    EXPECT_EQ(channel->chunkSize(), 56);
    EXPECT_EQ(channel->BeginConfig(), 1);
    EXPECT_EQ(backend->receivedCommands("kb-rx").size(), 0u);
    EXPECT_EQ(backend->receivedCommands("kb-a").size(), 1u);

    channel->Detach();
    EXPECT_FALSE(channel->isOpen());
    EXPECT_FALSE(channel->isInterfaceOpen(kSelectWired));
    EXPECT_FALSE(channel->isInterfaceOpen(kSelectReceiver));
}

TEST_F(CommandChannelTest, RequestsCarryTheChecksumOfBytesThreeToSixtyThree)
{
    attach("kb-b");
    ASSERT_EQ(channel->BeginConfig(), 1);
    const std::vector<std::uint8_t> ones(56, 0xFF);
    ASSERT_EQ(channel->WriteSettings(ones, 0x0100), 1);

    const auto reports = sent();
    ASSERT_EQ(reports.size(), 2u);
    // A bare 0x01: sum 0x0001.
    CommandReport begin{};
    begin[0] = 4;
    begin[1] = 0x01;
    begin[3] = 0x01;
    EXPECT_EQ(reports[0], begin);
    // 0x06 + 56 + 0x00 + 0x01 + 56 * 0xFF = 0x3807.
    EXPECT_EQ(reports[1][1], 0x07);
    EXPECT_EQ(reports[1][2], 0x38);
    // Byte 7 stays zero for this write; only the screen data command puts an offset byte there.
    EXPECT_EQ(reports[1][7], 0x00);
}

// One exchange makes six lines: a heading, the 64-byte request as two lines of 32, a second
// heading, and the reply the same way; the simulated reply to BeginConfig has the request's bytes.
TEST_F(CommandChannelTest, DebugLinesShowRequestAndReplyAsTwoLinesOf32Bytes)
{
    attach("kb-b");
    DebugCapture capture;
    ASSERT_EQ(channel->BeginConfig(), 1);
    const CommandReport request = sent().at(0);
    CommandReport reply{};
    reply[0] = 4;
    reply[1] = 0x01;
    reply[3] = 0x01;
    EXPECT_EQ(capture.lines(), (std::vector<std::string>{"命令", formattedLine(std::span(request).first(32)),
                                                         formattedLine(std::span(request).subspan(32)), "返回",
                                                         formattedLine(std::span(reply).first(32)),
                                                         formattedLine(std::span(reply).subspan(32))}));
}

// kDeviceInfoLength is 37 here: one piece of 37 by cable, 24 and 13 through the receiver.
TEST_F(CommandChannelTest, ReadDeviceInfoIsOnePieceByCableAndTwoThroughTheReceiver)
{
    struct Case {
        std::string_view product;
        int select;
        std::vector<Piece> pieces;
    };
    const Case cases[] = {
        {"kb-b", kSelectWired, {{0x03, 37, 0}}},
        {"ms-rx", kSelectReceiver, {{0x03, 24, 0}, {0x03, 13, 24}}},
    };
    for (const Case& c : cases) {
        attach(c.product, c.select);
        std::array<std::uint8_t, kDeviceInfoLength> info{};
        ASSERT_EQ(channel->ReadDeviceInfo(info), 1) << c.product;
        EXPECT_EQ(sentPieces(), c.pieces) << c.product;
        EXPECT_EQ(info, firmware().deviceInfo()) << c.product;
    }
}

TEST_F(CommandChannelTest, ReadDeviceInfoLeavesTheCallersBlockAloneWhenAPieceFails)
{
    attach("ms-rx", kSelectReceiver);
    // skip 1 lets the first piece through and rejects the second; the array keeps its 0xEE fill,
    // so the first piece's bytes are not copied into it before the read completes.
    backend->injectFault("ms-rx", {.kind = SimFault::StatusRejected, .skip = 1});
    std::array<std::uint8_t, kDeviceInfoLength> info;
    info.fill(0xEE);
    EXPECT_EQ(channel->ReadDeviceInfo(info), -103);
    EXPECT_TRUE(std::all_of(info.begin(), info.end(), [](std::uint8_t b) { return b == 0xEE; }));
}

TEST_F(CommandChannelTest, LegacyReadsTakeFourBytesFromReplyByteFour)
{
    attach("kb-a");
    std::array<std::uint8_t, kDeviceInfoLength> info{};
    ASSERT_EQ(channel->ReadDeviceInfoLegacy(info), 1);
    // Legacy reads go in 4-byte pieces: 37 bytes of device info make nine pieces of 4 and one of
    // 1.
    EXPECT_EQ(sentPieces(), evenPieces(0x03, 37, 4));
    EXPECT_EQ(info, firmware().deviceInfo());
    // Byte 3 is 0xFF on this keyboard; in a legacy reply it is data, not a status.
    EXPECT_EQ(info[3], 0xFF);

    backend->clearReceived();
    std::vector<std::uint8_t> settings(48, 0xEE);
    ASSERT_EQ(channel->ReadSettingsLegacy(settings, 49), 1);
    // 48 bytes from offset 49 make twelve pieces at 49, 53, up to 93.
    EXPECT_EQ(sentPieces(), evenPieces(0x05, 48, 4, 49));
    EXPECT_EQ(settings, slice(firmware().area(FirmwareArea::Settings), 49, 48));
}

TEST_F(CommandChannelTest, LegacySettingsReadStopsAtAPieceWithoutReply)
{
    attach("kb-a");
    // skip 2 lets two pieces through and leaves the third unanswered: three reports go out, the
    // result is 0, the first 8 bytes are filled and byte 8 keeps its 0xEE.
    backend->injectFault("kb-a", {.kind = SimFault::NoReply, .command = CommandCode::ReadSettings, .skip = 2});
    std::vector<std::uint8_t> settings(48, 0xEE);
    EXPECT_EQ(channel->ReadSettingsLegacy(settings, 0), 0);
    EXPECT_EQ(sent().size(), 3u);
    EXPECT_EQ(slice(settings, 0, 8), slice(firmware().area(FirmwareArea::Settings), 0, 8));
    EXPECT_EQ(settings[8], 0xEE);
}

TEST_F(CommandChannelTest, ScreenDataGoesInPiecesAt24BitOffsetsPausingAfterTheFirst)
{
    CommandTimings timings = fastTimings();
    timings.screenFirstPiecePause = 150ms;
    attach("kb-b", kSelectWired, timings);
    const auto frame = ramp(1000);
    ASSERT_EQ(channel->WriteScreenData(frame), 1);

    // 1000 bytes make 17 pieces of 56 and a last one of 48 at 952.
    EXPECT_EQ(sentPieces(), evenPieces(0x21, 1000, 56));
    ASSERT_EQ(sent().size(), 18u);
    EXPECT_EQ(sentPieces().back(), (Piece{0x21, 48, 952}));
    EXPECT_EQ(slice(firmware().area(FirmwareArea::Screen), 0, 1000), frame);

    const auto received = backend->received("kb-b");
    // Only the gap between the first two pieces must reach the 150 ms pause; each later gap stays
    // below it.
    EXPECT_GE(received[1].at - received[0].at, timings.screenFirstPiecePause);
    for (std::size_t i = 2; i < received.size(); ++i)
        EXPECT_LT(received[i].at - received[i - 1].at, timings.screenFirstPiecePause) << "piece " << i;
}

TEST_F(CommandChannelTest, ScreenOffsetsPastSixtyFourKilobytesUseTheThirdByte)
{
    attach("kb-b");
    const auto frames = ramp(70000);
    ASSERT_EQ(channel->WriteScreenData(frames), 1);
    const auto reports = sent();
    // 70000 bytes are exactly 1250 pieces of 56; piece 1171 starts at 65576, the first offset past
    // 16 bits.
    ASSERT_EQ(reports.size(), 1250u);
    // 56 x 1171 = 65576 = 0x010028.
    EXPECT_EQ(reports[1171][5], 0x28);
    EXPECT_EQ(reports[1171][6], 0x00);
    EXPECT_EQ(reports[1171][7], 0x01);
    EXPECT_EQ(slice(firmware().area(FirmwareArea::Screen), 0, frames.size()), frames);
}

// With a data length of 378, page 1 is refused with -201 before anything is sent, page 0 goes in
// seven pieces, six of 56 and one of 42, and the reads fetch 378 key-map bytes and 126 LED-map
// bytes.
TEST_F(CommandChannelTest, KeyMapMovesTheDataLengthAndOnlyPageZero)
{
    attach("kb-b");
    ASSERT_TRUE(channel->SetDataLength(378));
    const auto keys = ramp(378);
    EXPECT_EQ(channel->WriteKeyMap(keys, 1), -201);
    EXPECT_TRUE(sent().empty());

    ASSERT_EQ(channel->WriteKeyMap(keys, 0), 1);
    EXPECT_EQ(sentPieces(), evenPieces(0x09, 378, 56));
    EXPECT_EQ(slice(firmware().area(FirmwareArea::KeyMap), 0, 378), keys);

    backend->clearReceived();
    std::vector<std::uint8_t> keyMap(512), ledMap(512);
    ASSERT_EQ(channel->ReadKeyMap(keyMap), 1);
    ASSERT_EQ(channel->ReadKeyLedMap(ledMap), 1);
    auto expected = evenPieces(0x07, 378, 56);
    const auto ledPieces = evenPieces(0x1B, 126, 56);
    expected.insert(expected.end(), ledPieces.begin(), ledPieces.end());
    EXPECT_EQ(sentPieces(), expected);
    EXPECT_EQ(slice(keyMap, 0, 378), keys);
    EXPECT_EQ(slice(ledMap, 0, 126), slice(firmware().area(FirmwareArea::LedMap), 0, 126));
}

// By cable the link counts as up with no exchange; through the receiver one request with code 0xAA
// asks, and its answer decides.
TEST_F(CommandChannelTest, WirelessLinkIsAskedOnlyThroughTheReceiver)
{
    struct Case {
        std::string_view product;
        int select;
        bool linked;
        bool expected;
        std::size_t exchanges;
    };
    const Case cases[] = {
        {"kb-b", kSelectWired, true, true, 0},
        {"ms-rx", kSelectReceiver, true, true, 1},
        {"ms-rx", kSelectReceiver, false, false, 1},
    };
    for (const Case& c : cases) {
        attach(c.product, c.select);
        backend->setLinked(c.product, c.linked);
        EXPECT_EQ(channel->QueryWirelessLink(), c.expected) << c.product << " linked " << c.linked;
        EXPECT_EQ(sent().size(), c.exchanges) << c.product;
        if (c.exchanges > 0) {
            EXPECT_EQ(sent()[0][3], 0xAA);
        }
    }
}

// A stray reply before the real one is dropped and the call succeeds with the 0x01 reply; after
// two wrong replies the call returns 0 and the buffer holds the last of them, 0x81. Each case
// sends one request.
TEST_F(CommandChannelTest, AReplyToAnotherCommandIsDiscardedOnce)
{
    struct Case {
        SimFault fault;
        int result;
        std::uint8_t replyCode; // what the caller's buffer holds afterwards
    };
    const Case cases[] = {
        {SimFault::StrayReplyFirst, 1, 0x01},
        // Two replies that answer something else: this request got no answer.
        {SimFault::WrongCommandCode, 0, 0x81},
    };
    for (const Case& c : cases) {
        attach("kb-b");
        backend->injectFault("kb-b", {.kind = c.fault});
        CommandReport request{4, 0x01, 0x00, 0x01};
        CommandReport reply{};
        std::size_t bytes = 0;
        EXPECT_EQ(channel->Transact(request, reply, bytes), c.result);
        EXPECT_EQ(reply[3], c.replyCode);
        EXPECT_EQ(sent().size(), 1u);
    }
}

// Without a link the first read ends in -101 before one receiver read time has passed, and no
// second piece is sent.
TEST_F(CommandChannelTest, AnUnreachableWirelessDeviceEndsTheCommandAtOnce)
{
    attach("ms-rx", kSelectReceiver);
    backend->setLinked("ms-rx", false);
    std::vector<std::uint8_t> settings(71);
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(channel->ReadSettings(settings, 0), -101);
    EXPECT_LT(std::chrono::steady_clock::now() - start, fastTimings().receiverRead) << "no second read";
    EXPECT_EQ(sent().size(), 1u);
}

// Once detached, each command returns 0 without sending, QueryWirelessLink gives false, and
// Transact also sets its byte count to 0.
TEST_F(CommandChannelTest, AClosedChannelTouchesNothing)
{
    attach("ms-rx", kSelectReceiver);
    channel->Detach();
    std::array<std::uint8_t, kDeviceInfoLength> info{};
    std::vector<std::uint8_t> buffer(512);
    const std::vector<std::function<int(CommandChannel&)>> commands{
        [](CommandChannel& c) { return c.BeginConfig(); },
        [](CommandChannel& c) { return c.EndConfig(1); },
        [&](CommandChannel& c) { return c.ReadDeviceInfo(info); },
        [&](CommandChannel& c) { return c.ReadDeviceInfoLegacy(info); },
        [&](CommandChannel& c) { return c.ReadSettings(std::span(buffer).first(48), 0); },
        [&](CommandChannel& c) { return c.ReadSettingsLegacy(std::span(buffer).first(48), 0); },
        [&](CommandChannel& c) { return c.WriteSettings(std::span(buffer).first(48), 0); },
        [&](CommandChannel& c) { return c.ReadKeyMap(buffer); },
        [&](CommandChannel& c) { return c.WriteKeyMap(buffer, 0); },
        [&](CommandChannel& c) { return c.WriteKeyColours(std::span(buffer).first(100), 0, 512); },
        [&](CommandChannel& c) { return c.StreamLighting(std::span(buffer).first(45)); },
        [&](CommandChannel& c) { return c.WriteMacros(std::span(buffer).first(100)); },
        [&](CommandChannel& c) { return c.WriteRecoil(std::span(buffer).first(100)); },
        [&](CommandChannel& c) { return c.ReadStatus(std::span(buffer).first(6), 0); },
        [&](CommandChannel& c) { return c.ReadKeyLedMap(buffer); },
        [](CommandChannel& c) { return c.EnterSoftwareLighting(); },
        [&](CommandChannel& c) { return c.WriteScreenData(std::span(buffer).first(100)); },
        [](CommandChannel& c) { return c.PrepareScreenUpload(); },
        [](CommandChannel& c) { return c.QueryWirelessLink() ? 1 : 0; },
    };
    for (std::size_t i = 0; i < commands.size(); ++i)
        EXPECT_EQ(commands[i](*channel), 0) << "command " << i;
    CommandReport reply{};
    std::size_t bytes = 7;
    EXPECT_EQ(channel->Transact(CommandReport{4, 1, 0, 1}, reply, bytes), 0);
    EXPECT_EQ(bytes, 0u);
    EXPECT_TRUE(backend->received().empty());
}

TEST_F(CommandChannelTest, AnErrorStatusStopsTheTransferAndKeepsWhatWasCopied)
{
    struct Case {
        SimFault fault;
        int result;
    };
    for (const Case& c : {Case{SimFault::StatusFailed, -102}, Case{SimFault::StatusRejected, -103}}) {
        attach("kb-b");
        backend->injectFault("kb-b", {.kind = c.fault, .skip = 1, .count = 1});
        std::vector<std::uint8_t> settings(150, 0xEE);
        // -102 for a failed status, -103 for a rejected one; the first piece's 56 bytes were
        // already copied and stay, and the rest of the buffer keeps its fill.
        EXPECT_EQ(channel->ReadSettings(settings, 0), c.result);
        EXPECT_EQ(sent().size(), 2u);
        EXPECT_EQ(slice(settings, 0, 56), slice(firmware().area(FirmwareArea::Settings), 0, 56));
        EXPECT_TRUE(std::all_of(settings.begin() + 56, settings.end(), [](std::uint8_t b) { return b == 0xEE; }));

        backend->clearReceived();
        backend->injectFault("kb-b", {.kind = c.fault, .skip = 1});
        EXPECT_EQ(channel->WriteMacros(ramp(200)), c.result);
        // The 200-byte macro write would take four pieces; it stops at the second, the one the
        // fault hit.
        EXPECT_EQ(sentPieces(), (std::vector<Piece>{{0x15, 56, 0}, {0x15, 56, 56}}));
    }
}

// The rejected EndConfig returns -103 and does not apply; the next returns 1, so the firmware
// counts a single apply.
TEST_F(CommandChannelTest, SimpleCommandsReportTheStatusToo)
{
    attach("pad");
    backend->injectFault("pad", {.kind = SimFault::StatusRejected, .command = CommandCode::EndConfig});
    EXPECT_EQ(channel->BeginConfig(), 1);
    EXPECT_EQ(channel->EndConfig(1), -103);
    EXPECT_EQ(channel->EndConfig(1), 1);
    EXPECT_EQ(firmware().counters().applies, 1);
}

// The pause comes before EndConfig is sent: its report reaches the device at least 40 ms after the
// call began.
TEST_F(CommandChannelTest, EndConfigWaitsBeforeTheDeviceApplies)
{
    CommandTimings timings = fastTimings();
    timings.endConfigPause = 40ms;
    attach("pad", kSelectWired, timings);
    const auto start = std::chrono::steady_clock::now();
    ASSERT_EQ(channel->EndConfig(1), 1);
    EXPECT_GE(backend->received("pad").at(0).at - start, 40ms);
    EXPECT_EQ(firmware().counters().applies, 1);
}

// The 45-byte frame is one piece of command 0x12 and writes no debug lines; with the receiver
// selected nothing is sent, yet the call still returns 1.
TEST_F(CommandChannelTest, StreamLightingSendsQuietlyByCableOnly)
{
    attach("ms");
    const auto frame = ramp(45);
    DebugCapture capture;
    ASSERT_EQ(channel->StreamLighting(frame), 1);
    EXPECT_EQ(sentPieces(), evenPieces(0x12, 45, 56));
    EXPECT_EQ(slice(firmware().area(FirmwareArea::LiveFrame), 0, 45), frame);
    EXPECT_TRUE(capture.lines().empty());

    backend->clearReceived();
    channel->SelectInterface(kSelectReceiver);
    EXPECT_EQ(channel->StreamLighting(frame), 1);
    EXPECT_TRUE(sent().empty());
}

TEST_F(CommandChannelTest, StreamLightingDropsPiecesWhileAnotherExchangeIsInFlight)
{
    CommandTimings timings = fastTimings();
    timings.wiredRead = 10s; // the command below waits until the interface is closed
    attach("kb-b", kSelectWired, timings);
    // BeginConfig gets no reply, so its thread stays in the read; the loop waits, at most 5 s,
    // until the backend shows a blocked reader.
    backend->injectFault("kb-b", {.kind = SimFault::NoReply, .command = CommandCode::BeginConfig});
    auto command = std::async(std::launch::async, [&] { return channel->BeginConfig(); });
    const auto deadline = std::chrono::steady_clock::now() + 5s;
    while (backend->blockedReaders("kb-b") == 0 && std::chrono::steady_clock::now() < deadline)
        std::this_thread::yield();
    ASSERT_TRUE(channel->isBusy());

    DebugCapture capture;
    EXPECT_EQ(channel->StreamLighting(ramp(100)), 1);
    // 100 bytes make two pieces, each dropped with one debug line, and the call still returns 1.
    EXPECT_EQ(capture.lines(), (std::vector<std::string>{"放弃灯光数据", "放弃灯光数据"}));
    EXPECT_EQ(sent().size(), 1u) << "only the waiting 0x01";

    // Detach ends the blocked read; the waiting BeginConfig then returns 0 and the channel is no
    // longer busy.
    channel->Detach();
    ASSERT_EQ(command.wait_for(5s), std::future_status::ready);
    EXPECT_EQ(command.get(), 0);
    EXPECT_FALSE(channel->isBusy());
}

// Each thread counts calls that did not return 1; with 1 ms of latency the two threads' requests
// interleave, and a reply handed to the wrong thread shows up as a failure.
TEST_F(CommandChannelTest, CommandsAndLightingOnTwoThreadsEachGetTheirOwnReplies)
{
    attach("kb-b");
    // With a real link's timing a waiting thread often writes its request
    // before the first thread has read its reply.
    backend->setLatency(1ms);
    constexpr int kRounds = 10;
    auto settings = std::async(std::launch::async, [&] {
        int failures = 0;
        std::vector<std::uint8_t> record(150);
        for (int i = 0; i < kRounds; ++i)
            failures += channel->ReadSettings(record, 0) != 1;
        return failures;
    });
    auto colours = std::async(std::launch::async, [&] {
        int failures = 0;
        const auto table = ramp(378);
        for (int i = 0; i < kRounds; ++i)
            failures += channel->WriteKeyColours(table, 1, 512) != 1;
        return failures;
    });
    EXPECT_EQ(settings.get(), 0);
    EXPECT_EQ(colours.get(), 0);
}

// Unlike the 24-byte settings pieces through the receiver, recoil goes in pieces of 56: 120 bytes
// make 56, 56 and 8.
TEST_F(CommandChannelTest, RecoilGoesInPiecesOf56EvenThroughTheReceiver)
{
    attach("ms-rx", kSelectReceiver);
    const auto pattern = ramp(120);
    ASSERT_EQ(channel->WriteRecoil(pattern), 1);
    EXPECT_EQ(sentPieces(), evenPieces(0x17, 120, 56));
    EXPECT_EQ(slice(firmware().area(FirmwareArea::Recoil), 0, 120), pattern);
}

// Page 2 at a page size of 512 puts the table at offset 1024.
TEST_F(CommandChannelTest, KeyColoursLandAtPageTimesPageSize)
{
    attach("kb-b");
    const auto table = ramp(100);
    ASSERT_EQ(channel->WriteKeyColours(table, 2, 512), 1);
    EXPECT_EQ(sentPieces(), evenPieces(0x0B, 100, 56, 1024));
    EXPECT_EQ(slice(firmware().area(FirmwareArea::KeyColours), 1024, 100), table);
}

// Page 200 × 512 = 102400 passes the 16-bit offset field, and 32 bytes from 0xFFF0 end past
// 0xFFFF; these and the 57-byte status read each return 0 and send nothing.
TEST_F(CommandChannelTest, OffsetsThatDoNotFitTheirFieldSendNothing)
{
    attach("kb-b");
    std::vector<std::uint8_t> bytes(100);
    EXPECT_EQ(channel->WriteKeyColours(bytes, 200, 512), 0);
    EXPECT_EQ(channel->ReadSettings(std::span(bytes).first(32), 0xFFF0), 0);
    EXPECT_EQ(channel->ReadStatus(std::span(bytes).first(57), 0), 0);
    EXPECT_TRUE(sent().empty());
}

// Battery 42 comes back in byte 0 and the charging state as 1 in byte 1 of the six-byte status,
// read in one piece of command 0x1A.
TEST_F(CommandChannelTest, StatusReadsBatteryAndLink)
{
    attach("ms-rx", kSelectReceiver);
    firmware().setBattery(42, sim::PowerState::Charging);
    std::array<std::uint8_t, 6> status{};
    ASSERT_EQ(channel->ReadStatus(status, 0), 1);
    EXPECT_EQ(sentPieces(), (std::vector<Piece>{{0x1A, 6, 0}}));
    EXPECT_EQ(status, (std::array<std::uint8_t, 6>{42, 1, 0, 1, 0, 0}));
}

TEST_F(CommandChannelTest, AGoneDeviceFailsTheWrite)
{
    attach("kb-b");
    backend->unplug("kb-b");
    // An unplugged device makes commands fail with -1, unlike the 0 of a closed channel.
    EXPECT_EQ(channel->BeginConfig(), -1);
    std::vector<std::uint8_t> settings(48);
    EXPECT_EQ(channel->ReadSettings(settings, 0), -1);
}

} // namespace
} // namespace vantorix
