#pragma once

#include <array>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "devicelink/command_channel.h"
#include "devicelink/device_catalogue.h"
#include "devicelink/device_info.h"
#include "devicelink/keyboard_settings_record.h"
#include "devicelink/macro_block.h"
#include "devices/device_kinds.h"
#include "devices/device_observer.h"
#include "devices/device_work_queue.h"
#include "devices/event_interfaces.h"
#include "devices/function_page.h"
#include "lighting/host_effects.h"
#include "lighting/led_animators.h"
#include "lighting/lighting_clock.h"
#include "lighting/led_frame.h"
#include "lighting/led_state.h"
#include "lighting/lighting_schedule.h"
#include "lighting/reactive_keys.h"
#include "platform/dispatcher.h"
#include "platform/worker.h"
#include "profiles/light_records.h"
#include "profiles/profile_records.h"

namespace vantorix {

class CBasicProfiledata;
struct MacroListEntry;
using MacroList = std::vector<MacroListEntry>;

// The local time that device records carry (the keyboard sets its clock
// from it); a test gives a fixed moment.
using LocalTimeSource = std::function<LocalTime()>;
LocalTime CurrentLocalTime();

// What every device object is built on.
struct DeviceServices {
    HidBackend& backend;
    Dispatcher& dispatcher;
    CommandTimings timings{};
    LightingClock& lightingClock = SteadyLightingClock::instance();
    LocalTimeSource localTime = CurrentLocalTime;
};

// The desktop's primary screen, for the settings records that carry it; the
// window supplies it.
struct ScreenSize {
    int width = 0;
    int height = 0;
};

// What writing a profile to the device gave, in the order it was written.
// `macros` and `keys` are set only for kinds that have keys: macros 0 when
// written (or nothing to write), a positive count of events that did not
// fit, -1 when the transfer failed; keys 1 when written.
struct ProfileWriteResult {
    int settings = 0;
    std::optional<int> macros;
    std::optional<int> keys;
    // Nothing was written: the profile's macros do not fit (`macros` is the
    // count), and its keys would play the macros the device holds now.
    bool refused = false;

    bool ok() const { return settings == 1 && macros.value_or(0) == 0 && keys.value_or(1) == 1; }
};

// The model of one attached (or once attached) device: its command channel,
// event interfaces, identity, LED state and workers, and the table of
// operations that the kinds fill in. The device's page in the window is a
// view that binds to it through DeviceObserver.
//
// Its threads call into the kinds' overrides, so they must stop before any
// part of the object is destroyed: devices are built with MakeDevice and
// owned through DevicePtr, whose deleter stops them first.
class CQuillonUSBDevice {
public:
    CQuillonUSBDevice(const CQuillonUSBDevice&) = delete;
    CQuillonUSBDevice& operator=(const CQuillonUSBDevice&) = delete;

    virtual const char* GetClass() const { return "QuillonUSBDevice"; }

    // --- Set-up by the device manager -------------------------------------
    void setObserver(DeviceObserver* observer) { m_observer = observer; }
    void setKeyCount(int count);
    void setLedCount(int count);
    void setWirelessCapable(bool capable) { m_wirelessCapable = capable; }
    void setPageLayoutFile(std::string file) { m_pageLayoutFile = std::move(file); }
    void setItemIndex(int index) { m_itemIndex = index; }
    void setKindName(std::string name) { m_kindName = std::move(name); }
    void setLightConfigName(std::string name) { m_lightConfigName = std::move(name); }
    void setIdentity(const DeviceIdentity& identity);
    // The device data folder: its profiles, profile list, macros and
    // lighting files. Its default profile is named after the kind name.
    void setDataFolder(std::filesystem::path folder) { m_dataFolder = std::move(folder); }
    void setOptionRow(int row) { m_optionRow = row; }

