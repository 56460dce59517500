#pragma once

#include "devices/quillon_usb_device.h"

namespace vantorix {

// The lit mouse pad: lighting only, by cable.
class CQuillonMousePadDevice : public CQuillonUSBDevice {
public:
    explicit CQuillonMousePadDevice(DeviceServices services);
    const char* GetClass() const override { return "QuillonMousePadDevice"; }

    void ReadPowerStatus() override;

protected:
    // The per-LED animators run on every pass of the lighting thread.
    void RunEveryPass(int passes, std::chrono::milliseconds now) override { RunLedAnimatorPasses(passes, now); }
};

} // namespace vantorix
