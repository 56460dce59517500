#pragma once

#include <array>
#include <atomic>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "devicelink/key_block.h"
#include "devicelink/keyboard_settings_record.h"
#include "devices/keyboard_key_map.h"
#include "devices/keyboard_system_settings.h"
#include "devices/quillon_usb_device.h"
#include "profiles/keyboard_profiledata.h"
#include "profiles/light_names.h"
#include "screen/frame_store.h"
#include "screen/keyboard_screen.h"
#include "screen/screen_upload.h"

namespace vantorix {

// A keyboard, by cable or through its receiver (the same object): its key
// tables, settings record, key assignments, macros and custom colour groups,
// and the live frames of the two host-driven modes. The keyboard animates
// every other effect itself, so it has no lighting thread.
class CQuillonKeyboardDevice final : public CQuillonUSBDevice {
public:
    // The page's logical key positions; a key the keyboard lacks maps here.
    static constexpr std::size_t kLogicalKeys = 170;
    static constexpr std::uint8_t kNoSlot = 255;
    // Per-key colours of a custom colour group.
    static constexpr std::uint8_t kCustomColourMode = 20;
    static constexpr std::uint8_t kHostModeFirst = keyboard_record::kHostDrivenCodeA;
    static constexpr std::uint8_t kHostModeSecond = keyboard_record::kHostDrivenCodeB;

    explicit CQuillonKeyboardDevice(DeviceServices services);
    const char* GetClass() const override { return "QuillonKeyboardDevice"; }

    void ReadPowerStatus() override;
    bool IsWirelessLinked() override;

    // The keyboard animates its own effects; the host sends frames only in
    // the two host-driven modes.
    bool wantsLiveFrames() const override;

    // --- The operation table ----------------------------------------------
    // After the keyboard was attached: its tables, the profile, its settings
    // record, the page, then the profile's settings written back (the
    // keyboard's clock set with them).
    void OnDeviceReady() override;
    // The keyboard changed its settings by itself: the record read again
    // (the profile too when it said so), the page refreshed.
    void ReadBackSettings() override;
    int LoadProfile() override;
    int ApplyLightSetting() override;
    void RefreshPage() override;
    void DropStaleMacroKeys() override;
    void RestoreDefaults() override;
    std::vector<int> ListUsedMacros() const override;
    // 1 when written; 0 while the channel is closed or the keyboard's tables
    // are unknown; the channel's failure otherwise.
    int WriteKeyBlock(int bank, const std::vector<KeyAssignmentEntry>& keys) override;
    int WriteKeys(int bank) override;
    // 0 when written (or nothing to write, or the channel is closed), the
    // count of events that do not fit, or -1 when the transfer failed.
    int WriteMacroBlock(const std::vector<int>& macros) override;
    std::optional<std::size_t> ReadMacroCapacity() override;
    // Only the slot matters to the keyboard: the record's active slot is the
    // one the keyboard last reported, so a write never switches it back. 1
    // when written, 0 while closed, the channel's failure otherwise.
    int WriteDeviceSettings(int profileSlot, int byte0, int flag, int screenWidth, int screenHeight) override;
    void LoadNameLists() override;
    int PushLedFrame() override;
    LedFrame BuildFrame(std::size_t* length = nullptr) const override;
    void SetLightSetting(const LightSetting& setting) override;
    void SetAudioLightSetting(const AudioLightSetting& setting) override;
    CKeyboardProfiledata* profileData() override { return &m_profile; }

    // --- The keyboard's own operations --------------------------------------
    // Reads the information block, key slot table and LED index table and
    // rebuilds the logical key maps, finding a key the host reassigned by
    // what the host wrote for it; false when the channel is closed or a
    // read failed (the maps then stay as they were).
    bool ReadKeyTables();
    // Reads the active slot and the 48-byte record into the model and the
    // profile (saved). 1, or the channel's failure.
    int ReadSettingsRecord();

    // The custom colour groups of mode 20.
    void UseCustomGroup(int group);
    void LoadCustomGroup();
    void ReloadCustomGroup();
    void FillCustomGroup(bool on);
    // LED `led` takes the setting's colour; the channel's result, 0 when
    // nothing was written (another mode, or no group shown).
    int SetKeyCustomColour(int led);
    // The group's colours (brightness applied) to the keyboard; the
    // channel's result, 0 outside mode 20. A failed write is the caller's
    // to retry later.
    int WriteCustomGroup();
    // The group the lighting panel shows, once one was loaded or chosen.
    std::optional<int> shownCustomGroup() const { return m_shownGroup; }

