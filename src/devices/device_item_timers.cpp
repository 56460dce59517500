#include "device_manager.h"

#include <utility>

#include "devices/device_manager_detail.h"
#include "platform/debug_line.h"

namespace vantorix {

using namespace device_manager_detail;

void DeviceManager::armItemTimer(int item, ItemTimer timer, std::chrono::milliseconds delay,
                                 TimerPrecision precision)
{
    cancelItemTimer(item, timer);
    m_items[item].timers[timer] = m_timers.startTimer(
        delay, TimerRepeat::Once,
        [this, item, timer] {
            m_items[item].timers.erase(timer);
            onItemTimer(item, timer);
        },
        precision);
}

void DeviceManager::cancelItemTimer(int item, ItemTimer timer)
{
    auto& timers = m_items[item].timers;
    if (auto found = timers.find(timer); found != timers.end()) {
        m_timers.cancelTimer(found->second);
        timers.erase(found);
    }
}

void DeviceManager::cancelItemTimers(int item)
{
    for (const auto& [timer, id] : m_items[item].timers)
        m_timers.cancelTimer(id);
    m_items[item].timers.clear();
    m_items[item].ready = false;
    m_items[item].frameParked = false;
    // Work already queued for the device still runs; what it would arm
    // next belongs to the connection that went.
    ++m_items[item].workGeneration;
    announceReadiness();
}

void DeviceManager::runOnDevice(int item, std::string key, DeviceJob job, JobDone done)
{
    DeviceListItem& entry = m_items[item];
    CQuillonUSBDevice* device = entry.device;
    const int generation = entry.workGeneration;
    std::weak_ptr<void> alive = m_alive;
    Dispatcher* dispatcher = &m_dispatcher;
    device->work().post(
        [this, item, device, generation, alive, dispatcher, job = std::move(job), done = std::move(done)] {
            const int result = job(*device);
            if (!done)
                return;
            dispatcher->post([this, item, generation, alive, done, result] {
                if (alive.expired() || m_items[item].workGeneration != generation)
                    return;
                done(result);
            });
        },
        std::move(key));
}

void DeviceManager::onItemTimer(int item, ItemTimer timer)
{
    switch (timer) {
    case ItemTimer::PushFrame:
        onPushFrameTimer(item);
        break;
    case ItemTimer::DeviceReady:
        onDeviceReadyTimer(item);
        break;
    case ItemTimer::ReadBack:
        runOnDevice(item, "read-back", [](CQuillonUSBDevice& device) {
            std::lock_guard model(device.modelLock());
            device.ReadBackSettings();
            return 1;
        });
        break;
    case ItemTimer::PowerStatus:
        onPowerStatusTimer(item);
        break;
    case ItemTimer::LinkWatch:
        onLinkWatchTimer(item);
        break;
    case ItemTimer::LinkTry:
        break;
    }
}

void DeviceManager::onPowerStatusTimer(int item)
{
    const CQuillonUSBDevice& device = *m_items[item].device;
    // While the window is hidden a wireless device's status is not read at
    // all; showing the window reads it again (SuppressStatusPolling).
    if (device.statusPollSuppressed())
        return;
    // Batteries drain and phones come and go on the pad; the others' status
    // is read once per attach.
    std::optional<milliseconds> repeat;
    if (device.wirelessCapable() || device.onReceiver())
        repeat = kBatteryRepeatDelay;
    else if (reportsPhone(device.kind()))
        repeat = kPhoneRepeatDelay;
    readPowerStatus(item, [this, item, repeat](int) {
        if (repeat)
            armItemTimer(item, ItemTimer::PowerStatus, *repeat, TimerPrecision::Coarse);
    });
}

void DeviceManager::readPowerStatus(int item, JobDone done)
{
    runOnDevice(
        item, "status",
        [](CQuillonUSBDevice& device) {
            device.ReadPowerStatus();
            return 1;
        },
        std::move(done));
}

void DeviceManager::armFirstRead(int item)
{
    if (m_options.attachReadDelay > milliseconds(0)) {
        armItemTimer(item, ItemTimer::DeviceReady, m_options.attachReadDelay);
        return;
    }
    cancelItemTimer(item, ItemTimer::DeviceReady);
    onDeviceReadyTimer(item);
}

void DeviceManager::onDeviceReadyTimer(int item)
{
    CQuillonUSBDevice& device = *m_items[item].device;
    const bool open = device.channel().isOpen();
    const bool confirmLink = device.onReceiver() && open;
    noteFollowers(); // the read below leaves synchronised lighting
    runOnDevice(
        item, "ready",
        [confirmLink](CQuillonUSBDevice& d) {
            if (confirmLink && !d.IsWirelessLinked())
                return 0;
            std::lock_guard model(d.modelLock());
            d.OnDeviceReady();
            return 1;
        },
        [this, item, open, confirmLink](int ready) {
            DeviceListItem& entry = m_items[item];
            if (!ready) {
                entry.retryCounter = (entry.retryCounter + 1) % kRetryWrap;
                if (entry.shown)
                    SetItemVisible(item, false);
                armItemTimer(item, ItemTimer::DeviceReady, kLinkRetryDelay);
                announceReadiness();
                return;
            }
            if (confirmLink)
                SetItemVisible(item, true);
            entry.retryCounter = 0;
            entry.ready = true;
            // The device may have lost the last frame with its connection:
            // the first one goes out at once, changed or not.
            entry.lastFrameSent = m_timers.now() - kFrameKeepAlive;
            armItemTimer(item, ItemTimer::PushFrame, kFrameDelayCable);
            // Every device's status is read, not only a wireless one's: the
            // pad reports the phone lying on it there.
            if (open)
                armItemTimer(item, ItemTimer::PowerStatus, kPowerFirstDelay);
            if (confirmLink)
                armItemTimer(item, ItemTimer::LinkWatch, kLinkWatchFirstDelay);
            resumeFollowers();
            announceReadiness();
        });
}

void DeviceManager::onPushFrameTimer(int item)
{
    DeviceListItem& entry = m_items[item];
    CQuillonUSBDevice& device = *entry.device;
    entry.frameParked = false;
    // The timer runs while the channel is open; the next attach starts it again.
    if (!device.channel().isOpen())
        return;
    // A device that streams no frames now (a keyboard animating its own
    // effect) waits for a change: a switch to a host-driven mode streams at
    // once, without waiting for the next attach.
    if (!device.wantsLiveFrames()) {
        // The page's preview follows the LEDs whether frames go out or not.
        if (m_listObserver)
            m_listObserver->ledFrameShown(item);
        parkFrameTimer(item, std::nullopt);
        return;
    }
    const milliseconds cadence = device.onReceiver() ? kFrameDelayReceiver : kFrameDelayCable;
    const milliseconds now = m_timers.now();
    // An unchanged frame is not sent again until the keep-alive is due; until
    // then the timer sleeps, so a still effect costs nothing.
    if (!device.LedFrameChanged()) {
        if (now - entry.lastFrameSent >= kFrameKeepAlive) {
            // The keep-alive wants no answer on this thread: one the device
            // did not take leaves the frame changed for the next look.
            entry.lastFrameSent = now;
            runOnDevice(item, "frame", [](CQuillonUSBDevice& d) { return d.PushLedFrame(); });
        }
        parkFrameTimer(item, entry.lastFrameSent + kFrameKeepAlive - now);
        return;
    }
    // The next frame is timed from the end of this one, so frames never
    // queue up behind a slow link or a long write.
    runOnDevice(
        item, "frame", [](CQuillonUSBDevice& d) { return d.PushLedFrame(); },
        [this, item, cadence, now](int result) {
            DeviceListItem& sent = m_items[item];
            sent.lastFrameSent = now;
            // After a frame the device did not take, the next one waits longer.
            armItemTimer(item, ItemTimer::PushFrame,
                         result == CommandResult::Ok ? cadence : std::max(cadence, kFrameRetryDelay));
            if (m_listObserver)
                m_listObserver->ledFrameShown(item);
        });
}

void DeviceManager::parkFrameTimer(int item, std::optional<milliseconds> keepAliveIn)
{
    DeviceListItem& entry = m_items[item];
    CQuillonUSBDevice& device = *entry.device;
    if (keepAliveIn) {
        // Every device's keep-alive falls on a whole grain of the clock, so
        // the keep-alives of all devices wake the program once.
        const milliseconds now = m_timers.now();
        const milliseconds due = (now + *keepAliveIn + kFrameKeepAliveGrain - milliseconds(1)) / kFrameKeepAliveGrain
            * kFrameKeepAliveGrain;
        armItemTimer(item, ItemTimer::PushFrame, due - now, TimerPrecision::Coarse);
    } else {
        cancelItemTimer(item, ItemTimer::PushFrame);
    }
    entry.frameParked = true;
    const bool streaming = device.wantsLiveFrames();
    device.watchFrameChange();
    // What changed between the look above and the watch is not told: look
    // once more now that the watch is armed.
    if (device.wantsLiveFrames() != streaming || (streaming && device.LedFrameChanged()))
        onFrameChange(item);
}

void DeviceManager::onFrameChange(int item)
{
    DeviceListItem& entry = m_items[item];
    if (!entry.frameParked || !entry.ready)
        return;
    entry.frameParked = false;
    const CQuillonUSBDevice& device = *entry.device;
    const milliseconds cadence = device.onReceiver() ? kFrameDelayReceiver : kFrameDelayCable;
    // Frames keep their cadence: a change right after a frame waits for it.
    const milliseconds wait = std::max(milliseconds(0), entry.lastFrameSent + cadence - m_timers.now());
    armItemTimer(item, ItemTimer::PushFrame, wait);
}

void DeviceManager::onLinkWatchTimer(int item)
{
    CQuillonUSBDevice& device = *m_items[item].device;
    const bool open = device.channel().isOpen();
    if (!device.onReceiver()) {
        if (open)
            debugLine("2.4gcesvdfherhue  12312423");
        return;
    }
    runOnDevice(
        item, "link", [](CQuillonUSBDevice& d) { return d.IsWirelessLinked() ? 1 : 0; },
        [this, item, open](int linked) {
            DeviceListItem& entry = m_items[item];
            if (linked && !entry.shown) {
                debugLine("2.4gcesvdfherhue  12312423 123342341");
                // Back from a wireless drop, perhaps switched off and on:
                // read and set up again as after an attach, which shows the
                // item, reads the battery and watches the link from then on.
                armItemTimer(item, ItemTimer::DeviceReady, milliseconds(0));
                return;
            }
            if (!linked && entry.shown) {
                noteFollowers();
                SetItemVisible(item, false);
                debugLine("2.4gcesvdfherhue");
            }
            if (open)
                armItemTimer(item, ItemTimer::LinkWatch, kLinkWatchRepeatDelay, TimerPrecision::Coarse);
        });
}

void DeviceManager::powerStatusChanged(CQuillonUSBDevice& device, const PowerStatusBytes& status)
{
    const int item = itemOf(&device);
    if (item < 0)
        return;
    DeviceListItem& entry = m_items[item];
    entry.power = MakePowerDisplay(status, device.wirelessCapable(), reportsPhone(device.kind()));
    entry.hasPowerStatus = true;
    if (m_listObserver)
        m_listObserver->powerStatusChanged(device, status);
    emitItemChanged(item);
    if (m_powerObserver)
        m_powerObserver->powerStatusChanged(device, status);
}

void DeviceManager::itemVisibilityRequested(CQuillonUSBDevice& device, bool shown)
{
    SetItemVisible(itemOf(&device), shown);
}

void DeviceManager::readBackRequested(CQuillonUSBDevice& device, int delayMs)
{
    const int item = itemOf(&device);
    if (item >= 0)
        armItemTimer(item, ItemTimer::ReadBack, milliseconds(delayMs));
}

void DeviceManager::deviceMessage(CQuillonUSBDevice& device, DeviceMessage message, int param)
{
    if (m_listObserver)
        m_listObserver->deviceMessage(device, message, param);
}

void DeviceManager::refreshRequested(CQuillonUSBDevice& device)
{
    if (m_listObserver)
        m_listObserver->refreshRequested(device);
}

void DeviceManager::emitItemChanged(int item)
{
    if (m_listObserver)
        m_listObserver->itemChanged(item);
}

void DeviceManager::emitListChanged()
{
    if (m_listObserver)
        m_listObserver->listChanged();
}

} // namespace vantorix
