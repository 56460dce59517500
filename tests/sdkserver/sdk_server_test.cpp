#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <future>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "../devices/device_manager_fixture.h"
#include "../support/gate.h"
#include "devicelink/keyboard_settings_record.h"
#include "devices/quillon_keyboard_device.h"
#include "platform/unique_fd.h"
#include "sdkserver/device_controllers.h"
#include "sdkserver/sdk_server.h"
#include "simulator/firmware_model.h"
#include "test_locations.h"

extern char** environ;

namespace vantorix::testing {
namespace {

using namespace std::chrono_literals;
using sdk::PacketId;

// The four devices of the demo: a keyboard, the mouse, the pad and the headset.
struct DemoProduct {
    const char* product;
    int commandSlot;
};
constexpr DemoProduct kDemoProducts[] = {{"kb-b", kKbBSlot}, {"ms", kMsSlot}, {"pad", kPadSlot}, {"hs", kHeadsetSlot}};
// The protocol's device types.
constexpr std::int32_t kKeyboardType = 5;
constexpr std::int32_t kMouseType = 6;

// One connection to the server as a client without the library has it:
// the bytes it sends are the test's own.
class RawClient {
public:
    explicit RawClient(std::uint16_t port)
    {
        m_fd.reset(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0));
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(port);
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        m_connected = ::connect(m_fd.get(), reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
    }
    bool connected() const { return m_connected; }

