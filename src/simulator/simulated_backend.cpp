/*
 * Serves simulated HID interfaces from one shared SimulatedBus. Each open() makes a SimEndpoint,
 * registers it with the bus and wraps it in a SimulatedConnection. Plug flags, endpoint queues,
 * the received log, faults and wire timing are all read and changed under the bus mutex. Writes
 * wait for their wire time, hand the report to the bus, then run the store saves the bus collected
 * once the lock is released. Reads take queued reports whose readyAt has passed and sleep on the
 * endpoint's condition variable otherwise. Products are found by name through
 * FindSimulatedProduct, and their index in SimulatedProducts() also indexes the bus's per-product
 * arrays.
 */
#include "simulated_backend.h"

#include <algorithm>

#include "report_descriptors.h"
#include "simulated_bus.h"

namespace vantorix::sim {

namespace {

// One open interface of a simulated product.
class SimulatedConnection final : public HidConnection {
public:
    SimulatedConnection(std::shared_ptr<SimulatedBus> bus, std::shared_ptr<SimEndpoint> endpoint)
        : m_bus(std::move(bus)), m_endpoint(std::move(endpoint))
    {
    }
    // Marking the endpoint aborted wakes any waiter on it, and openConnections() stops counting
    // it.
    ~SimulatedConnection() override { abort(); }

    HidAttributes attributes() const override
    {
        const SimulatedProductRow& row = product();
        return {row.vendorId, row.productId, row.version};
    }

    std::vector<std::uint8_t> reportDescriptor() const override
    {
        // The layout's constant bytes are copied into a new vector on each call.
        const auto bytes = ReportDescriptor(interfaceRow().descriptor);
        return {bytes.begin(), bytes.end()};
    }

    int topLevelCollection() const override { return interfaceRow().topLevelCollection; }

    HidIoResult read(std::span<std::uint8_t> buffer, int timeoutMs) override
    {
        std::unique_lock lock(m_bus->mutex);
        // A connection opened without Read access fails at once, before any waiting.
        if (!hasAccess(m_endpoint->access, HidAccess::Read))
            return {HidIoStatus::Failed, 0};
        // kInfiniteTimeout becomes time_point::max, so the wait below has no limit. Any other
        // value gives now plus the timeout: 0 checks the queue once and then times out, and a
        // negative value times out at once unless a report is ready.
        const auto deadline = timeoutMs == kInfiniteTimeout ? SimClock::time_point::max()
                                                            : SimClock::now() + std::chrono::milliseconds(timeoutMs);
        for (;;) {
            // Abort and unplug are checked before the queue, so a report still queued is never
            // handed out after either.
            if (m_endpoint->aborted)
                return {HidIoStatus::Aborted, 0};
            if (m_bus->isGone(*m_endpoint))
                return {HidIoStatus::Gone, 0};
            const auto now = SimClock::now();
            auto& queue = m_endpoint->queue;
            // Only the front report is looked at: one whose readyAt is still ahead holds back
            // those behind it, so reports come out in queue order.
            if (!queue.empty() && queue.front().readyAt <= now) {
                const std::vector<std::uint8_t> report = std::move(queue.front().bytes);
                queue.pop_front();
                // A report longer than the buffer is cut to the buffer's size, and the result
                // counts only the bytes copied.
                const std::size_t count = std::min(report.size(), buffer.size());
                std::copy_n(report.begin(), count, buffer.begin());
                return {HidIoStatus::Ok, count};
            }
            if (now >= deadline)
                return {HidIoStatus::TimedOut, 0};
            // The wait ends at the deadline or when the front report becomes ready, whichever is
            // earlier. A notification on changed, such as abort(), ends it sooner.
            const auto wake = queue.empty() ? deadline : std::min(deadline, queue.front().readyAt);
            // Counted only while waiting, and under the mutex, so blockedReaders() tells when a
            // reader thread is parked here.
            ++m_endpoint->blockedReads;
            if (wake == SimClock::time_point::max())
                m_endpoint->changed.wait(lock);
            else
                m_endpoint->changed.wait_until(lock, wake);
            --m_endpoint->blockedReads;
        }
    }

