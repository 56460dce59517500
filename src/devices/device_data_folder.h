#pragma once

#include <filesystem>
#include <string_view>

namespace vantorix {

// The data folder of a device: the user's data folder, then the device's
// folder name (its kind name). Each missing level is created in turn; a
// level that cannot be made leaves the path as it is, so that the first
// save there fails and is reported instead of writing somewhere else. An
// empty user folder or a folder name that is not a plain file name gives an
// empty path: no files for that device.
std::filesystem::path EnsureDeviceDataFolder(const std::filesystem::path& userDataFolder,
                                             std::string_view folderName);

} // namespace vantorix
