#pragma once

#include <memory>
#include <string>

#include "hid_backend.h"

namespace vantorix {

// Arrivals and removals of hidraw nodes as the device manager of the system
// (udev) announces them, once it has set up the node and its permissions.
// Null, with the reason in `why`, where udev does not run (containers, some
// minimal systems) or its monitor cannot be opened.
std::unique_ptr<HidChangeMonitor> openUdevChangeMonitor(std::string* why);

} // namespace vantorix
