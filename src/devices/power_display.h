#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "devicelink/power_status.h"

namespace vantorix {

// What a device's power item shows for a set of status bytes.
struct PowerDisplay {
    bool layoutVisible = false;     // "device_power_Layout": wireless-capable devices only
    int progressValue = 100;        // "device_Power_progress": 100 minus the charge
    std::string valueText;          // "device_power_value", e.g. "85%"
    std::string statusImage;        // "device_power_status"
    bool wirelessLogoVisible = false; // "device_wuxian_logo"
    std::string phoneTextKey;       // "device_phone_type" text (mouse pads only)
    std::string phoneImage;         // "device_phone_type" image (mouse pads only)
};

PowerDisplay MakePowerDisplay(const PowerStatusBytes& status, bool wirelessCapable, bool isMousePad);

// Readable names for the command line and debug output.
const char* PowerStateName(std::uint8_t state);
const char* PhoneTypeName(std::uint8_t phone);

} // namespace vantorix
