#include "device_data_folder.h"

#include <system_error>

#include "platform/debug_line.h"
#include "platform/folders.h"

namespace vantorix {

std::filesystem::path EnsureDeviceDataFolder(const std::filesystem::path& userDataFolder,
                                             std::string_view folderName)
{
    if (userDataFolder.empty() || !IsPlainFileName(folderName))
        return {};
    const std::filesystem::path folder = userDataFolder / folderName;
    std::error_code error;
    std::filesystem::create_directories(folder, error);
    if (error)
        debugLine("device data folder not created: " + folder.string() + ": " + error.message());
    return folder;
}

} // namespace vantorix
