/*
 * Drives the headset in three parts. Start-up loads the profile and sound settings before it
 * starts the sound, the page and the lighting thread. Resetting to defaults carries the custom
 * curves across. The LED push turns the LED state into headset LED output reports. Loading the
 * profile runs the base lighting load before the sound state reads the same profile.
 */
#include "quillon_za6533_device.h"

#include <algorithm>

#include "audio/conf_lib_choice.h"
#include "devicelink/headset_led_report.h"

namespace vantorix {

CQuillonZA6533Device::CQuillonZA6533Device(DeviceServices services)
    : AccessoryDevice(services, DeviceKind::Headset, kHeadsetWave)
{
}

void CQuillonZA6533Device::OnDeviceReady()
{
    // The profile first: what the endpoints report then takes its place.
    LoadProfile();
    // A library is made here only when none was set beforehand and the sound has not started, so a
    // library given through setConfLib or a running sound is kept.
    if (!m_sound.hasLibrary() && !m_sound.started()) {
        const SoundView& view = m_sound.view();
        m_sound.setLibrary(MakeConfLib(identity().path, identity().vendorId, identity().productId, view.settings,
                                       view.bands));
    }
    m_sound.StartSound();
    RefreshPage();
    StartLightingThread();
}

int CQuillonZA6533Device::LoadProfile()
{
    const int result = AccessoryDevice::LoadProfile();
    m_sound.LoadFromProfile();
    return result;
}

void CQuillonZA6533Device::RestoreDefaults()
{
    // The custom curves are the user's own work, not part of a profile's
    // factory state.
    const CustomCurveSections kept = m_profile.customCurveSections();
    // The curves are read before the base reset and written back after it, so both the saved
    // profile and the reloaded sound state keep them.
    AccessoryDevice::RestoreDefaults();
    m_profile.setCustomCurveSections(kept);
    SaveProfile();
    m_sound.LoadFromProfile();
}

int CQuillonZA6533Device::PushLedFrame()
{
    if (!softwareLighting())
        return CommandResult::Ok;
    HeadsetLedFrame values;
    // Caps the loop at the report's LED count, so a device with more LEDs cannot index past the
    // frame arrays.
    const int count = std::min(ledCount(), static_cast<int>(headset_led_report::kLedCount));
    for (int i = 0; i < count; ++i) {
        const LedColour led = leds().led(i);
        values.red[i] = HeadsetLedValue(led.red, led.brightness);
        values.green[i] = HeadsetLedValue(led.green, led.brightness);
        values.blue[i] = HeadsetLedValue(led.blue, led.brightness);
    }
    const LedFrame frame = BuildFrame();
    int result = CommandResult::Ok;
    for (const HeadsetLedReport& report : BuildHeadsetLedReports(values)) {
        const int sent = channel().WriteOutputReport(report);
        // Only the first failing write is kept as the result, and the later reports are still
        // sent.
        if (sent != CommandResult::Ok && result == CommandResult::Ok)
            result = sent;
    }
    noteFrameSent(frame, result);
    return result;
}

} // namespace vantorix
