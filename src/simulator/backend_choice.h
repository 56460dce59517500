#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "devicelink/hid_backend.h"

namespace vantorix {

// The HID interfaces a program talks to: the simulated products named in
// `simulatedProducts` ("all", "none", or names separated by commas) when it
// is set, the machine's hidraw nodes otherwise. The simulated products keep
// no log of what they receive. nullptr, and the reason in `error`, for an
// unknown product name.
std::unique_ptr<HidBackend> ChooseHidBackend(const std::optional<std::string_view>& simulatedProducts,
                                             std::string* error);

} // namespace vantorix
