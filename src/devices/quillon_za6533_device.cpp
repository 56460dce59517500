#include "quillon_za6533_device.h"

#include <algorithm>

#include "devicelink/headset_led_report.h"

namespace vantorix {

CQuillonZA6533Device::CQuillonZA6533Device(DeviceServices services)
    : AccessoryDevice(services, DeviceKind::Headset, kHeadsetWave)
{
}

void CQuillonZA6533Device::OnDeviceReady()
{
    loadShowAndLight();
}

int CQuillonZA6533Device::LoadProfile()
{
    const int result = AccessoryDevice::LoadProfile();
    m_sound = m_profile.headsetSettings();
    m_equaliser = m_sound.eqType == kCustomEqType ? m_profile.customCurve(m_sound.customEqSelectIndex)
                                                  : m_profile.presetCurve(m_sound.eqType);
    m_customNames = m_profile.customCurveNames();
    return result;
}

int CQuillonZA6533Device::PushLedFrame()
{
    if (!softwareLighting())
        return CommandResult::Ok;
    HeadsetLedFrame values;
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
        if (sent != CommandResult::Ok && result == CommandResult::Ok)
            result = sent;
    }
    noteFrameSent(frame, result);
    return result;
}

} // namespace vantorix
