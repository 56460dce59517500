#pragma once

#include "devices/quillon_usb_device.h"

namespace vantorix {

// The lit mouse pad: lighting only, by cable.
class CQuillonMousePadDevice final : public CQuillonUSBDevice {
public:
    explicit CQuillonMousePadDevice(DeviceServices services);
    const char* GetClass() const override { return "QuillonMousePadDevice"; }

    void ReadPowerStatus() override;

private:
    ~CQuillonMousePadDevice() override = default; // DeviceDeleter stops the threads first
};

} // namespace vantorix
