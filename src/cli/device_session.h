#pragma once

#include <filesystem>
#include <functional>
#include <string>

#include "cli/cli_options.h"
#include "devicelink/hid_backend.h"
#include "devices/quillon_usb_device.h"
#include "platform/folders.h"

namespace vantorix::cli {

class DeviceHost;

// What a command does with the device once it is ready; returns the exit code.
using DeviceUse = std::function<int(CQuillonUSBDevice& device)>;

// Where the device's files are: the program's own folders unless a test
// names others.
struct SessionFolders {
    std::filesystem::path userData = UserDataFolder();
    std::filesystem::path defaultData = DefaultDataFolder();
};

// Attaches one device the way the program does: a device manager on an event
// loop of its own, with each device's data folder in the user's data folder,
// finds the device named by `wanted` (a product name or a command interface
// path), waits until the manager has run its device-ready operation (the
// profile loaded, the device's records read), runs `use` on the loop's thread,
// then stops the manager, which closes the device. Failures to find or ready
// the device are reported on standard error and give kExitFailed.
int RunWithDevice(HidBackend& backend, const std::string& wanted, const DeviceUse& use,
                  const SessionFolders& folders = {});

// A command about one device: inside the program (a command it runs for the
// tool), on the program's device object; else refused while the program runs
// and owns the machine's devices (two processes reading one device's replies
// would take each other's), else RunWithDevice on the command's first
// argument. Simulated devices belong to each process alone, so they are
// always used.
int RunDeviceCommand(const CliOptions& options, HidBackend& backend, const DeviceUse& use);

// RunDeviceCommand's path inside the program: finds the command interface
// that `wanted` names among the host's interfaces and runs `use` on the
// program's device object for it, on that device's work queue. kExitFailed,
// with the reason, when the program has no such device open.
int RunOnHostDevice(DeviceHost& host, const std::string& wanted, const DeviceUse& use);

} // namespace vantorix::cli
