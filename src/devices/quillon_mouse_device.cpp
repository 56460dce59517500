#include "quillon_mouse_device.h"

namespace vantorix {

CQuillonMouseDevice::CQuillonMouseDevice(DeviceServices services, int initialValue)
    : CQuillonUSBDevice(services, DeviceKind::Mouse), m_initialValue(initialValue)
{
}

void CQuillonMouseDevice::ReadPowerStatus()
{
    ReadPowerStatusOverLink();
}

bool CQuillonMouseDevice::IsWirelessLinked()
{
    return IsLinkedThroughReceiver();
}

} // namespace vantorix
