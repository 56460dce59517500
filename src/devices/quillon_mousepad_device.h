#pragma once

#include <array>
#include <cstdint>

#include "devices/accessory_device.h"
#include "profiles/basic_profiledata.h"

namespace vantorix {

// The lit mouse pad: lighting only, by cable; its status bytes report the
// phone lying on it. Its LED frames go out as the live-lighting stream.
class CQuillonMousePadDevice final : public AccessoryDevice {
public:
    explicit CQuillonMousePadDevice(DeviceServices services);
    const char* GetClass() const override { return "QuillonMousePadDevice"; }

    // Reads the information block (while the channel is open), then loads
    // the profile, shows it and starts the lighting thread.
    void OnDeviceReady() override;

    CBasicProfiledata* profileData() override { return &m_profile; }
    // The information block read at the last OnDeviceReady (zeros before).
    const std::array<std::uint8_t, kDeviceInfoLength>& deviceInfo() const { return m_deviceInfo; }

private:
    ~CQuillonMousePadDevice() override = default; // DeviceDeleter stops the threads first

    CBasicProfiledata m_profile;
    std::array<std::uint8_t, kDeviceInfoLength> m_deviceInfo{};
};

} // namespace vantorix