    int keyCount() const { return m_keyCount; }
    int ledCount() const { return m_leds.count(); }
    bool wirelessCapable() const { return m_wirelessCapable; }
    const std::string& pageLayoutFile() const { return m_pageLayoutFile; }
    int itemIndex() const { return m_itemIndex; }
    int optionRow() const { return m_optionRow; }
    const std::string& kindName() const { return m_kindName; }
    const std::string& lightConfigName() const { return m_lightConfigName; }
    const DeviceIdentity& identity() const { return m_identity; }
    DeviceKind kind() const { return m_kind; }
    // The kind of the device class (never a receiver kind).
    DeviceKind objectKind() const { return m_kindEntry.kind; }
    std::uint16_t role() const { return m_role; }
    const std::filesystem::path& dataFolder() const { return m_dataFolder; }
    // The installed, read-only data: default profiles and effect names.
    void setDefaultDataFolder(std::filesystem::path folder) { m_defaultDataFolder = std::move(folder); }
    const std::filesystem::path& defaultDataFolder() const { return m_defaultDataFolder; }
    // The factory settings: default data folder / kind name ".Json".
    std::filesystem::path defaultProfileFile() const;

    CommandChannel& channel() { return m_channel; }
    const CommandChannel& channel() const { return m_channel; }
    // Where the device's operations run off the UI thread, one at a time.
    DeviceWorkQueue& work() { return m_work; }
    const DeviceWorkQueue& work() const { return m_work; }
    EventInterfaces& eventInterfaces() { return m_events; }

    // The channel currently goes through the receiver.
    bool onReceiver() const { return m_onReceiver.load(); }
    void setOnReceiver(bool on) { m_onReceiver.store(on); }

    // While set, keyboards and mice read no status (the window is hidden).
    // Only a wireless-capable device takes it.
    void setStatusPollSuppressed(bool suppressed);
    bool statusPollSuppressed() const { return m_statusPollSuppressed.load(); }

    // The main window is the active window.
    void setWindowActive(bool active) { m_windowActive.store(active); }
    bool windowActive() const { return m_windowActive.load(); }
    // This program may drive the device's lighting (another program took it
    // over, or the machine is going to sleep, when clear).
    virtual void setControlLight(bool allowed) { m_controlLight.store(allowed); }
    bool controlLight() const { return m_controlLight.load(); }

    // More than one device is shown: synchronised lighting is offered only then.
    virtual void setSeveralDevicesShown(bool several);

    // The last status bytes read, for a view that binds late.
    PowerStatusBytes lastPowerStatus() const;
    bool hasPowerStatus() const { return m_hasPowerStatus.load(); }

    // Delay of the read-back after the device reports changed settings.
    int readBackDelayMs() const { return m_readBackDelayMs; }

    // --- The operation table ----------------------------------------------
    virtual int ApplyLightSetting() { return 0; }
    void EffectBreathing();
    void EffectBreathingFourColours();
    void EffectStatic();
    void EffectSpectrum();
    void EffectBlink();
    void EffectBlinkFourColours();
    void EffectOff();
    // Sends the current frame while software lighting is on. Returns the
    // channel's result (1 also when nothing needed sending).
    virtual int PushLedFrame();
    void SetLedColour(int index, std::uint32_t colour) { m_leds.SetLedColour(index, colour); }
    std::uint32_t GetLedColour(int index) const { return m_leds.GetLedColour(index); }
    // Every LED in one colour, under the lighting lock: the device's own
    // lighting step, which checks the synchronised flag under it, never
    // follows with its colours.
    void ShowSynchronisedColour(std::uint32_t colour);
    virtual void OnDeviceReady() {}
    virtual void ReadBackSettings() {}
    virtual void ReadPowerStatus() {}
    virtual bool IsWirelessLinked() { return true; }
    virtual int LoadProfile() { return 0; }
    virtual void RefreshPage();
    virtual void DropStaleMacroKeys() {}
    virtual void RestoreDefaults() {}
    virtual std::vector<int> ListUsedMacros() const { return {}; }
    virtual int WriteKeyBlock(int /*bank*/, const std::vector<KeyAssignmentEntry>& /*keys*/) { return 0; }
    virtual int WriteKeys(int /*bank*/) { return 0; }
    virtual int WriteMacroBlock(const std::vector<int>& /*macros*/) { return 0; }
    // The bytes of macro memory the device reports; nothing when it has
    // none or does not answer.
    virtual std::optional<std::size_t> ReadMacroCapacity() { return std::nullopt; }
    // As WriteMacroBlock counts it, with nothing sent: 0 when the macros fit
    // (or the device cannot tell), else 1 + the events over its memory.
    int MacroOverflow(const std::vector<int>& macros);
    virtual int WriteDeviceSettings(int /*profileSlot*/, int /*byte0*/, int /*flag*/, int /*screenWidth*/, int /*screenHeight*/)
    {
        return 0;
    }
    virtual void LoadNameLists() {}
    void SetLedMap(std::vector<std::uint8_t> map);
    const std::vector<std::uint8_t>& ledMap() const { return m_ledMap; }
    void FadeKey(int position, int mode) { m_reactive.FadeKey(position, mode); }
    virtual void TriggerKeys() { m_reactive.TriggerKeys(); }
    void RotateMarquee(int direction) { m_reactive.RotateMarquee(direction); }
    void ResetReactive() { m_reactive.ResetReactive(); }
    // Shows function page `page`: the page is stored and the view told.
    virtual void UpdateTip(FunctionPage page);
    FunctionPage GetFunctionPage() const { return m_functionPage; }
    // By the device class: a keyboard on its receiver keeps its own tabs.
    FunctionTabs functionTabs() const { return FunctionTabsFor(m_functionPage, objectKind()); }
    // Sets the profile file (data folder / profile name ".Json"; the profile
    // list's selection when no name was given) and the lighting config, and
    // loads both into the kind's profile data.
    virtual void LoadProfileFiles();
    // The identifier of the profile in use; empty until one is chosen.
    virtual std::string GetProfileName() const { return m_profileName; }
    void SetProfileName(std::string identifier) { m_profileName = std::move(identifier); }
    // Writes the profile data to its file; a failed save is reported to the
    // user by the profile layer and the old file kept.
    virtual void SaveProfile();
    // Whether the last SaveProfile wrote the file: false after a failed save
    // and when there is no profile file to write (no usable identifier).
    bool profileSaveKept() const { return m_profileSaveKept; }
    // The kind's profile data; nullptr for a device without one.
    virtual CBasicProfiledata* profileData() { return nullptr; }
    const CBasicProfiledata* profileData() const { return const_cast<CQuillonUSBDevice*>(this)->profileData(); }