    void send(std::span<const std::uint8_t> bytes)
    {
        ASSERT_EQ(::send(m_fd.get(), bytes.data(), bytes.size(), MSG_NOSIGNAL), static_cast<ssize_t>(bytes.size()));
    }
    void send(std::uint32_t device, PacketId id, std::span<const std::uint8_t> body = {})
    {
        send(sdk::encodePacket(device, id, body));
    }
    // Sends as much as the server takes; it may close the connection midway.
    void flood(std::span<const std::uint8_t> bytes)
    {
        for (std::size_t sent = 0; sent < bytes.size();) {
            const ssize_t now = ::send(m_fd.get(), bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
            if (now <= 0)
                return;
            sent += static_cast<std::size_t>(now);
        }
    }

    // Takes what has arrived; true once the server closed the connection.
    bool closedByServer()
    {
        drain();
        return m_closed;
    }
    // The body of the next whole reply, once it is there.
    std::optional<std::vector<std::uint8_t>> reply()
    {
        drain();
        if (m_in.size() < sdk::packet::kHeaderSize)
            return std::nullopt;
        const std::uint32_t size = m_in[12] | m_in[13] << 8 | m_in[14] << 16 | std::uint32_t{m_in[15]} << 24;
        if (m_in.size() < sdk::packet::kHeaderSize + size)
            return std::nullopt;
        std::vector<std::uint8_t> body(m_in.begin() + sdk::packet::kHeaderSize,
                                       m_in.begin() + sdk::packet::kHeaderSize + size);
        m_in.erase(m_in.begin(), m_in.begin() + sdk::packet::kHeaderSize + size);
        return body;
    }
    std::size_t received() const { return m_total; }
    void setReceiveBuffer(int bytes) { ::setsockopt(m_fd.get(), SOL_SOCKET, SO_RCVBUF, &bytes, sizeof bytes); }

private:
    void drain()
    {
        std::uint8_t chunk[65536];
        for (;;) {
            const ssize_t got = ::recv(m_fd.get(), chunk, sizeof chunk, MSG_DONTWAIT);
            if (got == 0 || (got < 0 && errno != EAGAIN && errno != EWOULDBLOCK)) {
                m_closed = true;
                return;
            }
            if (got < 0)
                return;
            m_total += static_cast<std::size_t>(got);
            m_in.insert(m_in.end(), chunk, chunk + got);
        }
    }

    UniqueFd m_fd;
    bool m_connected = false;
    bool m_closed = false;
    std::size_t m_total = 0;
    std::vector<std::uint8_t> m_in;
};

std::uint32_t u32At(std::span<const std::uint8_t> bytes, std::size_t at)
{
    return bytes[at] | bytes[at + 1] << 8 | bytes[at + 2] << 16 | std::uint32_t{bytes[at + 3]} << 24;
}

// An LED update body: its size, [the zone,] the colour count, the colours.
std::vector<std::uint8_t> ledBody(std::size_t colours, std::optional<std::uint32_t> zone = {})
{
    std::vector<std::uint8_t> body;
    auto u32 = [&](std::uint32_t v) {
        for (int s = 0; s < 32; s += 8)
            body.push_back(static_cast<std::uint8_t>(v >> s));
    };
    u32(0);
    if (zone)
        u32(*zone);
    body.push_back(static_cast<std::uint8_t>(colours));
    body.push_back(static_cast<std::uint8_t>(colours >> 8));
    for (std::size_t i = 0; i < colours; ++i)
        body.insert(body.end(), {0x10, 0x20, 0x30, 0});
    const auto size = static_cast<std::uint32_t>(body.size());
    for (int i = 0; i < 4; ++i)
        body[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(size >> (8 * i));
    return body;
}

class SdkServerTest : public DeviceManagerFixture {
protected:
    void SetUp() override
    {
        manager->Start();
        for (const DemoProduct& demo : kDemoProducts)
            plugAndWait(demo.product, demo.commandSlot);
        clock.advance(600ms); // ready: the frame timers run
        controllers = std::make_unique<sdk::DeviceControllers>(*manager, clock);
        server =
            std::make_unique<sdk::SdkServer>(*controllers, sdk::SdkServerOptions{.port = 0, .sendLimit = 64 * 1024});
        std::string error;
        ASSERT_TRUE(server->start(&error)) << error;
    }
    void TearDown() override
    {
        server.reset();
        controllers.reset();
    }

    CQuillonUSBDevice* attached(DeviceKind kind) const
    {
        for (CQuillonUSBDevice* device : manager->devices())
            if (device->objectKind() == kind && device->channel().isOpen())
                return device;
        return nullptr;
    }

    // The controller count as a fresh client is told it.
    std::optional<std::uint32_t> countFor(RawClient& client)
    {
        client.send(0, PacketId::RequestControllerCount);
        std::optional<std::vector<std::uint8_t>> body;
        waitFor([&] { return (body = client.reply()).has_value() || client.closedByServer(); });
        if (!body || body->size() != 4)
            return std::nullopt;
        return u32At(*body, 0);
    }

    // The id under which `client` was told of the controller of `type`
    // (asking for each controller's data in turn).
    std::optional<std::uint32_t> controllerOfType(RawClient& client, std::int32_t type)
    {
        std::optional<std::uint32_t> found;
        for (std::uint32_t id = 0; id < std::size(kDemoProducts); ++id) {
            client.send(id, PacketId::RequestControllerData, sdk::encodeU32(sdk::packet::kServerProtocolVersion));
            std::optional<std::vector<std::uint8_t>> data;
            if (!waitFor([&] { return (data = client.reply()).has_value(); }))
                return std::nullopt;
            if (data->size() >= 8 && static_cast<std::int32_t>(u32At(*data, 4)) == type)
                found = id;
        }
        return found;
    }

    // Moves time on in frame-timer steps until the condition holds, giving
    // the server's and the devices' threads a few real milliseconds after
    // each step (bounded in real time).
    bool advanceUntil(const std::function<bool()>& condition)
    {
        const auto deadline = std::chrono::steady_clock::now() + 10s;
        while (std::chrono::steady_clock::now() < deadline) {
            clock.advance(20ms);
            if (clock.runUntil(condition, 5ms))
                return true;
        }
        return false;
    }

    // Whether the device's own lighting thread runs, asked on the device's
    // queue, where that thread is started and stopped; false when the queue
    // does not answer in time.
    static bool lightingThreadRunning(CQuillonUSBDevice& device)
    {
        auto answer = std::make_shared<std::promise<bool>>();
        std::future<bool> running = answer->get_future();
        device.work().post([answer, &device] { answer->set_value(device.lightingThreadRunning()); });
        return running.wait_for(5s) == std::future_status::ready && running.get();
    }

    // Every keyboard LED shows `colour`, and the keyboard received the frame
    // of exactly those LEDs.
    bool keyboardShows(Rgb colour)
    {
        CQuillonUSBDevice* keyboard = attached(DeviceKind::Keyboard);
        std::size_t length = 0;
        const LedFrame frame = keyboard->BuildFrame(&length);
        const std::vector<std::uint8_t> live = sim->firmware("kb-b")->area(sim::FirmwareArea::LiveFrame);
        if (length == 0 || live.size() < length || !std::equal(frame.begin(), frame.begin() + length, live.begin()))
            return false;
        for (int led = 0; led < keyboard->ledCount(); ++led)
            if (keyboard->leds().led(led) != ledColour(colour, 255))
                return false;
        return true;
    }

    std::unique_ptr<sdk::DeviceControllers> controllers;
    std::unique_ptr<sdk::SdkServer> server;
};

// The published client library, run by node; skipped where either is missing.
class NodeClient {
public:
    static std::optional<std::string> missing()
    {
        if (std::system("node --version >/dev/null 2>&1") != 0)
            return "node is not installed";
        if (!std::filesystem::exists(std::filesystem::path(VANTORIX_SDK_TEST_DIR) / "node_modules/openrgb-sdk"))
            return "the openrgb-sdk package is missing (scripts/setup-deps.sh installs it)";
        return std::nullopt;
    }

    NodeClient(std::uint16_t port, Rgb colour)
    {
        int out[2];
        int in[2];
        if (::pipe2(out, O_CLOEXEC) != 0 || ::pipe2(in, O_CLOEXEC) != 0)
            return;
        m_stdout.reset(out[0]);
        UniqueFd childOut(out[1]);
        UniqueFd childIn(in[0]);
        m_stdin.reset(in[1]);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, childOut.get(), STDOUT_FILENO);
        posix_spawn_file_actions_adddup2(&actions, childIn.get(), STDIN_FILENO);
        const std::string script = std::string(VANTORIX_SDK_TEST_DIR) + "/lighting_client.js";
        std::vector<std::string> args{"node",
                                      script,
                                      std::to_string(port),
                                      std::to_string(colour.red),
                                      std::to_string(colour.green),
                                      std::to_string(colour.blue)};
        std::vector<char*> argv;
        for (std::string& arg : args)
            argv.push_back(arg.data());
        argv.push_back(nullptr);
        if (posix_spawnp(&m_pid, "node", &actions, nullptr, argv.data(), environ) != 0)
            m_pid = -1;
        posix_spawn_file_actions_destroy(&actions);
    }
    ~NodeClient()
    {
        m_stdin.reset();
        if (m_pid > 0) {
            ::kill(m_pid, SIGTERM);
            ::waitpid(m_pid, nullptr, 0);
        }
    }
    bool started() const { return m_pid > 0; }

    // The lines printed so far (waits at most a few milliseconds for more).
    const std::vector<std::string>& lines()
    {
        pollfd fd{m_stdout.get(), POLLIN, 0};
        if (::poll(&fd, 1, 5) > 0) {
            char chunk[4096];
            const ssize_t got = ::read(m_stdout.get(), chunk, sizeof chunk);
            if (got > 0)
                m_pending.append(chunk, static_cast<std::size_t>(got));
        }
        for (std::size_t end; (end = m_pending.find('\n')) != std::string::npos; m_pending.erase(0, end + 1))
            m_lines.push_back(m_pending.substr(0, end));
        return m_lines;
    }
    // Closes its input: the client disconnects and ends.
    void finish()
    {
        m_stdin.reset();
        if (m_pid > 0)
            ::waitpid(m_pid, nullptr, 0);
        m_pid = -1;
    }

private:
    pid_t m_pid = -1;
    UniqueFd m_stdout;
    UniqueFd m_stdin;
    std::string m_pending;
    std::vector<std::string> m_lines;
};

TEST_F(SdkServerTest, PublishedClientListsTheDemoDevicesAndColoursTheKeyboard)
{
    if (const std::optional<std::string> why = NodeClient::missing())
        GTEST_SKIP() << why->c_str();
    CQuillonUSBDevice* keyboard = attached(DeviceKind::Keyboard);
    ASSERT_NE(keyboard, nullptr);
    const std::uint8_t modeBefore = keyboard->lightSetting().selectItem;
    ASSERT_FALSE(keyboard->wantsLiveFrames()) << "the keyboard animates its own effect until a client drives it";

    const Rgb colour{0x40, 0x90, 0x20};
    NodeClient node(server->port(), colour);
    ASSERT_TRUE(node.started());
    ASSERT_TRUE(waitFor([&] {
        const auto& lines = node.lines();
        return std::find(lines.begin(), lines.end(), "set") != lines.end();
    })) << "the client did not get through its list";

    const std::vector<std::string> expected{
        "controller|5|Quillon Keyboard|170|Keyboard:170|Key: Esc",
        "controller|6|Quillon Mouse|15|Mouse:15|LED 1",
        "controller|7|Quillon Mouse pad|15|Mouse pad:15|LED 1",
        "controller|8|Quillon Headset|13|Headset:13|LED 1",
    };
    std::vector<std::string> listed(node.lines().begin(), node.lines().end() - 1);
    std::sort(listed.begin(), listed.end());
    EXPECT_EQ(listed, expected);

    EXPECT_TRUE(advanceUntil([&] { return keyboardShows(colour); }))
        << "the simulated keyboard did not receive the client's frame";
    EXPECT_TRUE(keyboard->wantsLiveFrames()) << "the keyboard runs its host-driven mode for the client";

    node.finish();
    EXPECT_TRUE(advanceUntil([&] { return keyboard->lightSetting().selectItem == modeBefore; }))
        << "the keyboard got its own mode back when the client left";
}

TEST_F(SdkServerTest, MalformedPacketClosesOnlyThatClient)
{
    struct Case {
        const char* what;
        std::function<std::vector<std::uint8_t>(std::uint32_t keyboardId)> packet;
    };
    const Case cases[] = {
        {"bad magic",
         [](std::uint32_t) {
             std::vector<std::uint8_t> bytes = sdk::encodePacket(0, PacketId::RequestControllerCount, {});
             bytes[0] = 'X';
             return bytes;
         }},
        {"size above the bound",
         [](std::uint32_t) {
             std::vector<std::uint8_t> bytes = sdk::encodePacket(0, PacketId::RequestControllerCount, {});
             bytes[15] = 0x40; // 1 GiB announced
             return bytes;
         }},
        {"LED update cut short",
         [](std::uint32_t id) {
             std::vector<std::uint8_t> body = ledBody(170);
             body.resize(body.size() - 5); // its own size field still says 170 colours
             return sdk::encodePacket(id, PacketId::UpdateLeds, body);
         }},
        {"unknown controller",
         [](std::uint32_t) { return sdk::encodePacket(42, PacketId::UpdateLeds, ledBody(170)); }},
        {"wrong LED count", [](std::uint32_t id) { return sdk::encodePacket(id, PacketId::UpdateLeds, ledBody(3)); }},
        {"zone that does not exist",
         [](std::uint32_t id) { return sdk::encodePacket(id, PacketId::UpdateZoneLeds, ledBody(170, 7)); }},
    };
    RawClient good(server->port());
    ASSERT_TRUE(good.connected());
    ASSERT_EQ(countFor(good), 4u);

    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        RawClient bad(server->port());
        ASSERT_TRUE(bad.connected());
        ASSERT_EQ(countFor(bad), 4u);
        const std::optional<std::uint32_t> keyboardId = controllerOfType(bad, kKeyboardType);
        ASSERT_TRUE(keyboardId);
        bad.send(c.packet(*keyboardId));
        EXPECT_TRUE(waitFor([&] { return bad.closedByServer(); }));
        EXPECT_EQ(countFor(good), 4u) << "the other client is still served";
    }
}

TEST_F(SdkServerTest, ClientThatStopsReadingIsDropped)
{
    RawClient idle(server->port());
    ASSERT_TRUE(idle.connected());
    idle.setReceiveBuffer(4096);
    ASSERT_EQ(countFor(idle), 4u);
    const std::optional<std::uint32_t> keyboardId = controllerOfType(idle, kKeyboardType);
    ASSERT_TRUE(keyboardId);
    // Each keyboard description is kilobytes long: far more than the send
    // limit and the socket buffers together hold is asked for, and nothing
    // is read.
    constexpr int kRequests = 20000;
    std::vector<std::uint8_t> requests;
    for (int i = 0; i < kRequests; ++i) {
        const std::vector<std::uint8_t> one =
            sdk::encodePacket(*keyboardId, PacketId::RequestControllerData, sdk::encodeU32(4));
        requests.insert(requests.end(), one.begin(), one.end());
    }
    idle.flood(requests);
    RawClient other(server->port());
    EXPECT_EQ(countFor(other), 4u) << "the server goes on while the idle client's replies pile up";
    EXPECT_TRUE(waitFor([&] { return idle.closedByServer(); }));
    EXPECT_LT(idle.received(), kRequests * std::size_t{1000}) << "it was cut off, not served to the end";
}

TEST_F(SdkServerTest, StoppingTheServerHandsTheKeyboardBackBeforeTheDevicesStop)
{
    CQuillonUSBDevice* keyboard = attached(DeviceKind::Keyboard);
    ASSERT_NE(keyboard, nullptr);
    const std::uint8_t modeBefore = keyboard->lightSetting().selectItem;
    RawClient client(server->port());
    ASSERT_EQ(countFor(client), 4u);
    const std::optional<std::uint32_t> keyboardId = controllerOfType(client, kKeyboardType);
    ASSERT_TRUE(keyboardId);
    // The mode byte of the record the keyboard keeps (slot 0).
    auto recordedMode = [&] {
        return sim->firmware("kb-b")->area(sim::FirmwareArea::Settings)[keyboard_record::kModeAt];
    };
    client.send(*keyboardId, PacketId::SetCustomMode);
    ASSERT_TRUE(advanceUntil([&] { return keyboard->wantsLiveFrames(); }));
    ASSERT_TRUE(advanceUntil([&] { return recordedMode() == keyboard_record::kHostDriven; }));

    // As the program ends: the client is still connected.
    server->stop();
    EXPECT_TRUE(controllers->waitUntilSettled(2s));
    EXPECT_EQ(keyboard->lightSetting().selectItem, modeBefore);
    EXPECT_NE(recordedMode(), keyboard_record::kHostDriven) << "the keyboard itself was told its own mode again";
    EXPECT_TRUE(client.closedByServer());
}

TEST_F(SdkServerTest, AKeyboardReadAgainWhileAClientDrivesItIsPutBackUnderTheClient)
{
    CQuillonUSBDevice* keyboard = attached(DeviceKind::Keyboard);
    ASSERT_NE(keyboard, nullptr);
    RawClient client(server->port());
    ASSERT_EQ(countFor(client), 4u);
    const std::optional<std::uint32_t> keyboardId = controllerOfType(client, kKeyboardType);
    ASSERT_TRUE(keyboardId);
    client.send(*keyboardId, PacketId::SetCustomMode);
    ASSERT_TRUE(advanceUntil([&] { return keyboard->wantsLiveFrames(); }));

    // A replug reads the keyboard again: its profile never held the client's mode.
    unplugAndWait("kb-b", kKbBSlot);
    plugAndWait("kb-b", kKbBSlot);
    ASSERT_TRUE(advanceUntil([&] { return !keyboard->wantsLiveFrames(); }));

    // The client's next update puts it back under the client.
    client.send(*keyboardId, PacketId::SetCustomMode);
    EXPECT_TRUE(advanceUntil([&] { return keyboard->wantsLiveFrames(); }));
}

TEST_F(SdkServerTest, ConnectionsBeyondTheLimitAreClosedAtOnce)
{
    sdk::SdkServer small(*controllers, {.port = 0, .maxClients = 1});
    ASSERT_TRUE(small.start());
    RawClient first(small.port());
    ASSERT_EQ(countFor(first), 4u);
    RawClient second(small.port());
    EXPECT_TRUE(waitFor([&] { return second.closedByServer(); }));
    EXPECT_EQ(countFor(first), 4u);
}

// Connections left open without a word do not hold the places: a newcomer
// at a full table takes the place of one of them.
TEST_F(SdkServerTest, IdleConnectionsDoNotLockOtherClientsOut)
{
    std::vector<std::unique_ptr<RawClient>> idle;
    for (int i = 0; i < sdk::SdkServerOptions{}.maxClients + 4; ++i) {
        idle.push_back(std::make_unique<RawClient>(server->port()));
        ASSERT_TRUE(idle.back()->connected());
    }
    RawClient late(server->port());
    ASSERT_TRUE(late.connected());
    EXPECT_EQ(countFor(late), 4u) << "the client after the idle ones is served";
    int closed = 0;
    for (const auto& client : idle)
        closed += client->closedByServer();
    EXPECT_GE(closed, 5) << "idle clients made room";
    EXPECT_EQ(countFor(late), 4u);
}

// With a short idle time-out, clients that went quiet are closed; one that
// drives a device is not, however quiet.
TEST_F(SdkServerTest, QuietClientsAreClosedAfterTheIdleTimeOut)
{
    sdk::SdkServer quick(*controllers, {.port = 0, .idleTimeout = 300ms});
    ASSERT_TRUE(quick.start());
    RawClient silent(quick.port());
    RawClient talked(quick.port());
    RawClient driving(quick.port());
    ASSERT_EQ(countFor(talked), 4u);
    ASSERT_EQ(countFor(driving), 4u);
    const std::optional<std::uint32_t> mouse = controllerOfType(driving, kMouseType);
    ASSERT_TRUE(mouse);
    driving.send(*mouse, PacketId::SetCustomMode);
    EXPECT_TRUE(waitFor([&] { return silent.closedByServer() && talked.closedByServer(); }));
    EXPECT_FALSE(driving.closedByServer());
    EXPECT_EQ(countFor(driving), 4u);
}

// A client that sends a flood of requests gets its share per turn; a second
// client's request is answered after a few of the flood's, not after all.
TEST_F(SdkServerTest, AFloodingClientDoesNotStarveAnother)
{
    RawClient flood(server->port()); // first in the server's turn
    RawClient other(server->port());
    ASSERT_EQ(countFor(flood), 4u);
    ASSERT_EQ(countFor(other), 4u);
    constexpr int kFlood = 2000; // zero-size requests, 32 KB: one read takes them all
    std::vector<std::uint8_t> requests;
    for (int i = 0; i < kFlood; ++i) {
        const std::vector<std::uint8_t> one = sdk::encodePacket(0, PacketId::RequestControllerCount, {});
        requests.insert(requests.end(), one.begin(), one.end());
    }
    flood.send(requests);
    other.send(0, PacketId::RequestControllerCount);
    // Each count is asked of the device list on this (the UI) thread, so
    // the server moves only while the test waits here.
    std::optional<std::vector<std::uint8_t>> answer;
    ASSERT_TRUE(waitFor([&] { return (answer = other.reply()).has_value(); }));
    int floodAnswered = 0;
    while (flood.reply())
        ++floodAnswered;
    EXPECT_LT(floodAnswered, 200) << "the other client waited for the flood";
    // The flood is served to its end all the same.
    EXPECT_TRUE(waitFor([&] {
        while (flood.reply())
            ++floodAnswered;
        return floodAnswered == kFlood;
    })) << floodAnswered;
}

// Controllers whose list the test holds back, so the server's thread is
// busy for as long as the test likes.
class HeldControllers final : public sdk::LightingControllers {
public:
    std::optional<std::vector<Entry>> list(const StopEvent&) override
    {
        entered.open();
        freed.pass();
        return std::vector<Entry>{};
    }
    void takeOver(int, sdk::ClientId) override {}
    void setLeds(int, std::size_t, std::span<const Rgb>, sdk::ClientId) override {}
    void release(sdk::ClientId) override {}

