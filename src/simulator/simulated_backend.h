#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "devicelink/command_report.h"
#include "devicelink/hid_backend.h"
#include "firmware_model.h"

namespace vantorix::sim {

// Faults a test can make a device show on its command interface.
enum class SimFault {
    NoReply,          // the request is lost: no reply, nothing done
    WrongCommandCode, // the request is done, but the reply names another command
    StrayReplyFirst,  // a reply to another command arrives before the right one
    StatusFailed,     // reply status 0xFF, nothing done
    StatusRejected,   // reply status 0xFE, nothing done
    ShortReply,       // the request is done, but only the reply's first 8 bytes arrive
    WrongReportId,    // the request is done, but the reply carries another report id
    ReceiverUnlinked, // a receiver loses its device as the request arrives: 0xAA from now on
    UnplugMidTransfer, // the product is pulled out as the request arrives: nothing answers
};

struct InjectedFault {
    SimFault kind = SimFault::NoReply;
    std::optional<CommandCode> command{}; // only requests with this code; any when empty
    int skip = 0;                       // matching requests let through first
    int count = 1;                      // matching requests it then affects
};

// One output report a device received.
struct ReceivedReport {
    std::string product;
    std::string path;
    std::vector<std::uint8_t> bytes;
    std::chrono::steady_clock::time_point at;
};

struct SimulatedBus;

// Whether a backend keeps the output reports its products receive. Tests
// read the log; the demo and the command line keep none, so a long session
// neither grows nor slows down.
enum class ReportLog { Keep, Off };

// The HID interfaces of simulated products, answering as their firmware does.
// Thread-safe: command threads and event threads may read and write at once.
// A read with nothing to read blocks until its time-out, a report, abort() or
// the product's unplugging (Gone).
class SimulatedBackend final : public HidBackend {
public:
    // Nothing plugged. With a memory folder each device's memory (settings,
    // key map, LED map, macros, recoil patterns, per-key colours) lives in a
    // file there, "<product>.mem", read now and written after each
    // end-of-config that changed it and when the backend goes, as a device
    // keeps its flash. Without one (tests) it lives as long as the backend.
    explicit SimulatedBackend(const std::optional<std::filesystem::path>& memoryFolder = std::nullopt);
    ~SimulatedBackend() override;
    SimulatedBackend(const SimulatedBackend&) = delete;
    SimulatedBackend& operator=(const SimulatedBackend&) = delete;

    // The newest reports a kept log holds; older ones are dropped.
    static constexpr std::size_t kReportLogLimit = 65536;

    // "all", "none", or product names separated by commas ("kb-b,ms");
    // nullptr, and the reason (with the valid names) in `error`, when a name
    // is unknown.
    static std::unique_ptr<SimulatedBackend> create(
        std::string_view products, std::string* error = nullptr, ReportLog log = ReportLog::Keep,
        const std::optional<std::filesystem::path>& memoryFolder = std::nullopt);

    std::optional<std::vector<std::string>> enumerate() override;
    std::unique_ptr<HidConnection> open(const std::string& path, HidAccess access, HidSharing sharing,
                                        HidOpenError* error) override;
    // Raised by plug() and unplug().
    std::unique_ptr<HidChangeMonitor> watchChanges(std::string* why) override;

    // Plugging and unplugging at run time. Unplugged, a product's paths leave
    // enumerate(), open() fails NotFound and open connections fail Gone for
    // good. False for an unknown name or no change.
    bool plug(std::string_view product);
    bool unplug(std::string_view product);
    bool isPlugged(std::string_view product) const;

    // The interface paths of a product (plugged or not).
    std::optional<std::string> commandPath(std::string_view product) const;
    std::optional<std::string> eventPath(std::string_view product) const;

    // The firmware a product reaches; a device and its receiver share one.
    FirmwareModel* firmware(std::string_view product);
    // The receiver's wireless link; false for a product that is no receiver.
    bool setLinked(std::string_view receiver, bool linked);

    // The output reports the product received (all products when empty),
    // oldest first: the last kReportLogLimit, none with ReportLog::Off.
    std::vector<ReceivedReport> received(std::string_view product = {}) const;
    // The command reports (report id 4) the product received, in order.
    std::vector<CommandReport> receivedCommands(std::string_view product) const;
    void clearReceived();

    bool injectFault(std::string_view product, const InjectedFault& fault);
    void clearFaults();

    // Sends an event report (report id 3, `code` as the first consumer usage)
    // on the product's event interface. False when it is not plugged.
    bool pushEvent(std::string_view product, std::uint16_t code);

    // Each report then takes this long on the wire: a write returns after
    // one period and its reply can be read one period later. 0: none.
    void setLatency(std::chrono::microseconds perReport);
    // Reports then travel on a fixed grid of frames, as on a full-speed
    // interrupt link: a report waits for the next frame's start and its reply
    // for the frame after. Time lost between frames is not added up, as it is
    // with setLatency. 0: off, setLatency applies again.
    void setFrameLink(std::chrono::microseconds frame);

    // Connections to the product's interfaces that are open and not aborted.
    int openConnections(std::string_view product) const;
    // Reads on the product's interfaces that are waiting for a report, so a
    // test can wait until a reader thread is in place.
    int blockedReaders(std::string_view product) const;

private:
    std::shared_ptr<SimulatedBus> m_bus;
};

} // namespace vantorix::sim
