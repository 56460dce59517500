#pragma once

#include "devices/quillon_usb_device.h"

namespace vantorix {

// The USB headset.
class CQuillonZA6533Device : public CQuillonUSBDevice {
public:
    explicit CQuillonZA6533Device(DeviceServices services);
    const char* GetClass() const override { return "QuillonZA6533Device"; }

    void ReadPowerStatus() override;

protected:
    // The per-LED animators run on every pass of the lighting thread.
    void RunEveryPass(int passes, std::chrono::milliseconds now) override { RunLedAnimatorPasses(passes, now); }
};

} // namespace vantorix
