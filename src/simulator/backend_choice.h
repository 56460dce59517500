#pragma once

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "devicelink/hid_backend.h"

namespace vantorix {

// The HID interfaces a program talks to: the simulated products named in
// `simulatedProducts` ("all", "none", or names separated by commas) when it
// is set, the machine's hidraw nodes otherwise. The simulated products keep
// no log of what they receive, and keep their memory in
// SimulatorMemoryFolder() from one run to the next, as real devices do; a
// fresh folder gives factory contents. nullptr, and the reason in `error`,
// for an unknown product name.
std::unique_ptr<HidBackend> ChooseHidBackend(const std::optional<std::string_view>& simulatedProducts,
                                             std::string* error);

// Where the demo's simulated devices keep their memory:
// $XDG_STATE_HOME/Vantorix/simulator/.
std::filesystem::path SimulatorMemoryFolder();

} // namespace vantorix