    // The sequences the window runs, in the order the device takes them.
    // After a profile is loaded or restored: stale macro keys dropped, the
    // page refreshed, the settings record (with the screen size where the
    // record carries it), the macros the keys use, then the keys. When the
    // macros do not fit, nothing at all is written (refused).
    ProfileWriteResult WriteProfileToDevice(ScreenSize screen);
    // The profile bar's "restore defaults": the factory settings become the
    // current profile, which is saved and written to the device.
    ProfileWriteResult RestoreDefaultsAndWrite(ScreenSize screen);
    // The profile bar's switch: profile `identifier` is loaded and written;
    // refused, the profile in use before is loaded again, as the device
    // still holds it.
    ProfileWriteResult SwitchProfile(std::string identifier, ScreenSize screen);
    virtual void SetLightIndex(int index) { m_lightIndex = index; }
    int GetLightIndex() const { return m_lightIndex; }
    virtual void SetLightSetting(const LightSetting& setting);
    const LightSetting& lightSetting() const { return m_lightSetting; }
    // A whole copy, safe to take on a thread that writes the device while the
    // window changes the setting.
    LightSetting lightSettingSnapshot() const
    {
        std::lock_guard lock(m_lightingLock);
        return m_lightSetting;
    }
    virtual void SetAudioLightSetting(const AudioLightSetting& setting) { m_audioLightSetting = setting; }
    virtual AudioLightSetting GetAudioLightSetting() const { return m_audioLightSetting; }
    virtual void SelectKey(int index) { m_selectedKey = index; }
    int selectedKey() const { return m_selectedKey; }
    virtual void FeedAudioSpectrum(const int* /*bands*/, int /*count*/) {}
    virtual void FeedAudioLevels(const int* /*levels*/, int /*count*/) {}

    // --- Live lighting ----------------------------------------------------
    bool softwareLighting() const { return m_softwareLighting.load(); }
    void setSoftwareLighting(bool on)
    {
        m_softwareLighting.store(on);
        m_leds.noteChange(); // the frames start or stop
    }
    // The device streams frames now (the item's frame timer runs only then).
    virtual bool wantsLiveFrames() const { return softwareLighting(); }
    LedState& leds() { return m_leds; }
    const LedState& leds() const { return m_leds; }
    ReactiveKeys& reactive() { return m_reactive; }
    std::recursive_mutex& lightingLock() const { return m_lightingLock; }
    // Held by work that reads the device into the profile data or changes
    // it (on the work queue); the window reads the profile data under it, and
    // only when it can take it at once, so it never waits for the device.
    std::recursive_mutex& modelLock() const { return m_modelLock; }