    HidIoResult write(std::span<const std::uint8_t> report, int /*timeoutMs*/) override
    {
        std::unique_lock lock(m_bus->mutex);
        if (!hasAccess(m_endpoint->access, HidAccess::Write) || report.empty())
            return {HidIoStatus::Failed, 0};
        // The report waits for its frame on the wire.
        const auto sent = m_bus->wireTime(SimClock::now());
        for (;;) {
            if (m_endpoint->aborted)
                return {HidIoStatus::Aborted, 0};
            if (m_bus->isGone(*m_endpoint))
                return {HidIoStatus::Gone, 0};
            if (SimClock::now() >= sent)
                break;
            m_endpoint->changed.wait_until(lock, sent);
        }
        // The report is handled only once its wire time has passed, still under the bus mutex.
        m_bus->handleWrite(*m_endpoint, report);
        const std::vector<PendingSave> saves = m_bus->takePendingSaves();
        // The saves run after the lock is released, so file writes do not hold up reads and writes
        // on other connections.
        lock.unlock();
        for (const PendingSave& save : saves)
            save.store->save(save.image);
        return {HidIoStatus::Ok, report.size()};
    }

    void abort() override
    {
        // The flag is set under the mutex so a waiter that wakes sees it. Nothing clears it, so an
        // aborted connection stays aborted.
        std::lock_guard lock(m_bus->mutex);
        m_endpoint->aborted = true;
        m_endpoint->changed.notify_all();
    }

private:
    // The indexes stored in the endpoint by open() select the product and interface rows.
    const SimulatedProductRow& product() const { return SimulatedProducts()[m_endpoint->product]; }
    const SimulatedInterfaceRow& interfaceRow() const { return product().interfaces[m_endpoint->interface]; }

