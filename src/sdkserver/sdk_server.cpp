/*
 * Runs the lighting-client server on one worker thread, which polls a loopback listener, an
 * eventfd that wakes it and every client socket. It reads requests into each client's buffer,
 * handles whole ones through the LightingControllers it was given and queues replies in the
 * client's output buffer. start() builds a Loop shared by SdkServer and the worker; stop()
 * requests the stop, writes the eventfd and waits. Each turn closes idle clients, forgets closed
 * ones, polls, reads, serves and flushes each client, forgets closed ones again, then accepts.
 * drop() only marks a client, and releaseClosed() erases it and hands its devices back.
 */
#include "sdk_server.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>
#include <list>
#include <optional>

#include "platform/debug_line.h"
#include "platform/unique_fd.h"

namespace vantorix::sdk {
namespace {

// The most that one recv() takes in a turn; the buffer for it lives on read()'s stack.
constexpr std::size_t kReadChunk = 64 * 1024;

using Clock = std::chrono::steady_clock;

// One connection's state; it is kept in a std::list, so erasing one client leaves references to
// the others valid.
struct Client {
    ClientId id = 0;
    UniqueFd fd;
    std::string name;
    Clock::time_point heardFrom; // when it connected or last sent something
    // makeRoom evicts only clients for which this is still false.
    bool spoke = false;          // it has sent something since it connected
    // Once set, closeIdle no longer times the client out.
    bool drives = false;         // it set a device's LEDs or mode
    std::vector<std::uint8_t> in;
    // Handled requests stay in `in` until the next read() erases them or serve finds everything
    // handled and clears it.
    std::size_t inAt = 0; // where the requests not handled yet begin
    std::vector<std::uint8_t> out;
    // How much of `out` has gone; flush resets both once everything is sent.
    std::size_t outSent = 0;
    // Fetched on first need and fetched again by each controller-count request; header device ids
    // index this list, not the live devices.
    std::optional<std::vector<LightingControllers::Entry>> controllers; // as the client was told of them
    // Set by drop(); the client stays in the list until releaseClosed().
    bool closing = false;
};

std::string errnoText(int error)
{
    return std::strerror(error);
}

} // namespace

struct SdkServer::Loop {
    LightingControllers& controllers;
    SdkServerOptions options;
    UniqueFd listener;
    UniqueFd wake; // eventfd: written by stop()
    std::list<Client> clients;
    // Ids start at 1 and only grow, so no id is given twice while the loop runs.
    ClientId nextId = 1;

