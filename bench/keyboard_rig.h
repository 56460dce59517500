#pragma once

#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <string_view>
#include <thread>

#include "devices/device_manager.h"
#include "devices/quillon_keyboard_device.h"
#include "platform/event_loop.h"
#include "simulator/simulated_backend.h"

namespace vantorix::bench {

// The device side of the running program without its window: an event loop
// on its own thread stands in for the UI thread, and the device manager finds
// the simulated keyboard "kb-b" (cable, 126 key slots) on it, attaches it and
// makes it ready with its real item timers, as the program does with a
// keyboard that is plugged in. Each rig has its own user data folder.
class KeyboardRig final : private DeviceListObserver {
public:
    // The keyboard alone; products as the simulator names them.
    static constexpr const char* kKeyboardOnly = "kb-b";

    // `linkLatency`: what each report takes on the simulated wire (0: none).
    // Like the demo's, the backend keeps no report log unless asked, so a
    // long run neither grows nor slows down. `products` must include "kb-b";
    // the others (e.g. "kb-b,ms,pad,hs") are attached beside it.
    explicit KeyboardRig(std::chrono::microseconds linkLatency, sim::ReportLog log = sim::ReportLog::Off,
                         std::string_view products = kKeyboardOnly);
    ~KeyboardRig() override;
    KeyboardRig(const KeyboardRig&) = delete;
    KeyboardRig& operator=(const KeyboardRig&) = delete;

    // Waits until the manager has made the keyboard ready (key tables,
    // profile, settings record read and written back) and has read its
    // status for the first time; false after `bound`.
    bool waitUntilReady(std::chrono::milliseconds bound);
    // As waitUntilReady, and until `count` devices in all are attached and
    // ready; false after `bound`.
    bool waitUntilAllReady(std::size_t count, std::chrono::milliseconds bound);
    // Only after waitUntilReady gave true.
    CQuillonKeyboardDevice& keyboard() { return *m_keyboard; }

    EventLoop& loop() { return m_loop; }
    // Its state is the loop thread's: read it through onLoop().
    DeviceManager& manager() { return *m_manager; }
    sim::SimulatedBackend& backend() { return *m_backend; }
    // Runs `task` on the loop's thread, as the window's handlers run, and
    // returns after it ran.
    void onLoop(std::function<void()> task) { m_loop.send(std::move(task)); }
    // Called on the loop's thread after each frame the manager's frame timer
    // pushed to a device; empty for none.
    void setFrameListener(std::function<void()> listener);

private:
    void refreshRequested(CQuillonUSBDevice& device) override;
    void ledFrameShown(int item) override;

    std::filesystem::path m_dataRoot;
    std::unique_ptr<sim::SimulatedBackend> m_backend;
    EventLoop m_loop;
    std::unique_ptr<DeviceManager> m_manager;
    std::thread m_loopThread;

    std::mutex m_mutex;
    std::condition_variable m_readyChanged;
    CQuillonKeyboardDevice* m_keyboard = nullptr; // set once, under m_mutex
    std::function<void()> m_frameListener;         // the loop's thread only
};

} // namespace vantorix::bench
