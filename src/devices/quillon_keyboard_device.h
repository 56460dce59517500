#pragma once

#include "devices/quillon_usb_device.h"

namespace vantorix {

// A keyboard, by cable or through its receiver (the same object).
class CQuillonKeyboardDevice final : public CQuillonUSBDevice {
public:
    explicit CQuillonKeyboardDevice(DeviceServices services);
    const char* GetClass() const override { return "QuillonKeyboardDevice"; }

    void ReadPowerStatus() override;
    bool IsWirelessLinked() override;

    // The keyboard animates its own effects; the host sends frames only in
    // the two host-driven modes.
    bool wantsLiveFrames() const override;
    static constexpr std::uint8_t kHostModeFirst = 29;
    static constexpr std::uint8_t kHostModeSecond = 30;

private:
    ~CQuillonKeyboardDevice() override = default; // DeviceDeleter stops the threads first
};

} // namespace vantorix
