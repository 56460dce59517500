/*
 * Names and creates each device's data folder under the user's data folder, keeping a JSON record
 * of which model owns each kind's plain folder. EnsureDeviceDataFolder builds and creates the
 * path; DeviceFolderName picks the name from the record and writes a claim only when asked to take
 * the folder.
 */
#include "device_data_folder.h"

#include <system_error>

#include "platform/debug_line.h"
#include "platform/folders.h"
#include "profiles/json_file.h"
#include "profiles/user_json_file.h"

namespace vantorix {

std::filesystem::path EnsureDeviceDataFolder(const std::filesystem::path& userDataFolder,
                                             std::string_view folderName)
{
    if (userDataFolder.empty() || !IsPlainFileName(folderName))
        return {};
    const std::filesystem::path folder = userDataFolder / folderName;
    std::error_code error;
    std::filesystem::create_directories(folder, error);
    // A failure is only logged; the path is still returned.
    if (error)
        debugLine("device data folder not created: " + folder.string() + ": " + error.message());
    return folder;
}

std::string DeviceFolderName(const std::filesystem::path& userDataFolder, std::string_view kindName,
                             std::string_view model, FolderClaim claim)
{
    const std::string kindFolder(kindName);
    if (model.empty() || userDataFolder.empty())
        return kindFolder;
    const std::filesystem::path file = userDataFolder / kDeviceFoldersFileName;
    // An unreadable record is set aside and read as empty: the next device
    // to attach takes the kind's folder again.
    const std::optional<Json::Value> read = readUserJsonFile(file);
    Json::Value owners = read.value_or(Json::Value());
    const Json::Value owner = owners.isObject() ? owners.get(kindFolder, Json::Value()) : Json::Value();
    // With an owner recorded, that model gets the kind folder and any other gets "<kind>-<model>",
    // e.g. "keyboard-kb-b".
    if (owner.isString() && !owner.asString().empty())
        return owner.asString() == model ? kindFolder : kindFolder + "-" + std::string(model);
    // A claim is written only when the record read returned a value.
    if (claim == FolderClaim::Take && read) {
        if (!owners.isObject())
            owners = Json::Value(Json::objectValue);
        owners[kindFolder] = std::string(model);
        std::error_code ignored;
        std::filesystem::create_directories(userDataFolder, ignored);
        writejsonFile(file, owners);
    }
    return kindFolder;
}

} // namespace vantorix
