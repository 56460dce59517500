#pragma once

#include <memory>
#include <string>
#include <vector>

#include "audio/headset_sound.h"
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

    // Loads the profile, starts the sound settings on the headset's audio
    // endpoints (the first time) or reads them again, shows it all and
    // starts the lighting thread.
    void OnDeviceReady() override;
    // The factory profile, except that the user's custom equaliser curves
    // and their names stay.
    void RestoreDefaults() override;
    // The lighting as AccessoryDevice loads it, then the sound state: the
    // eight settings, the current equaliser curve and the custom curve names.
    int LoadProfile() override;
    // The LEDs as twelve output reports (each value scaled by its LED's
    // brightness and held at 247), while host-driven lighting is on. A report
    // that fails does not stop the others; the result is the first failure,
    // else 1.
    int PushLedFrame() override;

    CZa6533Profiledata* profileData() override { return &m_profile; }
    const HeadsetSettings& headsetSettings() const { return m_sound.view().settings; }
    // The ten bands of the equaliser the settings select (the custom curve
    // at the custom index for type 13).
    std::vector<int> equaliserBands() const { return {m_sound.view().bands.begin(), m_sound.view().bands.end()}; }
    const std::vector<std::string>& customCurveNames() const { return m_sound.view().curveNames; }

    // The sound settings. Their operations talk to the sound server: they run
    // on the device's work queue, under the model lock.
    HeadsetSound& sound() { return m_sound; }
    const HeadsetSound& sound() const { return m_sound; }
    // The library the sound settings use; by default the one MakeConfLib
    // picks for the headset's path when the sound starts.
    void setConfLib(std::shared_ptr<AudioConfLib> library) { m_sound.setLibrary(std::move(library)); }

private:
    ~CQuillonZA6533Device() override = default; // DeviceDeleter stops the threads first

    CZa6533Profiledata m_profile;
    HeadsetSound m_sound{m_profile, [this] { SaveProfile(); }};
};

} // namespace vantorix
