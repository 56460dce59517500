/*
 * Keeps two event interfaces, cable and receiver, each opened for reading with its own reader
 * thread. Each thread passes the first button usage of every input report to the handler. attach
 * and detach take the side's lock and always stop the old thread first, and the destructor
 * detaches both sides. m_liveThreads counts reader threads still inside the loop, including one
 * that outlived its stop bound.
 */
#include "event_interfaces.h"

#include "devices/worker_stop_log.h"
#include "platform/debug_line.h"

namespace vantorix {

EventInterfaces::EventInterfaces(HidBackend& backend, EventHandler handler, std::chrono::milliseconds stopBound,
                                 std::string exitLine)
    : m_handler(std::move(handler)), m_stopBound(stopBound), m_exitLine(std::move(exitLine)), m_cable(backend),
      m_receiver(backend)
{
}

EventInterfaces::~EventInterfaces()
{
    detach(Link::Cable);
    detach(Link::Receiver);
}

bool EventInterfaces::attach(Link link, const std::string& path)
{
    Side& s = side(link);
    std::lock_guard lock(s.lock);
    // The old reader is stopped and its interface closed before reopening, so two threads never
    // read one device.
    stopThread(s);
    if (!s.device.Open(path, HidAccess::Read, HidSharing::ReadWrite))
        return false;
    s.thread.start([this, &s](const StopEvent& stop) {
        // The count rises inside the thread and falls after the loop ends, so it covers a thread
        // left running past its stop bound.
        ++m_liveThreads;
        readLoop(s.device, stop);
        --m_liveThreads;
    }, "device-events");
    return true;
}

void EventInterfaces::detach(Link link)
{
    Side& s = side(link);
    std::lock_guard lock(s.lock);
    stopThread(s);
}

void EventInterfaces::stopThread(Side& s)
{
    // The thread blocks in a read without time-out: closing the interface is
    // what wakes it, so the stop event is set first and the close follows.
    const bool wasRunning = s.thread.running();
    s.thread.requestStop();
    s.device.Close();
    const Worker::StopResult result = s.thread.stop(m_stopBound);
    // A stop is logged only when a thread was actually running.
    if (wasRunning)
        LogDeviceWorkerStop(result);
}

bool EventInterfaces::isOpen(Link link) const
{
    return side(link).device.isOpen();
}

std::string EventInterfaces::path(Link link) const
{
    const Side& s = side(link);
    std::lock_guard lock(s.lock);
    return s.device.isOpen() ? s.device.path() : std::string();
}

void EventInterfaces::readLoop(HidDevice& device, const StopEvent& stop)
{
    // The buffer is at least two bytes long even when the input report is smaller.
    std::vector<std::uint8_t> report(std::max<std::size_t>(device.inputReport().size(), 2));
    std::vector<HidData> items = device.inputItems();
    while (!stop.isSet()) {
        std::size_t bytes = 0;
        if (!device.Read(report, bytes, kInfiniteTimeout)) {
            // Closed or gone: nothing more will come; the next attach restarts us.
            if (device.lastIoStatus() == HidIoStatus::Aborted || device.lastIoStatus() == HidIoStatus::Gone)
                break;
            // Other read failures are retried at once.
            continue;
        }
        if (!device.UnpackReport(std::span(report).first(bytes), HidReportType::Input, items))
            continue;
        // Reports that unpack to no items, to a first item that is not a button, or to a button
        // with no usages are ignored.
        if (items.empty() || !items.front().isButton || items.front().usages.empty())
            continue;
        debugLine("接收到自动添加设备的同步信息要求  TEST");
        m_handler(items.front().usages.front());
    }
    debugLine(m_exitLine);
}

} // namespace vantorix
