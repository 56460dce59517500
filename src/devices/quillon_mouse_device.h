#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <initializer_list>
#include <optional>
#include <string>
#include <vector>

#include "devicelink/device_info.h"
#include "devicelink/dpi_scale.h"
#include "devicelink/key_block.h"
#include "devicelink/mouse_settings_record.h"
#include "devices/mouse_lighting_steps.h"
#include "devices/quillon_usb_device.h"
#include "lighting/user_lighting_player.h"
#include "profiles/light_names.h"
#include "profiles/mouse_profiledata.h"

namespace vantorix {

// The mouse, by cable or through its receiver (the same object): its profile
// (lighting, DPI stages, polling rate, keys), the records that carry it to
// the mouse, what the mouse reports back, and the lighting it shows.
//
// Operations run on the caller's thread and are synchronous; they return the
// house results (1 success, 0 or a negative channel code failure) unless
// they say otherwise. The notification and lighting threads only change the
// cached settings, the LEDs and the ripple state.
class CQuillonMouseDevice final : public CQuillonUSBDevice {
public:
    // The profile's key list has one entry per logical button, in this order;
    // the button's key slot on the mouse is found by its factory triple.
    static constexpr std::size_t kLogicalButtonCount = 11;
    static constexpr std::uint8_t kAbsentButton = 170; // the mouse has no such button
    static constexpr std::array<KeyTriple, kLogicalButtonCount> kFactoryButtons{{
        {0x10, 0x01, 0x00}, // left
        {0x10, 0x02, 0x00}, // right
        {0x10, 0x04, 0x00}, // middle
        {0x10, 0x10, 0x00}, // forward
        {0x10, 0x08, 0x00}, // back
        {0x13, 0x01, 0x00}, // DPI up
        {0x13, 0x02, 0x00}, // DPI down
        {0x13, 0x03, 0x00}, // DPI cycle
        {0xA0, 0x1B, 0x00}, // game mode
        {0x16, 0x90, 0x01}, // M8
        {0x14, 0x78, 0x02}, // fire
    }};
    // The language keys that name the logical buttons.
    static constexpr std::array<const char*, kLogicalButtonCount> kButtonNameKeys{
        "mouse_key_left", "mouse_key_right", "mouse_key_middle", "mouse_key_forward",
        "mouse_key_back", "mouse_key_DPI_add", "mouse_key_DPI_sub", "mouse_key_DPI_loop",
        "keyboard_key_GM", "mouse_key_M8_key", "mouse_key_fire_key"};

    static constexpr std::size_t kStageCount = mouse_record::kStageCount;
    static constexpr int kPollingRateCount = 5;
    // The rate behind each polling-rate option, as the page labels them.
    static constexpr std::array<int, kPollingRateCount> kPollingRatesHz{125, 250, 500, 1000, 2000};
    // Modes 0-9 are the mouse's own effects; from 10 on the host plays the
    // user lighting effects, the first of them at 10.
    static constexpr int kBuiltinEffectCount = mouse_record::kFirstHostMode;
    static constexpr int kRecoilPatternCount = 4;

    explicit CQuillonMouseDevice(DeviceServices services, int initialValue = -1);
    const char* GetClass() const override { return "QuillonMouseDevice"; }

    int initialValue() const { return m_initialValue; }

    // --- Device operations ------------------------------------------------
    // Reads the information block and the factory key map, and maps the
    // logical buttons. Fails (the map left as it was) when the mouse reports
    // more than 170 key slots.
    int ReadCapabilities();
    // ReadCapabilities, LoadProfile, RefreshPage, then the lighting thread.
    void OnDeviceReady() override;
    void ReadBackSettings() override { ReadSettingsBack(); }
    // Takes the mouse's lighting and active DPI stage into the profile and
    // saves it; the direction and the stage values stay the host's.
    int ReadSettingsBack();
    void ReadPowerStatus() override;
    bool IsWirelessLinked() override;

