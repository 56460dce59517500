#pragma once

#include <string_view>

#include "cli/device_session.h"

namespace vantorix::cli {

// Whether `name` is a device folder name ("keyboard", "mouse", "MousePad",
// "HD", or a model's own such as "keyboard-kb-b" where two models of a kind
// were attached): the folder of a device's files in the user's data folder.
bool IsDeviceFolderName(std::string_view name, const std::filesystem::path& userData = UserDataFolder());

// Runs `use` on a device object of the kind whose folder is `folderName`,
// made as the program makes it before the device is attached: the selected
// profile of that folder loaded, no device behind it. What `use` changes is
// saved in the same files the window uses. kExitFailed, with the reason on
// standard error, for a name that is no device folder.
int RunWithDeviceFiles(std::string_view folderName, const DeviceUse& use, const SessionFolders& folders = {});

// For a command "<name> <action> <device> ...": `use` on the device files
// when <device> is a folder name (no device written), on the attached device
// otherwise.
int RunOnDeviceOrFiles(const CliOptions& options, HidBackend& backend, const DeviceUse& use);

} // namespace vantorix::cli
