#pragma once

#include <array>
#include <atomic>
#include <bitset>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

#include "devicelink/device_catalogue.h"
#include "devicelink/hid_device.h"
#include "devices/device_list_item.h"
#include "devices/device_observer.h"
#include "devices/quillon_usb_device.h"
#include "devices/synchronised_lighting.h"
#include "platform/dispatcher.h"
#include "platform/folders.h"
#include "platform/timer_service.h"
#include "platform/worker.h"

namespace vantorix {

class HandOff;

// What the main window (or the command line) sees of the device list.
// Calls arrive on the UI thread.
class DeviceListObserver : public DeviceObserver {
public:
    // A device object and its list item were created (hidden).
    virtual void deviceCreated(int /*item*/) {}
    // Shown, selected, synchronisation box or power display of an item changed.
    virtual void itemChanged(int /*item*/) {}
    // The hint, the selected pages or the set of shown items changed.
    virtual void listChanged() {}
    // The selected device went away: close pop-up windows and forget it.
    virtual void currentDeviceLost(int /*item*/) {}
    // A live frame went to the device: its preview in the page may follow.
    virtual void ledFrameShown(int /*item*/) {}
    // The first discovery pass is over, or a device arrived: restore the
    // window, refresh the hint and bring the window to the front.
    virtual void activationRequested() {}
};

struct DeviceManagerOptions {
    std::filesystem::path userDataFolder;  // each device's data folder is made inside it
    std::filesystem::path defaultDataFolder = DefaultDataFolder(); // default profiles and effect names
    CommandTimings timings{};
    std::chrono::milliseconds discoveryInterval{100};
    std::chrono::milliseconds linkTryPause{50};
    // How long a device that has just come is left alone before it is read
    // (and then written) for the first time. Zero reads it as soon as it is
    // taken in: for an interface that was there before the caller started.
    std::chrono::milliseconds attachReadDelay{500};
    LightingClock* lightingClock = &SteadyLightingClock::instance(); // the devices' lighting threads run on it
};

// Finds the supported devices as they come and go, binds each interface to
// the device object of its physical device, keeps the device list in step,
// and moves keyboards and mice between cable and receiver. Everything but
// the discovery thread runs on the UI thread.
class DeviceManager : public DeviceObserver {
public:
    static constexpr int kSlotCount = static_cast<int>(DeviceCatalogue::kMatchRowCount);
    static constexpr int kLinkTries = 26;
    static constexpr int kRetryWrap = 20;

    DeviceManager(HidBackend& backend, Dispatcher& dispatcher, TimerService& timers, DeviceManagerOptions options);
    ~DeviceManager() override;

    void setListObserver(DeviceListObserver* observer) { m_listObserver = observer; }
    // Hears every power status after the list has it (battery notices).
    void setPowerStatusObserver(DeviceObserver* observer) { m_powerObserver = observer; }

    // Copies the match rows into the slots, creates the initial devices and
    // starts the discovery thread.
    void Start();
    // Stops the discovery thread and every item timer (bounded waits).
    void Stop();

    // The device of the first shown item whose option button is selected.
    CQuillonUSBDevice* CurrentDevice() const;
    void ShowDeviceItem(int index, bool shown, bool select);
    void HideDeviceItem(int index);
    // Show or hide a device's item at its own request (lParam 1 / 0).
    void SetItemVisible(int index, bool visible);
    // The user picks an item in the list.
    void SelectItem(int index);
    // The user ticks or clears an item's synchronisation box.
    void SetSynchroChecked(int index, bool checked);
    // Keyboards and mice stop reading their status while the window is hidden.
    void SuppressStatusPolling(bool suppressed);
    // The animation of the devices that follow synchronised lighting; its
    // thread runs from Start() to Stop().
    SynchronisedLighting& synchronisedLighting() { return *m_syncLighting; }
    // No device has work waiting or running on its work queue.
    bool deviceWorkIdle() const;
    // Threads that sleep on the lighting clock: each device's lighting
    // thread that runs, and the synchronised lighting's.
    int lightingThreadCount() const;
    // Every device object, in creation order.
    std::vector<CQuillonUSBDevice*> devices() const;

    // Until the first discovery pass has handed over what it found, a
    // device of the machine may not be listed yet (UI thread).
    bool firstPassPending() const { return m_firstPassPending; }
    // Runs `notice` once, on the UI thread, at the next change of the
    // devices' readiness: the first discovery pass is over, a device's
    // device-ready operation ended (well or not), a connection went, or the
    // manager stops. Who waits for a device to become ready waits on this.
    void whenReadinessChanges(std::function<void()> notice);

    // Creates the device object and list item for match row `matchRow`; false
    // when no option row fits (a receiver product, for example).
    bool CreateDevice(int matchRow, int variant);

    const std::vector<DeviceListItem>& items() const { return m_items; }
    int itemOf(const CQuillonUSBDevice* device) const;
    bool noDeviceHintVisible() const { return m_hintVisible; }
    int devicePage() const { return m_devicePage; }
    int powerPage() const { return m_powerPage; }
    bool powerContainerVisible() const { return m_powerContainerVisible; }
    // Slot records, for tests and diagnostics (the UI thread only).
    std::array<DeviceIdentity, kSlotCount> interfaceSlots() const;
    // How often the discovery thread has looked at the interfaces: with a
    // change monitor, only when something came or went (any thread).
    unsigned discoveryPasses() const { return m_discoveryPasses.load(); }
    // Whether arrivals are announced to it rather than looked for.
    bool watchesChanges() const { return m_changes != nullptr; }

