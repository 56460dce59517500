#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "devicelink/hid_backend.h"

namespace vantorix::cli {

// What the doctor looks at besides the devices; the machine's own by
// default, a fixture in tests.
struct DoctorSystem {
    std::filesystem::path root = "/"; // udev rule folders and /proc below it
    // Whether somebody owns a name on the session bus; nullopt: no session bus.
    std::function<std::optional<bool>(const char* name)> busNameOwned;
    // Whether an XEmbed notification area runs (the X11 system tray).
    std::function<bool()> xembedTray;
};

// One line per finding about what stands between the user and each attached
// supported device, whether the udev rule is installed, and about the
// desktop the program needs.
std::vector<std::string> Diagnose(HidBackend& backend, const DoctorSystem& system);

} // namespace vantorix::cli
