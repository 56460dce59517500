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

bool CQuillonKeyboardDevice::wantsLiveFrames() const
{
    const std::uint8_t mode = lightSetting().selectItem;
    return softwareLighting() && (mode == kHostModeFirst || mode == kHostModeSecond);
}

} // namespace vantorix