    int LoadProfile() override;
    // The base's files, with the user effects looked up in the model's
    // element of the lighting config after the ten built-in modes.
    void LoadProfileFiles() override;
    CBasicProfiledata* profileData() override { return &m_profile; }
    // The model's default profile becomes the current one and is saved; the
    // caller then writes keys and settings to the mouse.
    void RestoreDefaults() override;
    void RefreshPage() override;
    void LoadNameLists() override;
    int ApplyLightSetting() override;
    void SetLightSetting(const LightSetting& setting) override;

    // Macro keys whose macro no longer exists get their factory assignment
    // back (and the profile is saved when any did).
    void DropStaleMacroKeys() override;
    std::vector<int> ListUsedMacros() const override;
    // 1, or 0 when the mouse is absent or a read fails; a failed write gives
    // the channel's code.
    int WriteKeyBlock(int bank, const std::vector<KeyAssignmentEntry>& keys) override;
    int WriteKeys(int bank) override;
    // 0 sent, -1 absent or a transfer failed, n > 0: nothing sent, the
    // block is n - 1 whole events over the mouse's macro memory (the count
    // the user is shown is n).
    int WriteMacroBlock(const std::vector<int>& macros) override;
    std::optional<std::size_t> ReadMacroCapacity() override;
    int WriteDeviceSettings(int profileSlot, int byte0, int flag, int screenWidth, int screenHeight) override;
    // The four recoil patterns of the data folder, in pieces of 56 bytes.
    int UploadRecoil();

    // --- What the page shows ----------------------------------------------
    const std::array<std::uint8_t, device_info::kSize>& deviceInfo() const { return m_info; }
    const DpiScale& dpiScale() const { return m_dpiScale; }
    int stageDpi(int position) const { return DpiOfPosition(m_dpiScale, position); }
    int stagePositionOfText(std::string_view text) const { return PositionOfDpiText(m_dpiScale, text); }
    // Key slot of each logical button (kAbsentButton: none).
    const std::array<std::uint8_t, kLogicalButtonCount>& buttonSlots() const { return m_buttonSlots; }
    bool buttonPresent(std::size_t button) const;

    std::vector<KeyAssignmentEntry> keyList() const { return m_keyList; }
    void setKeyList(std::vector<KeyAssignmentEntry> keys);
    // The assignment of the key being edited (SelectKey).
    void setSelectedKeyAssignment(const KeyAssignment& assignment);
    std::vector<KeyAssignmentEntry> secondKeyList() const { return m_secondKeyList; }
    void setSecondKeyList(std::vector<KeyAssignmentEntry> keys);

    std::vector<DpiStage> dpiStages() const { return m_dpiStages; }
    // Stores the list in the object and the profile (not saved).
    void setDpiStages(std::vector<DpiStage> stages);
    // The profile's active stage (0..4).
    int activeStage();
    void setActiveStage(int stage);
    // The stage list with stage `stage` present (extended with empty stages).
    std::vector<DpiStage> dpiStagesWith(int stage) const;

    // One stage changed (the list extended to hold it), stored in the object
    // and the profile; the caller saves and writes.
    void setStagePosition(int stage, std::uint16_t position); // the X position only
    void setStageEnabled(int stage, bool enabled);
    void setStageColour(int stage, std::uint8_t red, std::uint8_t green, std::uint8_t blue);

    SystemWords systemWords() const { return m_systemWords; }
    void setSystemWords(const SystemWords& words);
    // A file's index outside the five options counts as the first.
    int pollingRate() const;
    // An index outside the five options counts as the first.
    void setPollingRate(int index);
    // The pointer values of the system record; they live in the profile and
    // on the page only, the mouse is not told.
    int pointerSpeed() const { return highHalf(m_systemWords[0]); }
    int doubleClickTime() const { return lowHalf(m_systemWords[0]); }
    bool pointerPrecision() const { return lowHalf(m_systemWords[1]) != 0; }
    bool scrollsPage() const { return highHalf(m_systemWords[1]) != 0; }
    int wheelLines() const { return lowHalf(m_systemWords[2]); }
    void setPointerSpeed(int speed);
    void setDoubleClickTime(int milliseconds);
    void setPointerPrecision(bool on);
    // Page scrolling and the wheel lines are set together.
    void setScrolling(bool page, int lines);

