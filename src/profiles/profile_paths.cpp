/*
 * Maps names to files in known folders. Each per-kind helper is fileInFolder with a fixed folder
 * and extension. A name that is not a plain file name yields an empty path instead of a path
 * outside the folder.
 */
#include "profile_paths.h"

#include <string>

#include "platform/folders.h"

namespace vantorix {

std::filesystem::path fileInFolder(const std::filesystem::path& folder, std::string_view name,
                                   std::string_view extension)
{
    std::string fileName(name);
    fileName += extension;
    // The bare name and the joined file name are checked separately, and failing either one gives
    // the empty path. Callers must treat an empty path as a rejected name.
    if (!IsPlainFileName(name) || !IsPlainFileName(fileName))
        return {};
    return folder / fileName;
}

std::filesystem::path defaultProfilePath(std::string_view deviceFolderName)
{
    return fileInFolder(DefaultDataFolder(), deviceFolderName, kProfileExtension);
}

std::filesystem::path profileFilePath(const std::filesystem::path& deviceFolder, std::string_view profileId)
{
    return fileInFolder(deviceFolder, profileId, kProfileExtension);
}

std::filesystem::path lightConfigFilePath(const std::filesystem::path& deviceFolder, std::string_view configName)
{
    return fileInFolder(deviceFolder, configName, kLightConfigExtension);
}

std::filesystem::path effectFilePath(const std::filesystem::path& deviceFolder, std::string_view guid)
{
    return fileInFolder(deviceFolder, guid, kEffectExtension);
}

std::filesystem::path defaultLightNamesPath()
{
    // The file name here is a constant, so it bypasses the plain-name check the other helpers
    // apply.
    return DefaultDataFolder() / std::string(kDefaultLightFileName);
}

} // namespace vantorix
