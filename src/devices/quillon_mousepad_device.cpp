/*
 * Reads the pad's information block within one configuration exchange when the channel is open and
 * configuration begins, then loads, shows and lights the profile in every case.
 */
#include "quillon_mousepad_device.h"

namespace vantorix {

CQuillonMousePadDevice::CQuillonMousePadDevice(DeviceServices services)
    : AccessoryDevice(services, DeviceKind::MousePad, kPadWave)
{
}

void CQuillonMousePadDevice::OnDeviceReady()
{
    CommandChannel& link = channel();
    if (link.isOpen() && link.BeginConfig() == CommandResult::Ok) {
        link.ReadDeviceInfo(m_deviceInfo);
        link.EndConfig();
    }
    loadShowAndLight();
}

} // namespace vantorix