    // The mouse's settings as last read or set, and the copy taken before the
    // last read-back.
    // A copy: the notification thread changes the cache too.
    MouseSettingsReadBack settingsCache() const
    {
        std::lock_guard lock(lightingLock());
        return m_cache;
    }
    const MouseSettingsReadBack& previousSettingsCache() const { return m_previousCache; }

    const std::optional<std::vector<std::string>>& macroNames() const { return m_macroNames; }
    const std::vector<BuiltinEffect>& builtinEffects() const { return m_builtinEffects; }
    const std::vector<std::string>& areaNames() const { return m_areaNames; }
    const std::vector<std::string>& userEffectNames() const { return m_userEffectNames; }
    // The language key (built-in) or name (user effect) of the current mode.
    std::string currentEffectName() const;

    CMouseProfiledata& profile() { return m_profile; }

    // --- Lighting ---------------------------------------------------------
    MouseLightingSteps& steps() { return m_steps; }
    UserLightingPlayer& userLighting() { return m_player; }
    // Where the key-press ripple takes its wheel positions (tests fix it).
    void setRandomSource(std::function<std::uint8_t()> source) { m_random = std::move(source); }

    // Notification codes of the mouse.
    static constexpr std::uint16_t kEventSettingsChanged = 0x0401;
    static constexpr std::uint16_t kEventKeyFlash = 0x0403;
    static constexpr std::uint8_t kEventProfile = 0x10; // low nibble: active profile
    static constexpr std::uint8_t kEventProfileAndStage = 0x11; // and bits 4-7: active DPI stage
    // The ripple effect, which the key-press flash starts.
    static constexpr std::uint8_t kRippleMode = 6;

protected:
    void HandleEventCode(std::uint16_t code) override;
    void RunLightingStep(LightingStep step, std::chrono::milliseconds now) override;
    void RunEveryPass(int passes, std::chrono::milliseconds now) override;
    std::span<const LightingStep> modeSteps() const override;

private:
    ~CQuillonMouseDevice() override = default; // DeviceDeleter stops the threads first

    // Runs the commands in order, each after the link check (an exchange
    // only through the receiver); stops at the first failure and returns
    // its result. A closed channel sends nothing.
    int runCommands(std::initializer_list<std::function<int()>> commands);
    // Reads the information block again (before each upload).
    int readInfo();
    void takeProfile();
    void mapButtons();
    std::vector<PlacedKey> placedKeys(const std::vector<KeyAssignmentEntry>& keys) const;
    std::vector<std::uint8_t> modeCodes() const;
    std::size_t macroCapacity() const;
    void storeCache(const LightSetting& setting);
    void changeStage(int stage, const std::function<void(DpiStage&)>& change);
    // The stage with its positions held to the sensor's range, once the
    // mouse has told it.
    DpiStage heldStage(DpiStage stage) const;
    // The system record keeps two values in each word.
    enum class SystemHalf { Low, High };
    void setSystemHalf(std::size_t word, SystemHalf half, int value);

    int m_initialValue;
    CMouseProfiledata m_profile;

    std::array<std::uint8_t, device_info::kSize> m_info{};
    DpiScale m_dpiScale;
    std::array<std::uint8_t, key_block::kMaxSize> m_defaultKeyMap{};
    std::size_t m_keySlots = 0;
    std::array<std::uint8_t, kLogicalButtonCount> m_buttonSlots{};

    std::vector<KeyAssignmentEntry> m_keyList;
    std::vector<KeyAssignmentEntry> m_secondKeyList;
    std::vector<DpiStage> m_dpiStages;
    SystemWords m_systemWords{};

    MouseSettingsReadBack m_cache;
    MouseSettingsReadBack m_previousCache;

    std::optional<std::vector<std::string>> m_macroNames; // none: no macro list
    std::vector<std::string> m_macroGuids;
    std::vector<BuiltinEffect> m_builtinEffects;
    std::vector<std::string> m_areaNames;
    std::vector<std::string> m_userEffectNames;

    MouseLightingSteps m_steps;
    UserLightingPlayer m_player;
    std::function<std::uint8_t()> m_random;
};

} // namespace vantorix
