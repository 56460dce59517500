#pragma once

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <chrono>
#include <memory>
#include <string>
#include <thread>

#include <httplib.h>

#include "platform/unique_fd.h"

namespace vantorix::testing {

// A real HTTP server on 127.0.0.1 and a free port, for one test. Routes are
// added before start(); the socket listens as soon as start() returns, so
// requests made then are queued, not refused.
class LoopbackServer {
public:
    LoopbackServer() : m_server(std::make_unique<httplib::Server>()) {}
    // An HTTPS server with the given certificate and key files.
    LoopbackServer(const std::string& certificate, const std::string& key)
        : m_server(std::make_unique<httplib::SSLServer>(certificate.c_str(), key.c_str()))
    {
    }
    ~LoopbackServer()
    {
        m_server->stop();
        if (m_thread.joinable())
            m_thread.join();
    }

    httplib::Server& routes() { return *m_server; }
    bool valid() const { return m_server->is_valid(); }

    void start()
    {
        m_port = m_server->bind_to_any_port("127.0.0.1");
        m_thread = std::thread([this] { m_server->listen_after_bind(); });
        // stop() only ends a server that runs already; one stopped before its
        // loop began would never end.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (!m_server->is_running() && std::chrono::steady_clock::now() < deadline)
            std::this_thread::yield();
    }

    int port() const { return m_port; }
    std::string url(const std::string& scheme = "http") const
    {
        return scheme + "://127.0.0.1:" + std::to_string(m_port) + "/";
    }

private:
    std::unique_ptr<httplib::Server> m_server;
    std::thread m_thread;
    int m_port = 0;
};

// A socket bound to 127.0.0.1 and a free port; with listening, connections
// are taken by the kernel but never answered.
inline UniqueFd LoopbackSocket(bool listening, int* port)
{
    UniqueFd fd(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0));
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(fd.get(), reinterpret_cast<sockaddr*>(&address), sizeof address);
    socklen_t length = sizeof address;
    ::getsockname(fd.get(), reinterpret_cast<sockaddr*>(&address), &length);
    *port = ntohs(address.sin_port);
    if (listening)
        ::listen(fd.get(), 4);
    return fd;
}

} // namespace vantorix::testing
