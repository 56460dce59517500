#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "devicelink/light_record.h"
#include "devices/accessory_lighting_steps.h"
#include "devices/quillon_usb_device.h"
#include "lighting/user_lighting_player.h"
#include "profiles/basic_profiledata.h"
#include "profiles/light_names.h"

namespace vantorix {

// The names a lit accessory lists on its pages.
struct AccessoryNameLists {
    std::vector<std::string> macroNames;      // "orbex_macro.config"
    std::vector<BuiltinEffect> builtinEffects; // "default_light.json", this model's entry
    std::vector<std::string> areaNames;
    std::vector<std::string> userEffectNames; // "orbex_light.config", this model's entry
};

// What the mouse pad and the headset share: lighting only, a 21-byte
// settings record (written at slot x 64, read back at profile x 49), a
// lighting thread with three own steps of the same kind and the user
// lighting player, and a profile whose lighting they keep.
//
// Every operation runs on the caller's thread; WriteDeviceSettings and
// ReadBackSettings talk to the device and may take as long as the channel's
// time-outs.
class AccessoryDevice : public CQuillonUSBDevice {
public:
    // --- Profile ----------------------------------------------------------
    // The base's files, then the name lists; the effect list shows the
    // built-in effects, then this model's user effects.
    void LoadProfileFiles() override;
    // Loads the profile and applies its lighting. Returns 1, or 0 when no
    // profile file could be named (the factory settings are then shown).
    int LoadProfile() override;
    // The factory profile into the current one, saved and shown. The caller
    // writes the device afterwards (RestoreDefaultsAndWrite).
    void RestoreDefaults() override;
    // Also into the profile data (saved by SaveProfile).
    void SetLightSetting(const LightSetting& setting) override;
    int ApplyLightSetting() override;

    // --- Device -----------------------------------------------------------
    // The record with the cached mode's device code and the inverted speed at
    // profileSlot x 64, between BeginConfig and EndConfig. Only the slot is
    // used. 1, or the first failing transfer's result.
    int WriteDeviceSettings(int profileSlot, int byte0, int flag, int screenWidth, int screenHeight) override;
    // Reads the active profile and its record; the record's lighting becomes
    // the device's (saved in the profile) and the page shows it; message 3328
    // tells the main window the active profile.
    void ReadBackSettings() override;
    // Status bytes to the power item; message 3329 carries byte 4.
    void ReadPowerStatus() override { ReadPowerStatusAndReport(); }
    void TriggerKeys() override { reactive().TriggerKeysBelow(ledCount()); }

    void LoadNameLists() override;
    void RefreshPage() override;

    const LightRecord& settingsCache() const { return m_cache; }
    const LightRecord& previousCache() const { return m_previousCache; }
    const AccessoryNameLists& nameLists() const { return m_names; }
    // The catalogue's model index: which entry of the name documents is ours.
    int modelIndex() const;

protected:
    AccessoryDevice(DeviceServices services, DeviceKind kind, AccessoryWave wave);

    void RunLightingStep(LightingStep step, std::chrono::milliseconds now) override;
    // Loads the profile, shows it and starts the lighting thread.
    void loadShowAndLight();

private:
    // The kinds always have their profile data.
    CBasicProfiledata& profile() { return *profileData(); }
    // The device codes of the built-in effects, by effect index.
    std::vector<std::uint8_t> modeCodes();

    LightRecord m_cache{};
    LightRecord m_previousCache{};
    AccessoryNameLists m_names;
    AccessoryLightingSteps m_steps;
    UserLightingPlayer m_player;
};

} // namespace vantorix
