#pragma once

#include "devices/quillon_usb_device.h"

namespace vantorix {

// The mouse, by cable or through its receiver (the same object). Its power
// status and link test are the keyboard's.
class CQuillonMouseDevice final : public CQuillonUSBDevice {
public:
    explicit CQuillonMouseDevice(DeviceServices services, int initialValue = -1);
    const char* GetClass() const override { return "QuillonMouseDevice"; }

    void ReadPowerStatus() override;
    bool IsWirelessLinked() override;

    int initialValue() const { return m_initialValue; }

private:
    ~CQuillonMouseDevice() override = default; // DeviceDeleter stops the threads first
    int m_initialValue;
};

} // namespace vantorix
