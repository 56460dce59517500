#pragma once

#include <unistd.h>

#include <filesystem>
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "devices/device_manager.h"
#include "platform/manual_clock.h"
#include "simulator/simulated_backend.h"

namespace vantorix::testing {

// What the window would be told.
struct RecordingListObserver : DeviceListObserver {
    int activations = 0;
    std::vector<int> lostItems;
    void activationRequested() override { ++activations; }
    void currentDeviceLost(int item) override { lostItems.push_back(item); }
};

// A device manager on the simulator, with the test thread as UI thread and
// time moved by hand. Discovery passes run on their own thread in real time.
class DeviceManagerFixture : public ::testing::Test {
protected:
    // Device data (profiles) go to `dataFolder` in the temporary folder, one
    // per process: CTest runs the cases side by side.
    explicit DeviceManagerFixture(const std::string& dataFolder = "vantorix-device-manager-test")
        : userDataFolder(std::filesystem::temp_directory_path() / (dataFolder + "-" + std::to_string(::getpid()))),
          sim(sim::SimulatedBackend::create("none"))
    {
        DeviceManagerOptions options;
        options.userDataFolder = userDataFolder;
        options.discoveryInterval = std::chrono::milliseconds(2);
        options.timings.endConfigPause = std::chrono::milliseconds(0);
        options.timings.screenFirstPiecePause = std::chrono::milliseconds(0);
        options.timings.wiredRead = std::chrono::milliseconds(500);
        options.timings.receiverRead = std::chrono::milliseconds(500);
        options.lightingClock = &lightingClock;
        manager = std::make_unique<DeviceManager>(*sim, clock, clock, options);
        manager->setListObserver(&observer);
        // Time moves on once the work a timer started is done and every
        // lighting thread it woke is asleep again, as on a real clock.
        clock.setBackgroundWork([this] {
            return manager->deviceWorkIdle() && lightingClock.sleepersAtRest() == manager->lightingThreadCount();
        });
    }
    ~DeviceManagerFixture() override
    {
        manager->Stop();
        clock.setBackgroundWork({});
        manager.reset();
        std::error_code ignored;
        std::filesystem::remove_all(userDataFolder, ignored);
    }

    // Runs handed-over work until the condition holds (bounded in real time).
    bool waitFor(const std::function<bool()>& condition) { return clock.runUntil(condition); }

    bool slotPresent(int slot) const { return manager->interfaceSlots()[slot].present != 0; }
    const DeviceListItem& item(int index) const { return manager->items()[index]; }
    int itemCount() const { return static_cast<int>(manager->items().size()); }
    CQuillonUSBDevice& device(int index) const { return *manager->items()[index].device; }

    void plugAndWait(const char* product, int commandSlot)
    {
        ASSERT_TRUE(sim->plug(product));
        ASSERT_TRUE(waitFor([&] { return slotPresent(commandSlot) && manager->slotTakenIn(commandSlot); })) << product;
    }
    void unplugAndWait(const char* product, int commandSlot)
    {
        ASSERT_TRUE(sim->unplug(product));
        ASSERT_TRUE(waitFor([&] { return !slotPresent(commandSlot) && !manager->slotTakenIn(commandSlot); })) << product;
    }

    ManualClock clock;
    std::filesystem::path userDataFolder;
    // The devices' lighting threads run on manual time too.
    TimerLightingClock lightingClock{clock, &clock};
    std::unique_ptr<sim::SimulatedBackend> sim;
    RecordingListObserver observer;
    std::unique_ptr<DeviceManager> manager;
};

// Item indices of the devices that exist from the start.
constexpr int kMouseItem = 0;
constexpr int kKeyboardItem = 1;       // the keyboard whose commands are on interface 3
constexpr int kSecondKeyboardItem = 2; // the keyboard whose commands are on interface 1

// Slot (match row) indices.
constexpr int kKbASlot = 0;
constexpr int kKbBSlot = 2;
constexpr int kKbRxSlot = 4;
constexpr int kMsSlot = 6;
constexpr int kMsRxSlot = 8;
constexpr int kPadSlot = 10;
constexpr int kHeadsetSlot = 12;

} // namespace vantorix::testing
