#pragma once

#include <optional>
#include <string>

#include <json/value.h>

#include "devices/quillon_usb_device.h"

namespace vantorix::cli {

// What the device itself holds: its active slot and that slot's settings
// record, read now and decoded with the record decoders; the lighting under
// the profile's key names ("SelectItem", "Light", ...), the rest under names
// of the same form. nullopt, and the reason in `error`, when the device did
// not answer or is of no kind with a settings record.
std::optional<Json::Value> ReadReportedSettings(CQuillonUSBDevice& device, std::string* error);

} // namespace vantorix::cli
