#include "quillon_keyboard_device.h"

namespace vantorix {

CQuillonKeyboardDevice::CQuillonKeyboardDevice(DeviceServices services)
    : CQuillonUSBDevice(services, DeviceKind::Keyboard)
{
}

void CQuillonKeyboardDevice::ReadPowerStatus()
{
    ReadPowerStatusOverLink();
}

bool CQuillonKeyboardDevice::IsWirelessLinked()
{
    return IsLinkedThroughReceiver();
}

} // namespace vantorix