    // The per-LED effects of the profile's light list (entry i for LED i).
    void SetLedRecords(std::vector<LightListEntry> records);
    std::vector<LightListEntry> ledRecords() const;
    // The per-LED animators: restarted when a lighting setting is applied,
    // one pass per lighting-thread tick otherwise (for the kinds that run
    // them). Each device keeps its own animator state.
    void RestartLedAnimators(std::chrono::milliseconds now);
    void RunLedAnimatorPasses(int passes, std::chrono::milliseconds now);

    // The 512-byte frame for the current LED state (brightness applied), LED
    // i at position i unless the kind places its LEDs otherwise.
    virtual LedFrame BuildFrame(std::size_t* length = nullptr) const;
    // The LEDs differ from the last frame sent (or none was sent yet).
    bool LedFrameChanged() const;
    // The device list's frame timer sleeps while the frame stays as it is:
    // it arms the watch, looks once more, and the next change of an LED or of
    // the lighting setting calls the listener once, on the changing thread.
    void setFrameChangeListener(std::function<void()> listener) { m_leds.setChangeListener(std::move(listener)); }
    void watchFrameChange() { m_leds.watchForChange(); }

    // --- Workers ----------------------------------------------------------
    // Opens the event interface reached by `link` on `path` and starts its
    // thread (restarting it when already open).
    bool AttachEventInterface(Link link, const std::string& path);
    void DetachEventInterface(Link link);

    // The lighting thread: runs the setting's effect steps on their timing,
    // sleeping between them; idles while the channel is closed or the
    // synchronised lighting drives the LEDs.
    void StartLightingThread();
    void StopLightingThread();
    bool lightingThreadRunning() const { return m_lightingThread.running(); }
    // Wakes the lighting thread so a changed setting takes effect at once.
    void wakeLightingThread();

    // Stops the lighting and event threads, each within its bound.
    void StopWorkers();
    // Threads still running, including any that overran its stop bound and
    // was left to end on its own: while not 0 the object must not be freed.
    int liveWorkerCount() const;

protected:
    CQuillonUSBDevice(DeviceServices services, DeviceKind kind);
    // Not public: DeviceDeleter stops the threads before destruction starts.
    virtual ~CQuillonUSBDevice();
    friend struct DeviceDeleter;

    // Posts an observer call to the UI thread (callable from any thread).
    template <typename Call>
    void notify(Call call)
    {
        m_services.dispatcher.post([this, call] {
            if (m_observer)
                call(*m_observer);
        });
    }
    // Calls the observer now on the UI thread; from the device's work queue
    // the call is posted to the UI thread instead.
    template <typename Call>
    void notifyNow(Call call)
    {
        if (m_work.onQueueThread()) {
            notify(std::move(call));
            return;
        }
        if (m_observer)
            call(*m_observer);
    }

    // An event code from the device, on its event thread. 1025: the device
    // changed its settings and asks for a read-back.
    virtual void HandleEventCode(std::uint16_t code);

    // One step of the lighting thread. The base runs the common effects; the
    // kinds run their own steps for KindFirst..KindThird and PerLed.
    virtual void RunLightingStep(LightingStep step, std::chrono::milliseconds now);
    // The passes (1 ms ticks) that went by since the last call, after the
    // step; kinds whose row says so run their per-LED animators that often.
    virtual void RunEveryPass(int passes, std::chrono::milliseconds now);
    virtual const char* lightingThreadExitLine() const { return "MS灯光线程设定退出"; }
    // The mode-to-step table of this kind.
    virtual std::span<const LightingStep> modeSteps() const { return kBaseModeSteps; }

    // Reads the 6 status bytes (after checking the wireless link) and hands
    // them on; the kinds decide when to call it.
    bool ReadStatusBytes(bool checkLink);
    // The keyboard's and mouse's status read: nothing while closed or while
    // status polling is suppressed, and nothing while the link is down.
    void ReadPowerStatusOverLink();
    // Channel open, on the receiver, and the receiver reports the link.
    bool IsLinkedThroughReceiver();
    // The pad's and headset's status read: no link test, and the main window
    // is told status byte 4 (message 3329).
    void ReadPowerStatusAndReport();
    void publishPowerStatus(const PowerStatusBytes& status);

