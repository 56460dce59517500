#include "quillon_za6533_device.h"

namespace vantorix {

CQuillonZA6533Device::CQuillonZA6533Device(DeviceServices services)
    : CQuillonUSBDevice(services, DeviceKind::Headset)
{
}

void CQuillonZA6533Device::ReadPowerStatus()
{
    ReadPowerStatusAndReport();
}

} // namespace vantorix
