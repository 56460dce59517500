#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "platform/worker.h"
#include "sdkserver/lighting_controllers.h"

namespace vantorix::sdk {

struct SdkServerOptions {
    static constexpr std::uint16_t kDefaultPort = 6742;

    static constexpr std::chrono::seconds kDefaultIdleTimeout{60};

    std::uint16_t port = kDefaultPort; // 0: any free port (tests)
    // Beyond this many, a newcomer takes the place of the client that has
    // been quiet longest and drives no device; with none such it is closed.
    int maxClients = 16;
    // A client that sends nothing for this long and drives no device is
    // closed, so that connections left open do not hold the places.
    std::chrono::milliseconds idleTimeout = kDefaultIdleTimeout;
    // Requests handled for one client before the others get their turn, so
    // that a client that floods the server does not keep the rest waiting.
    int requestsPerTurn = 32;
    // Replies waiting for a client beyond this: the client stopped reading
    // and is dropped.
    std::size_t sendLimit = 1u << 20;
};

// The lighting-client server: speaks the lighting-client network protocol on
// 127.0.0.1 only, so that lighting programs of the user can drive the
// attached devices. One thread blocks in poll() on the listening socket, the
// clients and a wake-up descriptor for stop. A client that sends a malformed
// packet (bad magic, a size above the bound, a body whose sizes disagree, a
// controller it was not told of, the wrong number of LEDs) is closed; the
// others go on.
class SdkServer {
public:
    SdkServer(LightingControllers& controllers, SdkServerOptions options = {});
    ~SdkServer();
    SdkServer(const SdkServer&) = delete;
    SdkServer& operator=(const SdkServer&) = delete;

    // Listens and starts the thread. False, with the reason in `error`, when
    // the port cannot be had.
    bool start(std::string* error = nullptr);
    // Closes every client (their controllers go back to the program) and
    // ends the thread within the worker's bound.
    void stop();

    // The port listened on (the one chosen when the options said 0).
    std::uint16_t port() const { return m_port; }

    struct Loop;

private:
    LightingControllers& m_controllers;
    SdkServerOptions m_options;
    std::uint16_t m_port = 0;
    std::shared_ptr<Loop> m_loop;
    Worker m_worker;
};

} // namespace vantorix::sdk
