#pragma once

#include <filesystem>
#include <string>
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

// Whether asking for a folder name may hand the kind's own folder to the
// model that asks.
enum class FolderClaim {
    Look, // nothing is recorded: an untaken kind folder is named provisionally
    Take, // the device is attached: an untaken kind folder becomes its model's
};

// The file in the user's data folder that says which model owns each
// kind's folder: {"<kind name>": "<model>"}.
inline constexpr std::string_view kDeviceFoldersFileName = "DeviceFolders.json";

// The folder name of a device of kind `kindName` and model `model` ("kb-b").
// Two devices of one kind (the two keyboard generations) would otherwise
// share a folder and write each other's profiles over: the kind's own folder
// ("keyboard", where the files of earlier versions are) belongs to the first
// model that took it, every other model gets "<kind>-<model>" of its own. A
// model that is not known keeps the kind's folder.
std::string DeviceFolderName(const std::filesystem::path& userDataFolder, std::string_view kindName,
                             std::string_view model, FolderClaim claim);

} // namespace vantorix
