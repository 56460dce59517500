/*
 * Simulates the bus that every simulated product shares. A written output report is logged and
 * handed to the product's firmware model, either directly or through its receiver model, and an
 * injected fault may change the result. The replies are then queued, with a wire arrival time, on
 * every reading endpoint of that interface. Endpoints and change signals are held by weak
 * reference, and expired ones are skipped. Unplugging raises a product's generation so older
 * endpoints read as gone, wakes their waiters and raises every change signal. Firmware images made
 * during an exchange are collected for the caller to write outside the mutex.
 */
#include "simulated_bus.h"

#include <algorithm>
#include <system_error>
#include <utility>

#include "platform/debug_line.h"
#include "report_descriptors.h"

namespace vantorix::sim {

namespace cr = command_report;

namespace {

// Input reports an endpoint keeps while nobody reads them, as hidraw does.
constexpr std::size_t kQueueLimit = 64;

// A reply code that answers no request the host sent.
constexpr std::uint8_t kOtherCommandBit = 0x80;

// A short reply stops after the header: the echo and the status arrive, the
// payload does not.
constexpr std::size_t kShortReplyLength = cr::kPayloadAt;

CommandReport statusReply(std::span<const std::uint8_t> request, std::uint8_t status)
{
    CommandReport reply{};
    reply[cr::kReportIdAt] = cr::kReportId;
    // The echo is clamped to the request's length, so a request shorter than the status offset
    // copies only what it has and the remaining echo bytes stay zero.
    const std::size_t echoEnd = std::min<std::size_t>(request.size(), cr::kStatusAt);
    for (std::size_t i = cr::kCommandAt; i < echoEnd; ++i)
        reply[i] = request[i];
    reply[cr::kStatusAt] = status;
    SealCommandReport(reply);
    return reply;
}

// A firmware's memory file is named after the product that carries it on its
// cable; its receiver reaches the same memory.
std::string memoryFileName(FirmwareId id)
{
    // Only cable rows (not receivers) name the file, so a product and its receiver share one
    // memory file. A firmware with no such row falls back to its numeric id, so id 2 gives
    // "firmware-2.mem".
    for (const SimulatedProductRow& row : SimulatedProducts()) {
        if (row.firmware == id && !row.receiver)
            return std::string(row.name) + ".mem";
    }
    return "firmware-" + std::to_string(static_cast<int>(id)) + ".mem";
}

CommandReport renamed(CommandReport reply)
{
    // Flipping the top bit changes the command code, so the report is sealed again afterwards.
    reply[cr::kCommandAt] ^= kOtherCommandBit;
    SealCommandReport(reply);
    return reply;
}

// The reply as a report of the event interface's id, which no command reply carries.
CommandReport foreignReport(CommandReport reply)
{
    reply[cr::kReportIdAt] = kEventReportId;
    return reply;
}

} // namespace

SimulatedBus::SimulatedBus(const std::optional<std::filesystem::path>& memoryFolder)
{
    for (std::size_t i = 0; i < kFirmwareCount; ++i)
        firmware[i] = std::make_unique<FirmwareModel>(Traits(static_cast<FirmwareId>(i)));
    std::error_code error;
    // create_directories returns false both when the folder already exists and when it fails; only
    // a set error code means failure, so an existing folder goes on to the else branch.
    if (memoryFolder && !std::filesystem::create_directories(*memoryFolder, error) && error) {
        debugLinef("simulator: cannot create %s; devices keep their memory only while running",
                   memoryFolder->c_str());
    } else if (memoryFolder) {
        for (std::size_t i = 0; i < kFirmwareCount; ++i) {
            const auto id = static_cast<FirmwareId>(i);
            stores[i] = std::make_unique<FirmwareStore>(*memoryFolder / memoryFileName(id), id);
            stores[i]->load(*firmware[i]);
            // Runs inside an exchange, under the bus's mutex.
            firmware[i]->setImageSink([this, store = stores[i].get()](const FirmwareImage& image) {
                // The raw store pointer cannot dangle: firmware is declared after stores, so the
                // models and their sinks are destroyed before the stores.
                pendingSaves.push_back({store, image});
            });
        }
    }
    const auto rows = SimulatedProducts();
    // Each product gets one path per listed interface; a product with interfaceCount 1, such as
    // the headset, leaves its second path empty.
    for (std::size_t p = 0; p < rows.size(); ++p) {
        const auto interfaces = rows[p].interfaceRows();
        for (std::size_t i = 0; i < interfaces.size(); ++i)
            paths[p][i] = SimulatedPath(rows[p], interfaces[i]);
    }
}

SimulatedBus::~SimulatedBus()
{
    // What changed without an end-of-config since is kept too, as the last
    // thing the process does with its devices.
    for (std::size_t i = 0; i < kFirmwareCount; ++i) {
        // Null when there is no memory folder, so nothing is written then.
        if (stores[i])
            stores[i]->saveIfChanged(*firmware[i]);
    }
}

std::vector<PendingSave> SimulatedBus::takePendingSaves()
{
    // std::exchange returns the whole list and leaves an empty one, so each image is handed out
    // once.
    return std::exchange(pendingSaves, {});
}

FirmwareModel& SimulatedBus::firmwareOf(std::size_t product)
{
    // The row's FirmwareId picks the model, so a product and its receiver (kb-a and kb-rx) share
    // one model.
    return *firmware[static_cast<std::size_t>(SimulatedProducts()[product].firmware)];
}

bool SimulatedBus::isGone(const SimEndpoint& endpoint) const
{
    const SimProductState& state = products[endpoint.product];
    // The generation check means a product that is unplugged and plugged back in does not revive
    // connections opened before the unplug.
    return !state.plugged || state.generation != endpoint.generation;
}

// Takes the first fault whose command matches, where a fault without a command matches any code. A
// positive skip is used up and lets this exchange through unfaulted, without looking at later
// faults; otherwise the count drops and the fault is removed at zero or below. For example, skip 1
// and count 2 give one clean exchange followed by two faulted ones.
std::optional<SimFault> SimulatedBus::takeFault(SimProductState& state, std::uint8_t code)
{
    for (auto it = state.faults.begin(); it != state.faults.end(); ++it) {
        if (it->command && static_cast<std::uint8_t>(*it->command) != code)
            continue;
        if (it->skip > 0) {
            --it->skip;
            return std::nullopt;
        }
        const SimFault kind = it->kind;
        // The kind is copied before erasing, and the function returns at once, so the erased
        // iterator is never touched again.
        if (--it->count <= 0)
            state.faults.erase(it);
        return kind;
    }
    return std::nullopt;
}

std::vector<SimulatedBus::Reply> SimulatedBus::answerCommand(std::size_t product, std::span<const std::uint8_t> report)
{
    const SimulatedProductRow& row = SimulatedProducts()[product];
    SimProductState& state = products[product];
    // A report too short to hold a command code is matched against faults as code 0.
    const std::uint8_t code = report.size() > cr::kCommandAt ? report[cr::kCommandAt] : 0;
    const std::optional<SimFault> fault = takeFault(state, code);
    // These faults end the exchange before the firmware sees the request: no reply, an unplug, or
    // a bare status reply.
    if (fault == SimFault::NoReply)
        return {};
    if (fault == SimFault::UnplugMidTransfer) {
        unplugProduct(product);
        return {};
    }
    if (fault == SimFault::StatusFailed)
        return {{statusReply(report, cr::kStatusFailed)}};
    if (fault == SimFault::StatusRejected)
        return {{statusReply(report, cr::kStatusRejected)}};
    // Unlinking does not end the exchange: the receiver then answers with its link down, and this
    // fault falls to the default case below.
    if (fault == SimFault::ReceiverUnlinked && row.receiver)
        state.receiver.setLinked(false);

    FirmwareModel& device = firmwareOf(product);
    const std::optional<CommandReport> reply =
        row.receiver ? state.receiver.answer(report, device) : device.answer(report, Route::Wired);
    // If the firmware gives no answer, nothing is delivered, whatever the fault.
    if (!reply)
        return {};
    // NoReply has already returned above, so mapping "no fault" to it sends the reply unchanged
    // through default.
    switch (fault.value_or(SimFault::NoReply)) {
    case SimFault::WrongCommandCode:
        return {{renamed(*reply)}};
    case SimFault::StrayReplyFirst:
        // The stray copy goes first, so the host must pass over a reply with the wrong code before
        // the real one arrives.
        return {{renamed(*reply)}, {*reply}};
    case SimFault::ShortReply:
        // deliver sends only this many bytes, so the payload is cut off.
        return {{*reply, kShortReplyLength}};
    case SimFault::WrongReportId:
        return {{foreignReport(*reply)}};
    default:
        return {{*reply}};
    }
}

// With logging on, the log keeps at most kReportLogLimit entries by dropping the oldest. Headset
// light reports go to the firmware and get no reply. Any other report is answered only on a
// command interface and only when it carries the command report id.
void SimulatedBus::handleWrite(const SimEndpoint& from, std::span<const std::uint8_t> report)
{
    const SimulatedProductRow& row = SimulatedProducts()[from.product];
    const SimClock::time_point now = SimClock::now();
    if (reportLog == ReportLog::Keep) {
        if (received.size() >= SimulatedBackend::kReportLogLimit)
            received.pop_front();
        received.push_back({std::string(row.name), paths[from.product][from.interface],
                            std::vector<std::uint8_t>(report.begin(), report.end()), now});
    }

    // This check comes before the interface test, so a light report is taken on any interface.
    if (!report.empty() && report[0] == kHeadsetLightReportId) {
        firmwareOf(from.product).takeLightReport(report);
        return;
    }
    if (!row.interfaces[from.interface].commands || report.empty() || report[0] != kCommandReportId)
        return;
    // Every reply gets the same arrival time, computed from the write time, and each is trimmed to
    // its own length.
    for (const Reply& reply : answerCommand(from.product, report))
        deliver(from.product, from.interface, std::span(reply.bytes).first(reply.length), wireTime(now));
}

// Without a frame, arrival is now plus the fixed latency. With a frame, arrival is the start of
// the next frame on a grid anchored at the clock's epoch. For example, with a 1000us frame and now
// 2500us after the epoch, framesSoFar is 2 and arrival is 3000us. A write exactly on a frame
// boundary waits a whole frame.
SimClock::time_point SimulatedBus::wireTime(SimClock::time_point now) const
{
    if (frame <= std::chrono::microseconds::zero())
        return now + latency;
    // The host polls once a frame, so a report waits for the next frame's start.
    const auto framesSoFar = now.time_since_epoch() / frame;
    return SimClock::time_point(std::chrono::duration_cast<SimClock::duration>((framesSoFar + 1) * frame));
}

void SimulatedBus::deliver(std::size_t product, std::size_t interface, std::span<const std::uint8_t> report,
                           SimClock::time_point readyAt)
{
    // Expired endpoints are pruned first, so closed connections do not pile up in the list.
    std::erase_if(endpoints, [](const std::weak_ptr<SimEndpoint>& weak) { return weak.expired(); });
    for (const auto& weak : endpoints) {
        const std::shared_ptr<SimEndpoint> endpoint = weak.lock();
        // Skips endpoints of another product or interface, aborted ones, ones left from an unplug
        // or an earlier generation, and ones opened without read access.
        if (!endpoint || endpoint->product != product || endpoint->interface != interface || endpoint->aborted ||
            isGone(*endpoint) || !hasAccess(endpoint->access, HidAccess::Read))
            continue;
        // A full queue drops its oldest report, so a reader that never reads keeps the latest 64.
        if (endpoint->queue.size() >= kQueueLimit)
            endpoint->queue.pop_front();
        endpoint->queue.push_back({std::vector<std::uint8_t>(report.begin(), report.end()), readyAt});
        endpoint->changed.notify_all();
    }
}

// Wakes every waiter on any interface of the product without queuing anything, so blocked reads
// look at their state again, for example after an unplug. Expired entries are skipped but not
// pruned here.
void SimulatedBus::wakeProduct(std::size_t product)
{
    for (const auto& weak : endpoints) {
        if (const std::shared_ptr<SimEndpoint> endpoint = weak.lock(); endpoint && endpoint->product == product)
            endpoint->changed.notify_all();
    }
}

// A second unplug returns false and changes nothing; the generation rises only when the product
// actually goes from plugged to unplugged.
bool SimulatedBus::unplugProduct(std::size_t product)
{
    SimProductState& state = products[product];
    if (!state.plugged)
        return false;
    state.plugged = false;
    ++state.generation;
    wakeProduct(product);
    raiseChange();
    return true;
}

// Expired signals are skipped, never removed.
void SimulatedBus::raiseChange()
{
    for (const auto& weak : changeSignals)
        if (const std::shared_ptr<SimulatedChangeSignal> signal = weak.lock())
            signal->raise();
}

} // namespace vantorix::sim
