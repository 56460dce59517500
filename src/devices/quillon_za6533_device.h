#pragma once

#include <string>
#include <vector>

#include "devices/accessory_device.h"
#include "profiles/za6533_profiledata.h"

namespace vantorix {

// The USB headset on the ZA6533 audio chip. Its LEDs take output reports of
// their own (report id 0xFF) instead of the live-lighting stream; its sound
// settings live in the profile beside the lighting.
class CQuillonZA6533Device final : public AccessoryDevice {
public:
    explicit CQuillonZA6533Device(DeviceServices services);
    const char* GetClass() const override { return "QuillonZA6533Device"; }

    // Loads the profile, shows it and starts the lighting thread.
    void OnDeviceReady() override;
    // The lighting as AccessoryDevice loads it, then the sound state: the
    // eight settings, the current equaliser curve and the custom curve names.
    int LoadProfile() override;
    // The LEDs as twelve output reports (each value scaled by its LED's
    // brightness and held at 247), while host-driven lighting is on. A report
    // that fails does not stop the others; the result is the first failure,
    // else 1.
    int PushLedFrame() override;

    CZa6533Profiledata* profileData() override { return &m_profile; }
    const HeadsetSettings& headsetSettings() const { return m_sound; }
    // The ten bands of the equaliser the settings select (the custom curve
    // at the custom index for type 13).
    const std::vector<int>& equaliserBands() const { return m_equaliser; }
    const std::vector<std::string>& customCurveNames() const { return m_customNames; }

private:
    ~CQuillonZA6533Device() override = default; // DeviceDeleter stops the threads first

    CZa6533Profiledata m_profile;
    HeadsetSettings m_sound;
    std::vector<int> m_equaliser;
    std::vector<std::string> m_customNames;
};

} // namespace vantorix
