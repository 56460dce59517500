#include "quillon_mousepad_device.h"

namespace vantorix {

CQuillonMousePadDevice::CQuillonMousePadDevice(DeviceServices services)
    : CQuillonUSBDevice(services, DeviceKind::MousePad)
{
}

void CQuillonMousePadDevice::ReadPowerStatus()
{
    ReadPowerStatusAndReport();
}

} // namespace vantorix