    std::shared_ptr<SimulatedBus> m_bus;
    std::shared_ptr<SimEndpoint> m_endpoint;
};

// The first interface of the named product that `wanted` accepts, in the row's interface order.
// Nullopt for an unknown name or when no interface matches. Plug state is not checked.
std::optional<std::string> pathWhere(std::string_view product, bool (*wanted)(const SimulatedInterfaceRow&))
{
    const auto index = FindSimulatedProduct(product);
    if (!index)
        return std::nullopt;
    const SimulatedProductRow& row = SimulatedProducts()[*index];
    for (const SimulatedInterfaceRow& interface : row.interfaceRows()) {
        if (wanted(interface))
            return SimulatedPath(row, interface);
    }
    return std::nullopt;
}

} // namespace

SimulatedBackend::SimulatedBackend(const std::optional<std::filesystem::path>& memoryFolder)
    : m_bus(std::make_shared<SimulatedBus>(memoryFolder))
{
}

SimulatedBackend::~SimulatedBackend() = default;

std::unique_ptr<SimulatedBackend> SimulatedBackend::create(std::string_view products, std::string* error,
                                                           ReportLog log,
                                                           const std::optional<std::filesystem::path>& memoryFolder)
{
    auto backend = std::make_unique<SimulatedBackend>(memoryFolder);
    // The log choice is set before anything is plugged.
    backend->m_bus->reportLog = log;
    // Both "none" and an empty list give a backend with nothing plugged.
    if (products == "none" || products.empty())
        return backend;
    if (products == "all") {
        for (const SimulatedProductRow& row : SimulatedProducts())
            backend->plug(row.name);
        return backend;
    }
    // Names are checked one by one as they are plugged. An unknown name returns nullptr, and the
    // backend with the names before it is destroyed. A trailing comma ("kb-b,") leaves an empty
    // rest and ends the loop. A repeated name's second plug() returns false, and that result is
    // ignored.
    while (!products.empty()) {
        const std::size_t comma = products.find(',');
        const std::string_view name = products.substr(0, comma);
        if (!FindSimulatedProduct(name)) {
            if (error)
                *error = "unknown simulated product \"" + std::string(name) + "\"; the products are "
                         + SimulatedProductNames() + ", or all or none";
            return nullptr;
        }
        backend->plug(name);
        products = comma == std::string_view::npos ? std::string_view{} : products.substr(comma + 1);
    }
    return backend;
}

std::optional<std::vector<std::string>> SimulatedBackend::enumerate()
{
    std::lock_guard lock(m_bus->mutex);
    std::vector<std::string> paths;
    // Paths of plugged products only, every interface, in table order. The result is never
    // nullopt.
    const auto rows = SimulatedProducts();
    for (std::size_t p = 0; p < rows.size(); ++p) {
        if (!m_bus->products[p].plugged)
            continue;
        for (std::size_t i = 0; i < rows[p].interfaceCount; ++i)
            paths.push_back(m_bus->paths[p][i]);
    }
    return paths;
}

// Sharing is ignored: any number of connections may open one path, and each gets its own endpoint
// and queue.
std::unique_ptr<HidConnection> SimulatedBackend::open(const std::string& path, HidAccess access,
                                                      HidSharing /*sharing*/, HidOpenError* error)
{
    std::lock_guard lock(m_bus->mutex);
    const auto rows = SimulatedProducts();
    for (std::size_t p = 0; p < rows.size(); ++p) {
        for (std::size_t i = 0; i < rows[p].interfaceCount; ++i) {
            if (m_bus->paths[p][i] != path)
                continue;
            // A matching path of an unplugged product leaves this row, and the search ends in
            // NotFound.
            if (!m_bus->products[p].plugged)
                break;
            auto endpoint = std::make_shared<SimEndpoint>();
            endpoint->product = p;
            endpoint->interface = i;
            endpoint->generation = m_bus->products[p].generation;
            endpoint->access = access;
            // The bus holds the endpoint only weakly, so the connection alone keeps it alive.
            m_bus->endpoints.push_back(endpoint);
            if (error)
                *error = HidOpenError::None;
            return std::make_unique<SimulatedConnection>(m_bus, std::move(endpoint));
        }
    }
    if (error)
        *error = HidOpenError::NotFound;
    return nullptr;
}

std::unique_ptr<HidChangeMonitor> SimulatedBackend::watchChanges(std::string*)
{
    auto signal = std::make_shared<SimulatedChangeSignal>();
    {
        std::lock_guard lock(m_bus->mutex);
        // Expired signals are dropped whenever a new monitor is added, so the list grows only with
        // live monitors.
        std::erase_if(m_bus->changeSignals, [](const auto& known) { return known.expired(); });
        m_bus->changeSignals.push_back(signal);
    }
    return std::make_unique<SimulatedChangeMonitor>(std::move(signal));
}

bool SimulatedBackend::plug(std::string_view product)
{
    const auto index = FindSimulatedProduct(product);
    if (!index)
        return false;
    std::lock_guard lock(m_bus->mutex);
    SimProductState& state = m_bus->products[*index];
    // Plugging a product that is already plugged returns false and raises no change.
    if (state.plugged)
        return false;
    state.plugged = true;
    m_bus->raiseChange();
    return true;
}

bool SimulatedBackend::unplug(std::string_view product)
{
    const auto index = FindSimulatedProduct(product);
    if (!index)
        return false;
    std::lock_guard lock(m_bus->mutex);
    return m_bus->unplugProduct(*index);
}

bool SimulatedBackend::isPlugged(std::string_view product) const
{
    const auto index = FindSimulatedProduct(product);
    if (!index)
        return false;
    std::lock_guard lock(m_bus->mutex);
    return m_bus->products[*index].plugged;
}

std::optional<std::string> SimulatedBackend::commandPath(std::string_view product) const
{
    return pathWhere(product, [](const SimulatedInterfaceRow& row) { return row.commands; });
}

std::optional<std::string> SimulatedBackend::eventPath(std::string_view product) const
{
    return pathWhere(product, [](const SimulatedInterfaceRow& row) { return row.events; });
}

FirmwareModel* SimulatedBackend::firmware(std::string_view product)
{
    const auto index = FindSimulatedProduct(product);
    // The model is returned whether or not the product is plugged. No bus lock is taken.
    return index ? &m_bus->firmwareOf(*index) : nullptr;
}

bool SimulatedBackend::setLinked(std::string_view receiver, bool linked)
{
    const auto index = FindSimulatedProduct(receiver);
    if (!index || !SimulatedProducts()[*index].receiver)
        return false;
    // The link flag is atomic and needs no bus lock. The change applies to the next request the
    // receiver answers.
    m_bus->products[*index].receiver.setLinked(linked);
    return true;
}

std::vector<ReceivedReport> SimulatedBackend::received(std::string_view product) const
{
    std::lock_guard lock(m_bus->mutex);
    std::vector<ReceivedReport> reports;
    for (const ReceivedReport& report : m_bus->received) {
        // An empty product name keeps reports from every product.
        if (product.empty() || report.product == product)
            reports.push_back(report);
    }
    return reports;
}

std::vector<CommandReport> SimulatedBackend::receivedCommands(std::string_view product) const
{
    std::vector<CommandReport> commands;
    for (const ReceivedReport& report : received(product)) {
        if (report.bytes.empty() || report.bytes[0] != kCommandReportId)
            continue;
        CommandReport command{};
        // A report shorter than a CommandReport is padded with zeros, and a longer one is cut to
        // size.
        std::copy_n(report.bytes.begin(), std::min(report.bytes.size(), command.size()), command.begin());
        commands.push_back(command);
    }
    return commands;
}

void SimulatedBackend::clearReceived()
{
    std::lock_guard lock(m_bus->mutex);
    m_bus->received.clear();
}

bool SimulatedBackend::injectFault(std::string_view product, const InjectedFault& fault)
{
    const auto index = FindSimulatedProduct(product);
    // A fault that would affect no request (count 0 or less) is refused. Faults are appended in
    // order, whether or not the product is plugged.
    if (!index || fault.count <= 0)
        return false;
    std::lock_guard lock(m_bus->mutex);
    m_bus->products[*index].faults.push_back(fault);
    return true;
}

void SimulatedBackend::clearFaults()
{
    std::lock_guard lock(m_bus->mutex);
    for (SimProductState& state : m_bus->products)
        state.faults.clear();
}

bool SimulatedBackend::pushEvent(std::string_view product, std::uint16_t code)
{
    const auto index = FindSimulatedProduct(product);
    if (!index)
        return false;
    const auto interfaces = SimulatedProducts()[*index].interfaceRows();
    const auto events = std::find_if(interfaces.begin(), interfaces.end(),
                                     [](const SimulatedInterfaceRow& row) { return row.events; });
    if (events == interfaces.end())
        return false;
    std::lock_guard lock(m_bus->mutex);
    if (!m_bus->products[*index].plugged)
        return false;
    // The code goes in little-endian after the report id and the second usage is zero: code 0x1102
    // gives 03 02 11 00 00.
    const std::array<std::uint8_t, kEventReportSize> report{
        kEventReportId, static_cast<std::uint8_t>(code & 0xFF), static_cast<std::uint8_t>(code >> 8), 0, 0};
    // The event arrives at the same wire time a written report would get.
    m_bus->deliver(*index, static_cast<std::size_t>(events - interfaces.begin()), report,
                   m_bus->wireTime(SimClock::now()));
    return true;
}

void SimulatedBackend::setLatency(std::chrono::microseconds perReport)
{
    std::lock_guard lock(m_bus->mutex);
    // A negative period counts as zero.
    m_bus->latency = perReport < std::chrono::microseconds::zero() ? std::chrono::microseconds::zero() : perReport;
}

void SimulatedBackend::setFrameLink(std::chrono::microseconds frame)
{
    std::lock_guard lock(m_bus->mutex);
    // A negative frame counts as zero, which turns the frame grid off.
    m_bus->frame = frame < std::chrono::microseconds::zero() ? std::chrono::microseconds::zero() : frame;
}

int SimulatedBackend::openConnections(std::string_view product) const
{
    const auto index = FindSimulatedProduct(product);
    if (!index)
        return 0;
    std::lock_guard lock(m_bus->mutex);
    int count = 0;
    for (const auto& weak : m_bus->endpoints) {
        const auto endpoint = weak.lock();
        // Endpoints whose connection was destroyed have expired, and aborted or gone ones are
        // skipped.
        if (endpoint && endpoint->product == *index && !endpoint->aborted && !m_bus->isGone(*endpoint))
            ++count;
    }
    return count;
}

int SimulatedBackend::blockedReaders(std::string_view product) const
{
    const auto index = FindSimulatedProduct(product);
    if (!index)
        return 0;
    std::lock_guard lock(m_bus->mutex);
    int count = 0;
    for (const auto& weak : m_bus->endpoints) {
        // The wait counts of every live endpoint of the product are summed, aborted ones included.
        if (const auto endpoint = weak.lock(); endpoint && endpoint->product == *index)
            count += endpoint->blockedReads;
    }
    return count;
}

} // namespace vantorix::sim
