#include "profile_list_file.h"

#include "platform/folders.h"
#include "profiles/json_file.h"
#include "profiles/json_get.h"
#include "profiles/profile_id.h"
#include "profiles/profile_paths.h"
#include "profiles/user_json_file.h"

namespace vantorix {

Json::Value profileListEntry(std::string_view name, std::string_view id)
{
    Json::Value entry(Json::objectValue);
    entry["profilename"] = std::string(name);
    entry["profileUUID"] = std::string(id);
    entry["profileislink"] = 0;
    entry["profilelinkmame"] = "";
    return entry;
}

std::optional<std::string> createFirstProfile(const std::filesystem::path& deviceFolder,
                                              const std::filesystem::path& defaultProfile)
{
    const std::string id = MakeProfileId(deviceFolder);
    Json::Value list(Json::objectValue);
    list["profilelist"].append(profileListEntry(kFirstProfileName, id));
    list["profileselect"] = 0;
    if (!writejsonFile(deviceFolder / kProfileListFileName, list))
        return std::nullopt;

    Json::Value profile = readjsonFile(defaultProfile);
    jsonMakeObject(profile);
    profile["profilename"] = std::string(kFirstProfileName);
    profile["profileUUID"] = id;
    if (!writejsonFile(profileFilePath(deviceFolder, id), profile))
        return std::nullopt;
    return id;
}

std::optional<std::string> SelectedProfileId(const std::filesystem::path& deviceFolder,
                                             const std::filesystem::path& defaultProfile)
{
    const std::optional<Json::Value> list = readUserJsonFile(deviceFolder / kProfileListFileName);
    if (!list)
        return std::nullopt;
    const Json::Value& entries = jsonMember(*list, "profilelist");
    const Json::ArrayIndex count = jsonSize(entries);
    if (count == 0)
        return createFirstProfile(deviceFolder, defaultProfile);
    int selected = jsonInt(*list, "profileselect");
    if (selected < 0 || static_cast<Json::ArrayIndex>(selected) >= count)
        selected = 0;
    std::string id = jsonText(jsonElement(entries, static_cast<Json::ArrayIndex>(selected)), "profileUUID");
    if (!IsPlainFileName(id))
        return std::nullopt;
    return id;
}

} // namespace vantorix
