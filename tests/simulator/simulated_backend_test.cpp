/*
 * Exercises SimulatedBackend through HidDevice, the same way real hardware is opened. Plugged
 * products must show one interface for each catalogue match row, with that row's usages, and every
 * command interface must move 64-byte reports and answer. The tests also cover unplugging and
 * plugging, pushed events, closing, receivers, injected faults, latency, frame timing and the
 * bounded report log. Requests come from command() and are exchanged by roundTrip(), one write
 * followed by one read on the same device. Several tests block a read on a std::async thread and
 * wake it from the test thread through the backend, bounding the wait with wait_for.
 */
#include "simulator/simulated_backend.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <future>
#include <thread>

#include "devicelink/device_catalogue.h"
#include "devicelink/device_info.h"
#include "devicelink/hid_device.h"
#include "devicelink/hid_path.h"
#include "simulator/simulated_product.h"

namespace vantorix::sim {
namespace {

namespace cr = command_report;
using namespace std::chrono_literals;

// Builds a sealed command report with no payload and a two-byte little-endian offset.
CommandReport command(CommandCode code, std::uint8_t length = 0, std::uint16_t offset = 0)
{
    CommandReport report{};
    report[cr::kReportIdAt] = cr::kReportId;
    report[cr::kCommandAt] = static_cast<std::uint8_t>(code);
    report[cr::kLengthAt] = length;
    report[cr::kOffsetLowAt] = static_cast<std::uint8_t>(offset & 0xFF);
    report[cr::kOffsetHighAt] = static_cast<std::uint8_t>(offset >> 8);
    SealCommandReport(report);
    return report;
}

// One request written and one reply read on an open interface.
std::optional<CommandReport> roundTrip(HidDevice& device, const CommandReport& request, int timeoutMs = 1000)
{
    // One count variable takes the bytes written, then the bytes read. The write always gets 1000
    // ms, and only the read uses timeoutMs, so a short timeoutMs limits only the wait for the
    // reply.
    std::size_t count = 0;
    if (!device.Write(request, count, 1000))
        return std::nullopt;
    CommandReport reply{};
    if (!device.Read(reply, count, timeoutMs))
        return std::nullopt;
    return reply;
}

TEST(SimulatedBackend, EveryMatchRowIsMetByExactlyOneInterface)
{
    const auto backend = SimulatedBackend::create("all");
    ASSERT_TRUE(backend);
    const auto paths = backend->enumerate();
    ASSERT_TRUE(paths);
    // With every product plugged, the number of paths equals the number of catalogue rows.
    EXPECT_EQ(paths->size(), DeviceCatalogue::kMatchRowCount);

    for (const InterfaceMatchRow& row : DeviceCatalogue::matchRows()) {
        int met = 0;
        for (const std::string& path : *paths) {
            // A path meets a row only when its vendor, product, interface and collection tags all
            // agree.
            if (VendorIdFromPath(path) != row.vendorId || ProductIdFromPath(path) != row.productId ||
                InterfaceFromPath(path) != row.interfaceNumber || CollectionFromPath(path) != row.collection)
                continue;
            HidDevice device(*backend);
            ASSERT_TRUE(device.Open(path, HidAccess::ReadWrite, HidSharing::ReadWrite)) << path;
            EXPECT_EQ(device.usagePage(), row.usagePage) << path;
            EXPECT_EQ(device.usage(), row.usage) << path;
            ++met;
        }
        // Zero means a row has no interface; two or more mean the tags cannot tell the interfaces
        // apart.
        EXPECT_EQ(met, 1) << "row for product " << std::hex << row.productId << " collection " << row.collection;
    }
}

TEST(SimulatedBackend, CommandCollectionsMoveSixtyFourByteReports)
{
    const auto backend = SimulatedBackend::create("all");
    for (const std::string_view product : {"kb-a", "kb-b", "kb-rx", "ms", "ms-rx", "pad", "hs"}) {
        HidDevice device(*backend);
        ASSERT_TRUE(device.Open(*backend->commandPath(product), HidAccess::ReadWrite, HidSharing::ReadWrite));
        EXPECT_EQ(device.caps().length(HidReportType::Input), 64) << product;
        EXPECT_EQ(device.caps().length(HidReportType::Output), 64) << product;
        // The reply echoes BeginConfig's command byte 0x01, which proves that a firmware stands
        // behind each command path.
        const auto reply = roundTrip(device, command(CommandCode::BeginConfig));
        ASSERT_TRUE(reply) << product;
        EXPECT_EQ((*reply)[3], 0x01) << product;
    }
}

TEST(SimulatedBackend, ProductListsNameWhatIsPlugged)
{
    struct Case {
        std::string_view list;
        std::size_t paths;
    };
    // The counts are paths, not products: one product can expose several interfaces, so "kb-b,ms"
    // gives 4, and "none" plugs nothing.
    for (const Case& c : {Case{"none", 0}, Case{"kb-b,ms", 4}, Case{"hs", 1}, Case{"all", 13}}) {
        const auto backend = SimulatedBackend::create(c.list);
        ASSERT_TRUE(backend) << c.list;
        EXPECT_EQ(backend->enumerate()->size(), c.paths) << c.list;
    }
    std::string error;
    EXPECT_FALSE(SimulatedBackend::create("kb-b,toaster", &error));
    EXPECT_NE(error.find("toaster"), std::string::npos);
}

TEST(SimulatedBackend, PathsCarryTheCatalogueTags)
{
    SimulatedBackend backend;
    // After the "#" come the vendor, product, interface and collection tags. kb-a's command path
    // has no collection tag, and the headset uses one path for both roles.
    EXPECT_EQ(backend.commandPath("kb-b"), "sim:kb-b#vid_320f&pid_5055&mi_01&col04");
    EXPECT_EQ(backend.eventPath("kb-b"), "sim:kb-b#vid_320f&pid_5055&mi_01&col03");
    EXPECT_EQ(backend.commandPath("kb-a"), "sim:kb-a#vid_320f&pid_5055&mi_03");
    EXPECT_EQ(backend.eventPath("hs"), backend.commandPath("hs"));
    // An unknown product gives an empty optional rather than a path.
    EXPECT_FALSE(backend.commandPath("toaster"));
}

TEST(SimulatedBackend, UnpluggingEndsOpenConnectionsForGood)
{
    const auto backend = SimulatedBackend::create("ms,pad");
    HidDevice device(*backend);
    const std::string path = *backend->commandPath("ms");
    ASSERT_TRUE(device.Open(path, HidAccess::ReadWrite, HidSharing::ReadWrite));

    // A reader blocked without a time-out wakes when the product goes.
    auto blocked = std::async(std::launch::async, [&] {
        std::array<std::uint8_t, 64> buffer{};
        std::size_t count = 0;
        device.Read(buffer, count, kInfiniteTimeout);
        return device.lastIoStatus();
    });
    // The unplug has to wake the reader with Gone; wait_for keeps the test from hanging if it does
    // not.
    ASSERT_TRUE(backend->unplug("ms"));
    ASSERT_EQ(blocked.wait_for(5s), std::future_status::ready);
    EXPECT_EQ(blocked.get(), HidIoStatus::Gone);

    std::size_t count = 0;
    EXPECT_FALSE(device.Write(command(CommandCode::BeginConfig), count, 100));
    EXPECT_EQ(device.lastIoStatus(), HidIoStatus::Gone);
    const auto paths = backend->enumerate();
    // The path leaves enumeration, and a new open fails with NotFound until the product is plugged
    // again.
    EXPECT_EQ(std::count(paths->begin(), paths->end(), path), 0);
    HidDevice again(*backend);
    EXPECT_FALSE(again.Open(path, HidAccess::ReadWrite, HidSharing::ReadWrite));
    EXPECT_EQ(again.lastOpenError(), HidOpenError::NotFound);

    ASSERT_TRUE(backend->plug("ms"));
    EXPECT_FALSE(device.Write(command(CommandCode::BeginConfig), count, 100)) << "an old connection stays gone";
    // After replugging, only a newly opened device on the same path works.
    ASSERT_TRUE(again.Open(path, HidAccess::ReadWrite, HidSharing::ReadWrite));
    EXPECT_TRUE(roundTrip(again, command(CommandCode::BeginConfig)));
}

TEST(SimulatedBackend, EventReportsCarryTheCodeAsFirstUsage)
{
    const auto backend = SimulatedBackend::create("kb-b,hs");
    for (const std::string_view product : {"kb-b", "hs"}) {
        HidDevice device(*backend);
        ASSERT_TRUE(device.Open(*backend->eventPath(product), HidAccess::Read, HidSharing::ReadWrite));
        auto reader = std::async(std::launch::async, [&] {
            std::size_t count = 0;
            // The read fills the device's own input buffer, which is then unpacked into
            // inputItems. The test thread reads those items only after get(), which orders it
            // after the reader thread.
            const bool read = device.Read(device.inputReport(), count, kInfiniteTimeout);
            return read && device.UnpackReport(std::span(device.inputReport()).first(count), HidReportType::Input,
                                               device.inputItems());
        });
        // The pushed code has to come back as the first usage of the first input item, and that
        // item must be a button.
        ASSERT_TRUE(backend->pushEvent(product, 0x0401));
        ASSERT_EQ(reader.wait_for(5s), std::future_status::ready);
        ASSERT_TRUE(reader.get()) << product;
        const HidData& first = device.inputItems().front();
        ASSERT_TRUE(first.isButton);
        ASSERT_FALSE(first.usages.empty());
        EXPECT_EQ(first.usages[0], 0x0401) << product;
    }
    EXPECT_FALSE(backend->pushEvent("ms", 0x0401)) << "not plugged";
}

TEST(SimulatedBackend, AbortWakesABlockedRead)
{
    const auto backend = SimulatedBackend::create("pad");
    HidDevice device(*backend);
    ASSERT_TRUE(device.Open(*backend->eventPath("pad"), HidAccess::Read, HidSharing::ReadWrite));
    auto reader = std::async(std::launch::async, [&] {
        std::array<std::uint8_t, 8> buffer{};
        std::size_t count = 0;
        return device.Read(buffer, count, kInfiniteTimeout);
    });
    const auto deadline = std::chrono::steady_clock::now() + 5s;
    // Spinning until the backend counts one blocked reader makes Close interrupt a read already
    // waiting, rather than one that has not started.
    while (backend->blockedReaders("pad") == 0 && std::chrono::steady_clock::now() < deadline)
        std::this_thread::yield();
    ASSERT_EQ(backend->blockedReaders("pad"), 1);
    // Closing from another thread aborts the read: Read returns false, and the product's
    // connection count drops to zero.
    device.Close();
    ASSERT_EQ(reader.wait_for(5s), std::future_status::ready);
    EXPECT_FALSE(reader.get());
    EXPECT_EQ(backend->openConnections("pad"), 0);
}

TEST(SimulatedBackend, DeviceAndReceiverReachOneFirmware)
{
    const auto backend = SimulatedBackend::create("ms,ms-rx");
    // Both names give the same firmware pointer, so commands sent through the receiver show on the
    // mouse's counters.
    EXPECT_EQ(backend->firmware("ms"), backend->firmware("ms-rx"));
    HidDevice receiver(*backend);
    ASSERT_TRUE(receiver.Open(*backend->commandPath("ms-rx"), HidAccess::ReadWrite, HidSharing::ReadWrite));

    const auto linked = roundTrip(receiver, command(CommandCode::QueryWirelessLink));
    EXPECT_EQ((*linked)[8], 0xFF);
    roundTrip(receiver, command(CommandCode::EndConfig));
    EXPECT_EQ(backend->firmware("ms")->counters().applies, 1);

    ASSERT_TRUE(backend->setLinked("ms-rx", false));
    // Unlinked, EndConfig gets the receiver's reply with 0xAA at byte 3, and applies stays at 1.
    const auto unreachable = roundTrip(receiver, command(CommandCode::EndConfig));
    EXPECT_EQ((*unreachable)[3], 0xAA);
    EXPECT_EQ(backend->firmware("ms")->counters().applies, 1);
    // setLinked refuses a product that is not a receiver.
    EXPECT_FALSE(backend->setLinked("ms", false)) << "not a receiver";
}

TEST(SimulatedBackend, RecordsEveryReportAndInjectsFaults)
{
    const auto backend = SimulatedBackend::create("kb-b,hs");
    HidDevice keyboard(*backend);
    HidDevice headset(*backend);
    ASSERT_TRUE(keyboard.Open(*backend->commandPath("kb-b"), HidAccess::ReadWrite, HidSharing::ReadWrite));
    ASSERT_TRUE(headset.Open(*backend->commandPath("hs"), HidAccess::ReadWrite, HidSharing::ReadWrite));

    // The headset takes its lighting report without answering.
    std::array<std::uint8_t, 17> lighting{0xFF, 0x22, 0xAA, 0, 1, 2, 3};
    std::size_t count = 0;
    // This report is not a command, so it is logged but gets no reply, and the 20 ms read times
    // out.
    ASSERT_TRUE(headset.Write(lighting, count, 100));
    std::array<std::uint8_t, 64> nothing{};
    EXPECT_FALSE(headset.Read(nothing, count, 20));
    EXPECT_EQ(headset.lastIoStatus(), HidIoStatus::TimedOut);
    ASSERT_EQ(backend->received("hs").size(), 1u);
    EXPECT_EQ(backend->received("hs")[0].bytes, std::vector<std::uint8_t>(lighting.begin(), lighting.end()));

    // The second 0x01 gets status 0xFF; other commands pass.
    backend->injectFault("kb-b", {.kind = SimFault::StatusFailed, .command = CommandCode::BeginConfig, .skip = 1});
    EXPECT_EQ((*roundTrip(keyboard, command(CommandCode::BeginConfig)))[7], 0x00);
    EXPECT_EQ((*roundTrip(keyboard, command(CommandCode::EndConfig)))[7], 0x00);
    EXPECT_EQ((*roundTrip(keyboard, command(CommandCode::BeginConfig)))[7], 0xFF);
    EXPECT_EQ((*roundTrip(keyboard, command(CommandCode::BeginConfig)))[7], 0x00);
    EXPECT_EQ(backend->firmware("kb-b")->counters().configsBegun, 2);

    // An extra reply is queued ahead of the real one, so roundTrip returns the stray, and a second
    // Read gets the ReadStatus reply with command byte 0x1A.
    backend->injectFault("kb-b", {.kind = SimFault::StrayReplyFirst});
    const auto stray = roundTrip(keyboard, command(CommandCode::ReadStatus, 6));
    EXPECT_NE((*stray)[3], 0x1A);
    CommandReport real{};
    ASSERT_TRUE(keyboard.Read(real, count, 100));
    EXPECT_EQ(real[3], 0x1A) << "the real reply follows";

    backend->injectFault("kb-b", {.kind = SimFault::NoReply});
    // With no reply sent, the 20 ms read fails.
    EXPECT_FALSE(roundTrip(keyboard, command(CommandCode::BeginConfig), 20));

    // The six are four BeginConfigs, one EndConfig and one ReadStatus; the faulted and unanswered
    // ones are logged too.
    EXPECT_EQ(backend->receivedCommands("kb-b").size(), 6u);
    // Clearing empties the log for every product.
    backend->clearReceived();
    EXPECT_TRUE(backend->received().empty());
}

TEST(SimulatedBackend, LatencyDelaysWriteAndReply)
{
    const auto backend = SimulatedBackend::create("kb-b");
    backend->setLatency(std::chrono::milliseconds(5));
    HidDevice device(*backend);
    ASSERT_TRUE(device.Open(*backend->commandPath("kb-b"), HidAccess::ReadWrite, HidSharing::ReadWrite));
    const auto start = std::chrono::steady_clock::now();
    ASSERT_TRUE(roundTrip(device, command(CommandCode::BeginConfig)));
    // The 5 ms applies to the write and again to the reply, so a round trip takes at least 10 ms.
    EXPECT_GE(std::chrono::steady_clock::now() - start, 10ms);
}

// On a frame link the request goes out at the next frame's start and its
// reply comes one frame later, however late the writer was in its frame.
TEST(SimulatedBackend, AFrameLinkSendsEachReportAtTheNextFrameStart)
{
    constexpr auto kFrame = 5ms;
    const auto backend = SimulatedBackend::create("kb-b");
    backend->setFrameLink(kFrame);
    HidDevice device(*backend);
    ASSERT_TRUE(device.Open(*backend->commandPath("kb-b"), HidAccess::ReadWrite, HidSharing::ReadWrite));
    // Integer division of the clock reading by the frame length numbers the frame an instant falls
    // in.
    const auto frameOf = [&](std::chrono::steady_clock::time_point at) { return at.time_since_epoch() / kFrame; };
    for (int exchange = 0; exchange < 3; ++exchange) {
        const auto written = std::chrono::steady_clock::now();
        ASSERT_TRUE(roundTrip(device, command(CommandCode::BeginConfig)));
        const auto answered = std::chrono::steady_clock::now();
        const auto received = backend->received("kb-b");
        ASSERT_FALSE(received.empty());
        // The request's log time must fall in a later frame than the write, and the reply must
        // arrive in a later frame than the request.
        EXPECT_GT(frameOf(received.back().at), frameOf(written)) << "the request waits for the next frame";
        EXPECT_GT(frameOf(answered), frameOf(received.back().at)) << "the reply comes in a later frame";
    }
}

// Writes `count` event-interface reports, which the firmware takes without
// answering.
void writeReports(SimulatedBackend& backend, std::size_t count)
{
    HidDevice device(backend);
    ASSERT_TRUE(device.Open(*backend.eventPath("kb-b"), HidAccess::ReadWrite, HidSharing::ReadWrite));
    // The index is spread little-endian over bytes 1 to 3, so each logged report shows which write
    // it was.
    std::array<std::uint8_t, 8> report{3};
    for (std::size_t i = 0; i < count; ++i) {
        report[1] = static_cast<std::uint8_t>(i);
        report[2] = static_cast<std::uint8_t>(i >> 8);
        report[3] = static_cast<std::uint8_t>(i >> 16);
        std::size_t written = 0;
        ASSERT_TRUE(device.Write(report, written, 100));
    }
}

TEST(SimulatedBackend, TheReportLogKeepsTheNewestUpToItsLimit)
{
    const auto backend = SimulatedBackend::create("kb-b");
    const std::size_t extra = 5;
    // Five reports beyond the limit push the five oldest out of the log.
    writeReports(*backend, SimulatedBackend::kReportLogLimit + extra);
    const auto log = backend->received("kb-b");
    ASSERT_EQ(log.size(), SimulatedBackend::kReportLogLimit);
    // The oldest kept is write number 5, so its low index byte equals extra.
    EXPECT_EQ(log.front().bytes[1], extra) << "the oldest ones went";
    const std::size_t last = SimulatedBackend::kReportLogLimit + extra - 1;
    // The newest is write limit + 4, rebuilt from its three index bytes.
    EXPECT_EQ(log.back().bytes[1] | (log.back().bytes[2] << 8) | (log.back().bytes[3] << 16), last);
}

TEST(SimulatedBackend, WithoutALogTheDevicesStillAnswer)
{
    // ReportLog::Off turns off recording only; the firmware behind the product still runs.
    const auto backend = SimulatedBackend::create("kb-b", nullptr, ReportLog::Off);
    writeReports(*backend, 10);
    HidDevice keyboard(*backend);
    ASSERT_TRUE(keyboard.Open(*backend->commandPath("kb-b"), HidAccess::ReadWrite, HidSharing::ReadWrite));
    ASSERT_TRUE(roundTrip(keyboard, command(CommandCode::BeginConfig)));
    EXPECT_EQ(backend->firmware("kb-b")->counters().configsBegun, 1);
    EXPECT_TRUE(backend->received().empty());
}

TEST(SimulatedBackend, AnUnknownProductNameListsTheKnownOnes)
{
    std::string error;
    EXPECT_FALSE(SimulatedBackend::create("kb-b,kb-z", &error));
    EXPECT_EQ(error, "unknown simulated product \"kb-z\"; the products are kb-a, kb-b, kb-rx, ms, ms-rx, pad, hs, "
                     "or all or none");
}

// The rule the devices and the command line use to pick the older reads
// must name exactly the firmware that answers only those.
TEST(SimulatedBackend, TheLegacyReadRuleMatchesTheFirmware)
{
    // A receiver product changes the firmware's Keyboard or Mouse kind into the matching receiver
    // kind. Interfaces without commands are skipped.
    for (const SimulatedProductRow& product : SimulatedProducts()) {
        const FirmwareTraits& traits = Traits(product.firmware);
        DeviceKind kind = traits.kind;
        if (product.receiver)
            kind = kind == DeviceKind::Keyboard ? DeviceKind::KeyboardReceiver : DeviceKind::MouseReceiver;
        for (const SimulatedInterfaceRow& row : product.interfaceRows()) {
            if (!row.commands)
                continue;
            // UsesLegacyReads has to agree with the firmware's legacyReads flag on every command
            // interface of every product.
            EXPECT_EQ(UsesLegacyReads(kind, row.interfaceNumber), traits.legacyReads) << product.name;
        }
    }
}

} // namespace
} // namespace vantorix::sim
