#pragma once

#include <array>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <filesystem>
#include <memory>
#include <mutex>
#include <span>
#include <string>
#include <vector>

#include "devicelink/hid_backend.h"
#include "firmware_model.h"
#include "firmware_store.h"
#include "receiver_model.h"
#include "simulated_backend.h"
#include "simulated_change_monitor.h"
#include "simulated_product.h"

namespace vantorix::sim {

using SimClock = std::chrono::steady_clock;

// One open connection's side of the bus: its queue of input reports.
struct SimEndpoint {
    std::size_t product = 0;
    std::size_t interface = 0;
    std::uint64_t generation = 0;
    HidAccess access = HidAccess::None;
    bool aborted = false;
    int blockedReads = 0; // reads waiting for a report

    struct Pending {
        std::vector<std::uint8_t> bytes;
        SimClock::time_point readyAt;
    };
    std::deque<Pending> queue;
    std::condition_variable changed;
};

struct SimProductState {
    bool plugged = false;
    std::uint64_t generation = 0; // grows at each unplugging
    ReceiverModel receiver;
    std::deque<InjectedFault> faults;
};

// A firmware image waiting to be written to its store.
struct PendingSave {
    FirmwareStore* store;
    FirmwareImage image;
};

// Everything the products share; one mutex guards it (the firmware models
// keep their own, taken after it).
struct SimulatedBus {
    // With a memory folder each firmware starts from its file there and keeps
    // it up to date; without, memory lives as long as the bus.
    explicit SimulatedBus(const std::optional<std::filesystem::path>& memoryFolder = std::nullopt);
    ~SimulatedBus();
    SimulatedBus(const SimulatedBus&) = delete;
    SimulatedBus& operator=(const SimulatedBus&) = delete;

    // The images the firmware produced since the last call; the caller
    // writes them after letting go of the bus's mutex, so a slow disk never
    // holds up the other devices.
    std::vector<PendingSave> takePendingSaves();

    bool isGone(const SimEndpoint& endpoint) const;
    // Records an output report and lets the firmware answer it.
    void handleWrite(const SimEndpoint& from, std::span<const std::uint8_t> report);
    // Queues an input report for every open reader of one interface.
    void deliver(std::size_t product, std::size_t interface, std::span<const std::uint8_t> report,
                 SimClock::time_point readyAt);
    void wakeProduct(std::size_t product);
    // Marks a plugged product gone: its connections fail Gone from now on.
    // False when it was not plugged.
    bool unplugProduct(std::size_t product);
    // Tells every change monitor that interfaces came or went.
    void raiseChange();
    FirmwareModel& firmwareOf(std::size_t product);

    mutable std::mutex mutex;
    std::array<SimProductState, kProductCount> products;
    std::array<std::unique_ptr<FirmwareStore>, kFirmwareCount> stores; // empty without a memory folder
    std::array<std::unique_ptr<FirmwareModel>, kFirmwareCount> firmware;
    std::vector<PendingSave> pendingSaves;
    std::array<std::array<std::string, 2>, kProductCount> paths;
    std::vector<std::weak_ptr<SimEndpoint>> endpoints;
    std::vector<std::weak_ptr<SimulatedChangeSignal>> changeSignals;
    ReportLog reportLog = ReportLog::Keep;
    std::deque<ReceivedReport> received; // at most SimulatedBackend::kReportLogLimit
    std::chrono::microseconds latency{0};
    std::chrono::microseconds frame{0}; // a fixed frame grid instead of `latency` when set

    // When a report handed to the wire at `now` arrives at the other end.
    SimClock::time_point wireTime(SimClock::time_point now) const;

private:
    // One reply as it goes on the wire: a fault may cut it short.
    struct Reply {
        CommandReport bytes{};
        std::size_t length = command_report::kSize;
    };
    std::optional<SimFault> takeFault(SimProductState& state, std::uint8_t code);
    std::vector<Reply> answerCommand(std::size_t product, std::span<const std::uint8_t> report);
};

} // namespace vantorix::sim