    // Interface arrival and removal, run on the UI thread (the discovery
    // thread sends them).
    void OnInterfaceArrived(int slot);
    void OnInterfaceRemoved(int slot);
    // While the machine goes to sleep, arrivals and removals are held and
    // run in their order on waking, so no device is lost or kept by mistake.
    // On waking every device still attached is read again, and what the host
    // drove on it (live frames, synchronised lighting) resumes.
    void setAsleep(bool asleep);
    bool asleep() const { return m_asleep; }
    std::size_t heldChangeCount() const { return m_heldSlotChanges.size(); }
    // The UI thread has taken in the slot's interface: its arrival ran and
    // no removal since. Discovery marks a slot present before that.
    bool slotTakenIn(int slot) const { return m_slotsTakenIn.test(static_cast<std::size_t>(slot)); }

    // DeviceObserver: what the devices report.
    void powerStatusChanged(CQuillonUSBDevice& device, const PowerStatusBytes& status) override;
    void itemVisibilityRequested(CQuillonUSBDevice& device, bool shown) override;
    void readBackRequested(CQuillonUSBDevice& device, int delayMs) override;
    void deviceMessage(CQuillonUSBDevice& device, DeviceMessage message, int param) override;
    void refreshRequested(CQuillonUSBDevice& device) override;

private:
    enum class PassResult {
        Failed,      // enumeration failed: nothing can be found any more
        Done,
        RetryWanted, // an interface was refused or busy: look again soon
    };
    void discoveryLoop(const StopEvent& stop, HidChangeMonitor* changes);
    PassResult discoveryPass(HidDevice& probe, HandOff& handOff, const StopEvent& stop, bool firstPass);
    void checkPresentSlots(HandOff& handOff, const StopEvent& stop);

    // The identity under which a slot's device object is known.
    DeviceIdentity ownerIdentity(int slot) const;
    bool otherConnectionPresent(int slot) const;
    CQuillonUSBDevice* findDevice(const DeviceIdentity& identity) const;
    int deviceItemFor(int slot) const;
    void attachCommandSlot(int slot);
    // The first attach of an item's device in this run chooses its data
    // folder for good (DeviceFolderName); a changed folder reloads its profile.
    void settleDataFolder(int item);
    void attachEventSlot(int slot);
    void detachCommandSlot(int slot);
    void detachEventSlot(int slot);
    void SwitchConnection(int slot);
    void tryWirelessLink(int item, int triesLeft);

    // Device I/O runs on the device's work queue; `done` gets the job's
    // result back on the UI thread, unless the item's timers were cancelled
    // meanwhile (the connection went).
    using DeviceJob = std::function<int(CQuillonUSBDevice&)>;
    using JobDone = std::function<void(int result)>;
    void runOnDevice(int item, std::string key, DeviceJob job, JobDone done = {});
    void readPowerStatus(int item, JobDone done = {});

    void armItemTimer(int item, ItemTimer timer, std::chrono::milliseconds delay,
                      TimerPrecision precision = TimerPrecision::Precise);
    void cancelItemTimer(int item, ItemTimer timer);
    void cancelItemTimers(int item);
    void onItemTimer(int item, ItemTimer timer);
    // The first read after a connection came: after the attach read delay.
    void armFirstRead(int item);
    void onDeviceReadyTimer(int item);
    void onPushFrameTimer(int item);
    // The frame timer sleeps while there is nothing to send: until the LEDs
    // or the lighting mode change (the device tells onFrameChange), or
    // until the keep-alive of an unchanged frame is due, if one is.
    void parkFrameTimer(int item, std::optional<std::chrono::milliseconds> keepAliveIn);
    void onFrameChange(int item);
    void onPowerStatusTimer(int item);
    void onLinkWatchTimer(int item);
    // A device read again, or one that goes, takes following synchronised
    // lighting away (a lone device has nobody to follow with): who followed
    // is noted, and follows again once the devices are back and ready.
    void noteFollowers();
    void resumeFollowers();
    // After waking every open device is read again from the start, as after
    // an attach: it may have lost what the host put on it while asleep.
    void readAgainAfterWaking();

    int shownCount() const;
    void announceReadiness();
    void emitItemChanged(int item);
    void emitListChanged();

    HidBackend& m_backend;
    Dispatcher& m_dispatcher;
    TimerService& m_timers;
    DeviceManagerOptions m_options;
    DeviceListObserver* m_listObserver = nullptr;
    DeviceObserver* m_powerObserver = nullptr;

    mutable std::mutex m_slotMutex; // the discovery thread writes present flags and paths
    std::array<DeviceIdentity, kSlotCount> m_slots{};

    std::vector<DevicePtr> m_devices; // creation order
    std::vector<DeviceListItem> m_items;                       // same order
    bool m_hintVisible = true;
    int m_devicePage = 0;
    int m_powerPage = 0;
    bool m_powerContainerVisible = false;

    struct HeldSlotChange {
        int slot;
        bool arrived;
    };
    bool m_asleep = false;
    std::vector<HeldSlotChange> m_heldSlotChanges;
    std::bitset<kSlotCount> m_slotsTakenIn;

    Worker m_discovery;
    // Shared with the discovery thread, which may outlive a stop that overran.
    std::shared_ptr<HidChangeMonitor> m_changes;
    std::atomic<unsigned> m_discoveryPasses{0};
    std::unique_ptr<SynchronisedLighting> m_syncLighting;
    bool m_started = false;
    bool m_firstPassPending = false;
    std::vector<std::function<void()>> m_readinessNotices;
    // Work results posted to the UI thread look here first: the manager may
    // be gone by the time they run.
    std::shared_ptr<void> m_alive = std::make_shared<int>(0);
};

} // namespace vantorix