    // --- The colour screen (keyboards that have one) -----------------------
    // Its frames; the geometry comes with the key tables.
    KeyboardScreen& screen() { return m_screen; }
    const KeyboardScreen& screen() const { return m_screen; }
    // The frame files of this keyboard's data folder.
    FrameStore frameStore() const { return FrameStore(dataFolder(), defaultDataFolder()); }
    // The current frame to the keyboard's screen, then the settings record
    // (the current list shown, one frame). -1, nothing sent, through the
    // receiver or without a screen; the channel's failure otherwise; 1 when
    // done. Progress is told on the calling thread.
    int UploadFrame(const UploadProgress& progress = {});
    // Both lists' frames from their files (list 1 first), after the
    // settings record with both counts. Results as UploadFrame.
    int UploadAllFrames(const UploadProgress& progress = {});
    // Milliseconds between frames: kept in the model and the profile (saved);
    // the keyboard gets it with the next settings record.
    int frameInterval() const
    {
        std::lock_guard lock(m_recordMutex);
        return m_frameInterval;
    }
    void SetFrameInterval(int milliseconds);

    // --- The model, for the page and the command line ----------------------
    const std::vector<KeyAssignmentEntry>& keyList() const { return m_keyList; }
    // Stores the key list in the profile (saved); the device is written by
    // WriteKeys.
    void SetKeyList(std::vector<KeyAssignmentEntry> keys);
    SystemWords systemWords() const
    {
        std::lock_guard lock(m_recordMutex);
        return m_systemWords;
    }
    // Stores the system settings in the profile (saved); the device is
    // written by WriteDeviceSettings.
    void SetSystemWords(const SystemWords& words);
    // The key repeat of the factory profile, which the page's reset brings
    // back; SetSystemWords with it (the keyboard does not keep the repeat).
    static constexpr int kFactoryRepeat = 20;
    static constexpr int kFactoryRepeatDelay = 1;
    void ResetRepeat();
    std::uint8_t keySlotOf(std::size_t key) const { return key < kLogicalKeys ? m_keyToSlot[key] : kNoSlot; }
    std::uint8_t ledIndexOf(std::size_t key) const { return key < kLogicalKeys ? m_keyToLed[key] : kNoSlot; }
    int activeSlot() const { return m_activeSlot.load(); }
    KeyboardSettingsRecord settingsCache() const;
    const std::vector<BuiltinEffect>& builtinEffectList() const { return m_builtinEffects; }
    const std::vector<std::string>& macroNames() const { return m_macroNames; }
    const std::vector<std::string>& userEffectNameList() const { return m_userEffectNames; }
    // The lighting zones (language keys) the lighting panel offers; loaded
    // with the name lists.
    const std::vector<std::string>& lightZones() const { return m_lightZones; }

protected:
    // 1025 asks for a read-back, 1026 also for the profile; 0x10xx and 0x11xx
    // name the active slot (and byte 17) and refresh the page.
    void HandleEventCode(std::uint16_t code) override;

private:
    ~CQuillonKeyboardDevice() override = default; // DeviceDeleter stops the threads first

    // The model's key list as the key block sees it.
    std::vector<PlacedKey> placedKeys(const std::vector<KeyAssignmentEntry>& keys) const;
    std::optional<std::size_t> macroCount() const;
    // The 512-byte colour table of the LED colours, brightness applied or not.
    enum class Brightness { Applied, Ignored };
    std::vector<std::uint8_t> colourTable(Brightness brightness) const;
    int writeColourTable(const std::vector<std::uint8_t>& table);
    // The LED colours into the profile as the shown group's colours (saved).
    void storeShownGroup();
    void loadGroupIntoLeds(int group);
    void takeProfileModel();
    KeyboardSettings settingsToWrite(std::uint8_t activeSlot, const LightSetting& light) const;
    // The mode codes of the lighting name list, loaded once; callable from the
    // thread that writes the device.
    std::vector<std::uint8_t> modeCodesSnapshot();
    // Each logical key's factory triple and the triple the host last wrote
    // for it, from the key list (the profile's before one was loaded).
    std::vector<KnownKey> knownKeys();
    void rebuildKeyMaps(std::span<const std::uint8_t> keyMap, std::span<const std::uint8_t> ledMap);

    CKeyboardProfiledata m_profile;
    std::vector<KeyAssignmentEntry> m_keyList;
    SystemWords m_systemWords{};
    int m_frameInterval = 0;

    std::size_t m_keySlots = 0;                 // K: the keyboard's key slots
    std::vector<std::uint8_t> m_keySlotTable;   // 3K bytes as read
    std::array<std::uint8_t, kLogicalKeys> m_keyToSlot;
    std::array<std::uint8_t, kLogicalKeys> m_keyToLed;

    // Guards what a device write reads while the window or the event thread
    // changes it: the cache, the system words, the frame interval, the codes.
    mutable std::mutex m_recordMutex;
    KeyboardSettingsRecord m_cache{};
    std::atomic<int> m_activeSlot{0};
    std::atomic<bool> m_deviceChanged{false};

    std::optional<int> m_shownGroup;
    std::vector<BuiltinEffect> m_builtinEffects;
    std::vector<std::uint8_t> m_modeCodes;
    std::vector<std::string> m_macroNames;
    std::vector<std::string> m_userEffectNames;
    std::vector<std::string> m_lightZones;
    KeyboardScreen m_screen;
};

} // namespace vantorix
