#pragma once

#include "devices/quillon_usb_device.h"

namespace vantorix {

// A keyboard, by cable or through its receiver (the same object).
class CQuillonKeyboardDevice : public CQuillonUSBDevice {
public:
    explicit CQuillonKeyboardDevice(DeviceServices services);
    const char* GetClass() const override { return "QuillonKeyboardDevice"; }

    void ReadPowerStatus() override;
    bool IsWirelessLinked() override;
};

} // namespace vantorix
