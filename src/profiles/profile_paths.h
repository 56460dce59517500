#pragma once

#include <filesystem>
#include <string_view>

namespace vantorix {

// File names of the profile layer. Every name taken from a document or a
// device (profile identifier, "Guid", folder name) must be a plain file name
// (IsPlainFileName); anything else gives an empty path, which the profile
// data ignores and which reads as a missing file.

inline constexpr std::string_view kProfileExtension = ".Json";
inline constexpr std::string_view kLightConfigExtension = ".config";
inline constexpr std::string_view kEffectExtension = ".light";
inline constexpr std::string_view kDefaultLightFileName = "default_light.json";

// folder / (name + extension), or an empty path when name or the whole file
// name is not plain.
std::filesystem::path fileInFolder(const std::filesystem::path& folder, std::string_view name,
                                   std::string_view extension);

// The default profile of a device: DefaultDataFolder() / (folder name + ".Json").
std::filesystem::path defaultProfilePath(std::string_view deviceFolderName);

// A profile file of the device data folder: folder / (identifier + ".Json").
std::filesystem::path profileFilePath(const std::filesystem::path& deviceFolder, std::string_view profileId);

// The lighting config file: folder / (config name + ".config").
std::filesystem::path lightConfigFilePath(const std::filesystem::path& deviceFolder, std::string_view configName);

// A user lighting effect file: folder / (Guid + ".light").
std::filesystem::path effectFilePath(const std::filesystem::path& deviceFolder, std::string_view guid);

// "default_light.json" in the default data folder.
std::filesystem::path defaultLightNamesPath();

} // namespace vantorix
