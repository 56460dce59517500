#pragma once

#include "devices/quillon_usb_device.h"

namespace vantorix {

// The USB headset.
class CQuillonZA6533Device final : public CQuillonUSBDevice {
public:
    explicit CQuillonZA6533Device(DeviceServices services);
    const char* GetClass() const override { return "QuillonZA6533Device"; }

    void ReadPowerStatus() override;

private:
    ~CQuillonZA6533Device() override = default; // DeviceDeleter stops the threads first
};

} // namespace vantorix