    EffectSetting effectSetting() const;

    // The 37-byte information block, in the form the interface answers;
    // false when the channel is closed or the read failed.
    bool ReadInfoBlock(std::array<std::uint8_t, device_info::kSize>& info);
    // The macro list of the data folder (see ReadMacroList).
    std::optional<MacroList> ReadMacroList() const;
    // Builds the macro block of `macros` (list indices, in upload order)
    // from their files and writes it: 0 when written or when there is
    // nothing to write (an empty list, or a macro list that cannot be read),
    // a positive count of events that do not fit `capacity` bytes (nothing
    // sent), -1 when the block cannot be built or the transfer failed.
    int WriteMacroImage(const std::vector<int>& macros, std::size_t capacity);
    // The events of `macros` from their files; nothing to write (an empty
    // list, a macro list that cannot be read) gives an empty list, an index
    // the list does not hold nothing.
    std::optional<std::vector<MacroEvents>> macroRecords(const std::vector<int>& macros) const;
    // Loads the factory settings into the current profile data; false when
    // the kind has none.
    bool LoadDefaultProfileObject();
    // Tells the view that the model changed, from any thread.
    void postRefresh();
    // For a kind that sends its LEDs its own way instead of the stream: what
    // went out, so LedFrameChanged compares with it (nothing after a failure).
    void noteFrameSent(const LedFrame& frame, int result)
    {
        std::lock_guard lock(m_frameMutex);
        if (result == CommandResult::Ok)
            m_lastSentFrame = frame;
        else
            m_lastSentFrame.reset();
    }

    DeviceServices m_services;
    DeviceObserver* m_observer = nullptr;
    HostEffects m_effects;

private:
    void lightingLoop(const StopEvent& stop);
    std::chrono::milliseconds lightingNow() const { return m_services.lightingClock.now(); }

    CommandChannel m_channel;
    EventInterfaces m_events;

    std::string m_pageLayoutFile;
    std::string m_kindName;
    std::string m_lightConfigName;
    std::string m_profileName;
    bool m_profileSaveKept = true;
    std::filesystem::path m_dataFolder;
    std::filesystem::path m_defaultDataFolder;

    DeviceIdentity m_identity;
    DeviceKind m_kind;            // follows the identity (a receiver kind while on it)
    const DeviceKindEntry& m_kindEntry; // of the device class
    int m_readBackDelayMs;
    std::uint16_t m_role = 0;
    int m_keyCount = 0;
    int m_itemIndex = -1;
    int m_optionRow = -1;
    int m_selectedKey = -1;
    FunctionPage m_functionPage = kFirstFunctionPage;
    int m_lightIndex = 0;
    bool m_wirelessCapable = false;
    std::atomic<bool> m_onReceiver{false};
    std::atomic<bool> m_statusPollSuppressed{false};
    std::atomic<bool> m_softwareLighting{true};
    std::atomic<bool> m_windowActive{false};
    std::atomic<bool> m_controlLight{true};
    bool m_preview = true;

    LedState m_leds;
    std::vector<LightListEntry> m_ledRecords;
    std::vector<LedEffectParams> m_ledEffects; // m_ledRecords as the animators take them
    LedAnimators m_ledAnimators;
    std::vector<std::uint8_t> m_ledMap;
    mutable std::mutex m_frameMutex;
    std::optional<LedFrame> m_lastSentFrame;
    ReactiveKeys m_reactive;

    LightSetting m_lightSetting;
    AudioLightSetting m_audioLightSetting;

    mutable std::mutex m_statusMutex;
    PowerStatusBytes m_powerStatus{};
    std::atomic<bool> m_hasPowerStatus{false};

    mutable std::recursive_mutex m_modelLock;
    mutable std::recursive_mutex m_lightingLock;

    std::atomic<int> m_liveLightingThreads{0};
    StopEvent m_lightingWake;
    Worker m_lightingThread;
    // Last, so it is destroyed first: its jobs use everything above.
    DeviceWorkQueue m_work;
};

} // namespace vantorix
