#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>

#include "devicelink/hid_device.h"
#include "platform/worker.h"

namespace vantorix {

enum class Link { Cable, Receiver };

// The interfaces on which a device sends event reports (one by cable, one
// through the receiver), each read by its own thread. No command is ever
// sent through them.
class EventInterfaces {
public:
    // Called on the reading thread with the first usage of each report.
    using EventHandler = std::function<void(std::uint16_t code)>;

    // `exitLine` is the debug line a reading thread writes when it ends.
    EventInterfaces(HidBackend& backend, EventHandler handler, std::chrono::milliseconds stopBound,
                    std::string exitLine);
    ~EventInterfaces();

    // Opens the interface on `path` (reopening it when already open) and
    // (re)starts its thread. False when the open fails.
    bool attach(Link link, const std::string& path);
    // Stops the thread and closes the interface.
    void detach(Link link);
    bool isOpen(Link link) const;
    // Reading threads still running, including one that overran its stop
    // bound: while not 0 this object (and its handler) must stay alive.
    int liveThreadCount() const { return m_liveThreads.load(); }
    std::string path(Link link) const;

private:
    struct Side {
        explicit Side(HidBackend& backend) : device(backend) {}
        HidDevice device;
        Worker thread;
        mutable std::mutex lock; // around open and close
    };
    Side& side(Link link) { return link == Link::Cable ? m_cable : m_receiver; }
    const Side& side(Link link) const { return link == Link::Cable ? m_cable : m_receiver; }
    void stopThread(Side& side);
    void readLoop(HidDevice& device, const StopEvent& stop);

    std::atomic<int> m_liveThreads{0};
    EventHandler m_handler;
    std::chrono::milliseconds m_stopBound;
    std::string m_exitLine;
    Side m_cable;
    Side m_receiver;
};

} // namespace vantorix
