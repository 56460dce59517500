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

// The screen size a mouse's settings record carries: the command line has no
// desktop, so the one the device holds is written back unchanged. Empty for
// other kinds and when the device does not say.
ScreenSize HeldScreenSize(CQuillonUSBDevice& device);

} // namespace vantorix::cli