    Gate entered; // the server's thread is inside list()
    Gate freed;   // and may leave it
};

// While the server is busy, a storm of connections waits in the listen
// queue instead of being left hanging in the handshake.
TEST(SdkServerStormTest, ConnectionsAreQueuedWhileTheServerIsBusy)
{
    HeldControllers controllers;
    sdk::SdkServer server(controllers, {.port = 0});
    ASSERT_TRUE(server.start());
    const auto letGo = [&controllers] { controllers.freed.open(); };
    RawClient busy(server.port());
    ASSERT_TRUE(busy.connected());
    busy.send(0, PacketId::RequestControllerCount);
    controllers.entered.pass();

    constexpr int kStorm = 40;
    std::vector<UniqueFd> storm;
    for (int i = 0; i < kStorm; ++i) {
        UniqueFd fd(::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0));
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(server.port());
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::connect(fd.get(), reinterpret_cast<const sockaddr*>(&address), sizeof address);
        storm.push_back(std::move(fd));
    }
    // A connection the listen queue took is made at once; one it had no
    // room for waits a second for its handshake to be tried again.
    const auto deadline = std::chrono::steady_clock::now() + 500ms;
    int connected = 0;
    for (const UniqueFd& fd : storm) {
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        pollfd writable{fd.get(), POLLOUT, 0};
        int error = 0;
        socklen_t length = sizeof error;
        if (::poll(&writable, 1, static_cast<int>(std::max<long long>(left.count(), 0))) == 1
            && ::getsockopt(fd.get(), SOL_SOCKET, SO_ERROR, &error, &length) == 0 && error == 0)
            ++connected;
    }
    letGo();
    EXPECT_EQ(connected, kStorm) << "connections were left hanging in the handshake";
}

TEST_F(SdkServerTest, ZoneAndSingleLedUpdatesReachTheirLedsAndTheMouseGetsItsOwnLightingBack)
{
    CQuillonUSBDevice* mouse = attached(DeviceKind::Mouse);
    ASSERT_NE(mouse, nullptr);
    ASSERT_TRUE(lightingThreadRunning(*mouse));
    // The mouse follows synchronised lighting until a client takes it.
    mouse->channel().setSynchronisedLighting(true);
    manager->synchronisedLighting().wake();

    RawClient client(server->port());
    ASSERT_EQ(countFor(client), 4u);
    const std::optional<std::uint32_t> mouseId = controllerOfType(client, kMouseType);
    ASSERT_TRUE(mouseId);
    client.send(*mouseId, PacketId::UpdateZoneLeds, ledBody(15, 0));
    const std::vector<std::uint8_t> single{14, 0, 0, 0, 0xFF, 0x00, 0x80, 0};
    client.send(*mouseId, PacketId::UpdateSingleLed, single);
    const LedColour zoneColour{0x10, 0x20, 0x30, 255};
    EXPECT_TRUE(advanceUntil([&] {
        return mouse->leds().led(0) == zoneColour && mouse->leds().led(14) == LedColour{0xFF, 0x00, 0x80, 255};
    }));
    EXPECT_FALSE(lightingThreadRunning(*mouse)) << "its own effect rests while the client drives it";
    clock.advance(500ms);
    EXPECT_EQ(mouse->leds().led(0), zoneColour) << "synchronised lighting no longer paints over the client";

    client = RawClient(server->port()); // the first connection closes
    EXPECT_TRUE(advanceUntil(
        [&] { return lightingThreadRunning(*mouse) && mouse->channel().synchronisedLighting(); }))
        << "its effect and its follow came back when the client left";
}

} // namespace
} // namespace vantorix::testing
