#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "devices/quillon_usb_device.h"

namespace vantorix::cli {

// The effect list a device's lighting panel shows: its built-in effects (the
// hidden ones keep their places), then its user effects.
struct DeviceEffects {
    std::vector<std::string> names; // language text keys, user effect names
    std::vector<bool> visible;
    std::vector<std::uint8_t> modeCodes; // device code of each built-in effect
};

// As the device loaded them from its name lists; empty for a device without
// lighting.
DeviceEffects EffectsOf(const CQuillonUSBDevice& device);

// The shown effect indices as ranges, "0-9, 12, 14-15".
std::string ShownEffectRanges(const DeviceEffects& effects);

} // namespace vantorix::cli
