#include "profile_list_file.h"

#include <algorithm>
#include <system_error>
#include <vector>

#include "platform/folders.h"
#include "profiles/file_problems.h"
#include "profiles/json_file.h"
#include "profiles/json_get.h"
#include "profiles/profile_id.h"
#include "profiles/profile_names.h"
#include "profiles/profile_paths.h"
#include "profiles/user_json_file.h"

namespace vantorix {
namespace {

// The identifiers of the profile files in a folder, in the order they were
// made (an identifier is the time it was made); `except` is not one.
std::vector<std::string> profileFileIds(const std::filesystem::path& folder, const std::filesystem::path& except)
{
    std::vector<std::string> ids;
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(folder, error)) {
        const std::filesystem::path& file = entry.path();
        std::error_code notRegular;
        if (file.extension() != kProfileExtension || !entry.is_regular_file(notRegular)
            || std::filesystem::equivalent(file, except, notRegular))
            continue;
        const std::string id = file.stem().string();
        if (!id.empty() && IsPlainFileName(id))
            ids.push_back(id);
    }
    std::sort(ids.begin(), ids.end());
    return ids;
}

// List entries for the profile files found in the folder (the default
// profile, were it kept there, is none of them): each named as its
// file names itself, unless that name is unusable ("profile<n>" then) or
// taken ("(1)" appended, as for an import). Files that are no profile
// document are left out; reading them is left to whoever opens them.
Json::Value entriesOfProfileFiles(const std::filesystem::path& folder, const std::filesystem::path& defaultProfile)
{
    struct Found {
        std::string id;
        std::string name; // empty until given
    };
    std::vector<Found> found;
    for (std::string& id : profileFileIds(folder, defaultProfile)) {
        const JsonFileContent content = readJsonFileContent(profileFilePath(folder, id));
        if (content.state != JsonFileState::Read || !content.document.isObject())
            continue;
        found.push_back({std::move(id), jsonText(content.document, "profilename")});
    }
    // Names the files carry first, so that a nameless file never takes one.
    std::vector<std::string> names;
    for (Found& profile : found) {
        if (CheckProfileName(profile.name) != NameCheck::Ok)
            profile.name.clear();
        else if (HasProfileName(names, profile.name))
            profile.name = ImportProfileName(profile.name, names);
        if (!profile.name.empty())
            names.push_back(profile.name);
    }
    Json::Value entries(Json::arrayValue);
    for (Found& profile : found) {
        if (profile.name.empty()) {
            profile.name = NewProfileName(names);
            names.push_back(profile.name);
        }
        entries.append(profileListEntry(profile.name, profile.id));
    }
    return entries;
}

} // namespace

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
    // The list went missing or was unreadable (and set aside) while the
    // profiles themselves are still there: they are listed again.
    if (Json::Value found = entriesOfProfileFiles(deviceFolder, defaultProfile); !found.empty()) {
        Json::Value list(Json::objectValue);
        const std::string first = jsonText(found[0], "profileUUID");
        list["profilelist"] = std::move(found);
        list["profileselect"] = 0;
        if (!writejsonFile(deviceFolder / kProfileListFileName, list))
            return std::nullopt;
        return first;
    }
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

bool repairProfileEntries(const std::filesystem::path& deviceFolder, Json::Value& list,
                          const std::filesystem::path& defaultProfile)
{
    const Json::Value& entries = jsonMember(list, "profilelist");
    std::vector<Json::ArrayIndex> broken;
    for (Json::ArrayIndex i = 0; i < jsonSize(entries); ++i)
        if (!IsPlainFileName(jsonText(jsonElement(entries, i), "profileUUID")))
            broken.push_back(i);
    if (broken.empty())
        return true;

    Json::Value repaired = list;
    std::vector<std::filesystem::path> made;
    auto forget = [&made] {
        // The list does not name them: nothing is left behind.
        std::error_code ignored;
        for (const std::filesystem::path& file : made)
            std::filesystem::remove(file, ignored);
        return false;
    };
    for (const Json::ArrayIndex index : broken) {
        Json::Value& entry = jsonMakeObject(jsonSlot(jsonSlot(repaired, "profilelist"), index));
        // Each new file is written before the next identifier is made, so
        // no two entries get one identifier.
        const std::string id = MakeProfileId(deviceFolder);
        Json::Value profile = readjsonFile(defaultProfile);
        jsonMakeObject(profile);
        profile["profilename"] = jsonText(entry, "profilename");
        profile["profileUUID"] = id;
        const std::filesystem::path file = profileFilePath(deviceFolder, id);
        if (!writejsonFile(file, profile))
            return forget();
        made.push_back(file);
        entry["profileUUID"] = id;
    }
    const std::filesystem::path listFile = deviceFolder / kProfileListFileName;
    if (!writejsonFile(listFile, repaired))
        return forget();
    list = std::move(repaired);
    reportFileProblem({FileProblem::Repaired, listFile, {}});
    return true;
}

std::optional<std::string> SelectedProfileId(const std::filesystem::path& deviceFolder,
                                             const std::filesystem::path& defaultProfile)
{
    std::optional<Json::Value> list = readUserJsonFile(deviceFolder / kProfileListFileName);
    if (!list || !repairProfileEntries(deviceFolder, *list, defaultProfile))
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
