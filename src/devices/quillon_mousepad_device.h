#pragma once

#include "devices/quillon_usb_device.h"

namespace vantorix {

// The lit mouse pad: lighting only, by cable.
class CQuillonMousePadDevice : public CQuillonUSBDevice {
public:
    explicit CQuillonMousePadDevice(DeviceServices services);
    const char* GetClass() const override { return "QuillonMousePadDevice"; }

    void ReadPowerStatus() override;
};

} // namespace vantorix
