#pragma once

#include <chrono>
#include <map>
#include <memory>
#include <mutex>
#include <vector>

#include "platform/dispatcher.h"
#include "platform/hand_off.h"
#include "sdkserver/lighting_controllers.h"

namespace vantorix {
class CQuillonUSBDevice;
class DeviceManager;
} // namespace vantorix

namespace vantorix::sdk {

// The attached devices as lighting-client controllers. The device list is
// read on the UI thread; LED colours go to the device through its own work
// queue and its live-frame timer, so the frames keep the link's pace and a
// frame still waiting is simply replaced by the newer colours.
//
// While a client drives a device, the device's own animation rests: a
// keyboard shows its host-driven mode, the other kinds' lighting threads stop
// and nothing follows synchronised lighting. When the last client lets go,
// the device gets back what it showed before.
class DeviceControllers final : public LightingControllers {
public:
    // The manager outlives this object; both live on the UI thread.
    DeviceControllers(DeviceManager& devices, Dispatcher& uiThread);
    ~DeviceControllers() override;

    std::optional<std::vector<Entry>> list(const StopEvent& stop) override;
    void takeOver(int key, ClientId client) override;
    void setLeds(int key, std::size_t first, std::span<const Rgb> colours, ClientId client) override;
    void release(ClientId client) override;

    // Waits at most `bound` until the devices have taken what was posted to
    // them, hand-backs included: before the devices stop at the end of the
    // program, so each gets its own lighting back. True when all were done.
    bool waitUntilSettled(std::chrono::milliseconds bound);

    // The description of one device, as list() gives it.
    static ControllerDescription describe(const CQuillonUSBDevice& device);

    struct Drive; // one driven device: its clients, its waiting colours, what it showed before

private:
    std::shared_ptr<Drive> driveOf(int key, ClientId client);
    void postColours(int key, const std::shared_ptr<Drive>& drive);

    DeviceManager& m_devices;
    HandOff m_handOff;
    std::mutex m_mutex;
    std::vector<CQuillonUSBDevice*> m_keys; // a device's key is its index here
    std::map<int, std::shared_ptr<Drive>> m_drives;
};

} // namespace vantorix::sdk