    void run(const StopEvent& stop);
    void accept();
    // Makes room for a newcomer at a full table: the longest-connected
    // client that has not said a word yet goes. False when all have spoken.
    bool makeRoom();
    // Closes the clients that were quiet too long; how long until the next
    // one would be, if any may be.
    std::optional<std::chrono::milliseconds> closeIdle();
    void read(Client& client);
    // Handles at most the turn's share of the client's whole requests.
    void serve(Client& client, const StopEvent& stop);
    bool hasWholeRequest(const Client& client) const;
    // Forgets the clients that were closed; their devices go back.
    void releaseClosed();
    void flush(Client& client);
    void drop(Client& client, const char* why);
    // False when the client must be closed.
    bool handle(Client& client, const PacketHeader& header, std::span<const std::uint8_t> body, const StopEvent& stop);
    bool reply(Client& client, std::uint32_t deviceId, PacketId id, std::span<const std::uint8_t> body);
    bool ensureListed(Client& client, const StopEvent& stop);
    bool setLeds(Client& client, const LightingControllers::Entry& entry, PacketId id,
                 std::span<const std::uint8_t> body);
};

// Only the first call logs and marks the client, and later reasons are ignored; the socket closes
// when releaseClosed erases the client.
void SdkServer::Loop::drop(Client& client, const char* why)
{
    if (client.closing)
        return;
    client.closing = true;
    if (client.name.empty())
        debugLinef("lighting-client server: client %d closed: %s", client.id, why);
    else
        debugLinef("lighting-client server: client %d (%s) closed: %s", client.id, client.name.c_str(), why);
}

void SdkServer::Loop::accept()
{
    for (;;) {
        // Accepts until the non-blocking call fails, which includes the moment the backlog is
        // empty; each new socket is non-blocking itself.
        UniqueFd fd(::accept4(listener.get(), nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC));
        if (!fd.valid())
            return;
        if (static_cast<int>(clients.size()) >= options.maxClients && !makeRoom()) {
            debugLinef("lighting-client server: %d clients already; a new one was closed", options.maxClients);
            // The new socket's UniqueFd goes out of scope here, which closes it.
            continue;
        }
        Client& client = clients.emplace_back();
        client.id = nextId++;
        client.fd = std::move(fd);
        client.heardFrom = Clock::now();
        debugLinef("lighting-client server: client %d connected", client.id);
    }
}

// Clients are appended as they connect, so the first silent one found is the one connected
// longest; releaseClosed runs at once so the count has dropped when accept goes on.
bool SdkServer::Loop::makeRoom()
{
    for (Client& client : clients) {
        if (client.spoke || client.closing)
            continue;
        drop(client, "it said nothing, and a new client wanted its place");
        releaseClosed();
        return true;
    }
    return false;
}

std::optional<std::chrono::milliseconds> SdkServer::Loop::closeIdle()
{
    const Clock::time_point now = Clock::now();
    std::optional<std::chrono::milliseconds> next;
    for (Client& client : clients) {
        // A client that drives a device is never timed out.
        if (client.drives || client.closing)
            continue;
        const auto quiet = std::chrono::duration_cast<std::chrono::milliseconds>(now - client.heardFrom);
        if (quiet >= options.idleTimeout) {
            drop(client, "it sent nothing for too long");
            continue;
        }
        // With idleTimeout 30000 ms and a client quiet for 12000 ms, 18000 ms are left; the
        // smallest remainder over all clients becomes the poll bound.
        const std::chrono::milliseconds left = options.idleTimeout - quiet;
        next = next ? std::min(*next, left) : left;
    }
    return next;
}

bool SdkServer::Loop::reply(Client& client, std::uint32_t deviceId, PacketId id, std::span<const std::uint8_t> body)
{
    const std::vector<std::uint8_t> bytes = encodePacket(deviceId, id, body);
    // The whole reply is refused when the unsent bytes plus the packet would pass sendLimit: with
    // a limit of 1000, 900 unsent and a 120-byte packet, the client is dropped rather than sent
    // part of it.
    if (client.out.size() - client.outSent + bytes.size() > options.sendLimit) {
        drop(client, "it does not read its replies");
        return false;
    }
    client.out.insert(client.out.end(), bytes.begin(), bytes.end());
    return true;
}

void SdkServer::Loop::flush(Client& client)
{
    // Sends until everything is gone or the socket would block; EINTR retries and other errors
    // drop the client, and MSG_NOSIGNAL keeps a closed peer from raising SIGPIPE.
    while (client.outSent < client.out.size()) {
        const ssize_t sent = ::send(client.fd.get(), client.out.data() + client.outSent,
                                    client.out.size() - client.outSent, MSG_NOSIGNAL | MSG_DONTWAIT);
        if (sent < 0) {
            if (errno == EINTR)
                continue;
            if (errno != EAGAIN && errno != EWOULDBLOCK)
                drop(client, "the connection failed");
            break;
        }
        client.outSent += static_cast<std::size_t>(sent);
    }
    // Only a fully sent buffer is reset; after a partial send outSent stays, so the next flush
    // resumes there.
    if (client.outSent == client.out.size()) {
        client.out.clear();
        client.outSent = 0;
    }
}

bool SdkServer::Loop::ensureListed(Client& client, const StopEvent& stop)
{
    // A nullopt from list() means the stop was set; the next call asks again.
    if (!client.controllers)
        client.controllers = controllers.list(stop);
    return client.controllers.has_value();
}

bool SdkServer::Loop::setLeds(Client& client, const LightingControllers::Entry& entry, PacketId id,
                              std::span<const std::uint8_t> body)
{
    const std::optional<LedUpdate> update = decodeLedUpdate(id, body);
    if (!update)
        return false;
    const ControllerDescription& controller = entry.description;
    // The whole controller for UpdateLeds, one LED for UpdateSingleLed, one zone otherwise; a zone
    // starts after the earlier zones' LEDs, so with zones of 10, 20 and 5 LEDs zone 2 starts at
    // LED 30 and needs exactly 5 colours.
    std::size_t first = update->first;
    std::size_t expected = controller.ledCount();
    if (id == PacketId::UpdateSingleLed) {
        if (first >= controller.ledCount())
            return false;
        expected = 1;
    } else if (update->zone) {
        if (*update->zone >= controller.zones.size())
            return false;
        first = 0;
        for (std::uint32_t zone = 0; zone < *update->zone; ++zone)
            first += controller.zones[zone].ledCount;
        expected = controller.zones[*update->zone].ledCount;
    }
    // Any other count, a shorter one included, is refused, and the caller drops the client.
    if (update->colours.size() != expected)
        return false;
    controllers.setLeds(entry.key, first, update->colours, client.id);
    return true;
}

bool SdkServer::Loop::handle(Client& client, const PacketHeader& header, std::span<const std::uint8_t> body,
                             const StopEvent& stop)
{
    const PacketRow* row = findPacketRow(header.packetId);
    if (!row)
        return true; // a request of a newer revision: skipped, as its size is known
    const LightingControllers::Entry* entry = nullptr;
    // The header's id indexes the list this client was given, and an index past its end closes the
    // client.
    if (row->addressesController) {
        if (!ensureListed(client, stop))
            return true; // stopping
        if (header.deviceId >= client.controllers->size()) {
            drop(client, "it named a controller that does not exist");
            return false;
        }
        entry = &(*client.controllers)[header.deviceId];
    }
    switch (row->id) {
    case PacketId::RequestControllerCount:
        // Each count request fetches a fresh list, so the controller ids that follow refer to what
        // this reply counted.
        client.controllers = controllers.list(stop);
        if (!client.controllers)
            return true;
        return reply(client, 0, row->id, encodeU32(static_cast<std::uint32_t>(client.controllers->size())));
    case PacketId::RequestControllerData: {
        const std::optional<std::uint32_t> version = decodeVersionBody(body);
        if (!version) {
            drop(client, "a controller request of the wrong size");
            return false;
        }
        return reply(client, header.deviceId, row->id, encodeControllerData(entry->description, *version));
    }
    case PacketId::RequestProtocolVersion:
        if (!decodeVersionBody(body)) {
            drop(client, "a version request of the wrong size");
            return false;
        }
        // The client's revision is only checked for size; the reply is always the server's newest,
        // and controller data is later cut to the revision the client names there.
        return reply(client, 0, row->id, encodeU32(packet::kServerProtocolVersion));
    case PacketId::SetClientName:
        client.name = decodeClientName(body);
        debugLinef("lighting-client server: client %d is \"%s\"", client.id, client.name.c_str());
        return true;
    case PacketId::RequestProfileList:
        return reply(client, 0, row->id, encodeEmptyProfileList());
    case PacketId::UpdateLeds:
    case PacketId::UpdateZoneLeds:
    case PacketId::UpdateSingleLed:
        if (!setLeds(client, *entry, row->id, body)) {
            drop(client, "an LED update of the wrong size or LED count");
            return false;
        }
        // From here on the client is exempt from the idle timeout for the rest of its connection.
        client.drives = true;
        return true;
    case PacketId::SetCustomMode:
    case PacketId::UpdateMode:
    case PacketId::SaveMode:
        // The only mode there is: every LED as the client sets it.
        controllers.takeOver(entry->key, client.id);
        client.drives = true;
        return true;
    default:
        // Profiles and zone sizes stay this program's own business.
        debugLinef("lighting-client server: client %d: %s request left alone", client.id, row->name);
        return true;
    }
}

void SdkServer::Loop::read(Client& client)
{
    std::array<std::uint8_t, kReadChunk> chunk;
    // One recv per call; 0 means the peer closed its side.
    const ssize_t got = ::recv(client.fd.get(), chunk.data(), chunk.size(), MSG_DONTWAIT);
    if (got == 0) {
        drop(client, "it left");
        return;
    }
    if (got < 0) {
        if (errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR)
            drop(client, "the connection failed");
        return;
    }
    client.heardFrom = Clock::now();
    client.spoke = true;
    // The handled bytes go before new ones are appended, so `in` keeps only unhandled data; no
    // body span from handle() is alive at this point.
    client.in.erase(client.in.begin(), client.in.begin() + static_cast<std::ptrdiff_t>(client.inAt));
    client.inAt = 0;
    client.in.insert(client.in.end(), chunk.begin(), chunk.begin() + got);
}

// True when a whole request, or a header that serve will refuse, is buffered; run uses it to stop
// reading from the client and to poll without waiting.
bool SdkServer::Loop::hasWholeRequest(const Client& client) const
{
    const std::size_t left = client.in.size() - client.inAt;
    if (client.closing || left < packet::kHeaderSize)
        return false;
    HeaderFault fault = HeaderFault::None;
    const PacketHeader header = decodeHeader(
        std::span<const std::uint8_t, packet::kHeaderSize>(client.in.data() + client.inAt, packet::kHeaderSize), fault);
    // A bad header is judged (and the client closed) by serve.
    return fault != HeaderFault::None || left - packet::kHeaderSize >= header.dataSize;
}

void SdkServer::Loop::serve(Client& client, const StopEvent& stop)
{
    // The header is judged as soon as it is whole, so an announced body
    // above the bound is refused before anything is kept for it.
    for (int handled = 0; handled < options.requestsPerTurn && !client.closing; ++handled) {
        // At most requestsPerTurn requests per call, so one busy client cannot hold up the others;
        // the rest wait for the next turn, which polls with a zero timeout.
        const std::size_t left = client.in.size() - client.inAt;
        if (left < packet::kHeaderSize)
            break;
        HeaderFault fault = HeaderFault::None;
        const PacketHeader header = decodeHeader(
            std::span<const std::uint8_t, packet::kHeaderSize>(client.in.data() + client.inAt, packet::kHeaderSize),
            fault);
        if (fault == HeaderFault::BadMagic) {
            drop(client, "a packet without the protocol's magic");
            break;
        }
        if (fault == HeaderFault::TooLarge) {
            drop(client, "a packet above the size bound");
            break;
        }
        if (left - packet::kHeaderSize < header.dataSize)
            break;
        const std::span<const std::uint8_t> body(client.in.data() + client.inAt + packet::kHeaderSize,
                                                 header.dataSize);
        // inAt moves past the request before handle runs, so a request that drops its client is
        // still consumed; the body span stays valid because nothing appends to `in` until the next
        // read.
        client.inAt += packet::kHeaderSize + header.dataSize;
        if (!handle(client, header, body, stop))
            break;
    }
    if (client.inAt == client.in.size()) {
        client.in.clear();
        client.inAt = 0;
    }
}

void SdkServer::Loop::releaseClosed()
{
    for (auto it = clients.begin(); it != clients.end();) {
        if (!it->closing) {
            ++it;
            continue;
        }
        // Each closing client hands its devices back before it is erased, and erasing it closes
        // its socket through UniqueFd.
        controllers.release(it->id);
        it = clients.erase(it);
    }
}

void SdkServer::Loop::run(const StopEvent& stop)
{
    std::vector<pollfd> fds;
    while (!stop.isSet()) {
        // Idle checks come first, so the clients they drop are erased in this turn and the time
        // left bounds the poll.
        const std::optional<std::chrono::milliseconds> idleIn = closeIdle();
        releaseClosed();
        // A client with requests still waiting is served again at once, in
        // its turn; until they are done nothing more is read from it.
        bool waiting = false;
        fds.clear();
        // Slot 0 is the wake eventfd and slot 1 the listener; client slots follow in list order,
        // and the loop below relies on that by walking clients and slots together.
        fds.push_back({wake.get(), POLLIN, 0});
        fds.push_back({listener.get(), POLLIN, 0});
        for (Client& client : clients) {
            const bool busy = hasWholeRequest(client);
            waiting = waiting || busy;
            // A client with a whole request buffered is not polled for input; poll still reports
            // its hang-ups and errors.
            const short events = static_cast<short>((busy ? 0 : POLLIN) | (client.out.empty() ? 0 : POLLOUT));
            fds.push_back({client.fd.get(), events, 0});
        }
        // Rounded up, so a client is never looked at just before its time.
        const int timeout = waiting ? 0 : idleIn ? static_cast<int>(idleIn->count()) + 1 : -1;
        // A zero timeout while requests wait, the nearest idle remainder plus one otherwise, and
        // -1, no bound, when no client can time out.
        if (::poll(fds.data(), fds.size(), timeout) < 0) {
            if (errno == EINTR)
                continue;
            debugLinef("lighting-client server: poll failed: %s", errnoText(errno).c_str());
            break;
        }
        // Any event on the wake eventfd ends the loop.
        if (fds[0].revents)
            break;
        auto polled = fds.begin() + 2;
        for (Client& client : clients) {
            // Hang-ups and errors lead to a read, where recv's 0 or error drops the client.
            const short revents = (polled++)->revents;
            // Its news waits while requests it sent earlier do.
            if ((revents & (POLLIN | POLLHUP | POLLERR)) && !hasWholeRequest(client))
                read(client);
            // Served even without new bytes, so the requests left over from the previous turn go
            // on.
            serve(client, stop);
            if (!client.closing && !client.out.empty())
                flush(client);
            if (revents & POLLNVAL)
                drop(client, "its descriptor went bad");
        }
        releaseClosed();
        // Last, so a client just accepted is polled before it is read.
        if (fds[1].revents & POLLIN)
            accept();
    }
    // On the way out, every client still listed hands its devices back before the list, and with
    // it each socket, is cleared.
    for (Client& client : clients)
        controllers.release(client.id);
    clients.clear();
}

SdkServer::SdkServer(LightingControllers& controllers, SdkServerOptions options)
    : m_controllers(controllers), m_options(options)
{
}

SdkServer::~SdkServer()
{
    stop();
}

bool SdkServer::start(std::string* error)
{
    // Any loop already running is stopped first, so start() also restarts.
    stop();
    auto fail = [&](const char* what) {
        const std::string text = std::string(what) + ": " + errnoText(errno);
        debugLinef("lighting-client server: not listening on 127.0.0.1:%u: %s", m_options.port, text.c_str());
        if (error)
            *error = text;
        return false;
    };
    // The worker's lambda shares this Loop, so it and its sockets live while either side holds it;
    // on a failure below they are freed when `loop` goes out of scope.
    auto loop = std::make_shared<Loop>(Loop{m_controllers, m_options, {}, {}, {}, 1});
    loop->listener.reset(::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0));
    if (!loop->listener.valid())
        return fail("socket");
    const int on = 1;
    ::setsockopt(loop->listener.get(), SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(m_options.port);
    // Clients on this machine only: the protocol has no authentication.
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::bind(loop->listener.get(), reinterpret_cast<const sockaddr*>(&address), sizeof address) < 0)
        return fail("bind");
    if (::listen(loop->listener.get(), SOMAXCONN) < 0)
        return fail("listen");
    socklen_t length = sizeof address;
    // The port is read back, so a configured port of 0 yields the one the system chose.
    if (::getsockname(loop->listener.get(), reinterpret_cast<sockaddr*>(&address), &length) < 0)
        return fail("getsockname");
    loop->wake.reset(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK));
    if (!loop->wake.valid())
        return fail("eventfd");
    m_port = ntohs(address.sin_port);
    m_loop = loop;
    // The body shares the loop and its sockets. It blocks only in poll() and
    // in the controller list, which gives up once the stop event is set, so
    // it ends within the bound and never outlives the controllers.
    m_worker.start([loop](const StopEvent& stop) { loop->run(stop); }, "sdk-server");
    debugLinef("lighting-client server: listening on 127.0.0.1:%u", m_port);
    return true;
}

void SdkServer::stop()
{
    if (!m_loop)
        return;
    // The stop request is set before the wake write, so a loop not waiting in poll also ends at
    // its next check of the stop event.
    m_worker.requestStop();
    const std::uint64_t one = 1;
    if (::write(m_loop->wake.get(), &one, sizeof one) < 0)
        debugLine("lighting-client server: could not wake its thread");
    if (m_worker.stop() == Worker::StopResult::TimedOut)
        debugLine("lighting-client server: its thread overran the stop bound");
    // Drops this object's share of the loop, so a later stop() returns at once.
    m_loop.reset();
    debugLine("lighting-client server: stopped");
}

} // namespace vantorix::sdk
