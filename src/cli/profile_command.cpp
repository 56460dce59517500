/*
 * Implements the `profile` actions on a device's profile list in its data folder, for an attached
 * device or a device folder's files. RunProfile checks the action and the number of arguments
 * after the device against kActions. Its DeviceUse then loads a ProfileList and dispatches in
 * useProfiles. Rename, copy with a name, export, select and delete first make the named item
 * current, because the list methods act on the current item. Select, and deleting the selected
 * profile, make an attached device switch through followSelection; with no open channel, only the
 * files change.
 */
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include <json/writer.h>

#include "cli/cli_commands.h"
#include "cli/cli_output.h"
#include "cli/device_session.h"
#include "cli/offline_device.h"
#include "profiles/profile_list.h"
#include "profiles/profile_names.h"

namespace vantorix::cli {

namespace {

using Arguments = std::vector<std::string>;

int fail(const std::string& message)
{
    // Returns kExitFailed so that callers can return its result directly.
    std::fprintf(CliErr(), "vantorix-cli: profile: %s\n", message.c_str());
    return kExitFailed;
}

// The item named `name` (case ignored, as names are compared); nothing, told,
// when there is none.
std::optional<int> itemNamed(const ProfileList& list, const std::string& name)
{
    // Returns the first name SameProfileName accepts. A miss is reported here, so callers only
    // return kExitFailed.
    const std::vector<std::string>& names = list.names();
    for (std::size_t i = 0; i < names.size(); ++i)
        if (SameProfileName(names[i], name))
            return static_cast<int>(i);
    fail("no profile named '" + name + "'");
    return std::nullopt;
}

// What a profile write to an attached device gave, as an exit code.
int writtenResult(const ProfileWriteResult& written)
{
    // The checks run in order: refused first, then a positive macro count (for 12, "12 events too
    // many"), then the plain write result.
    if (written.refused)
        return fail("this profile cannot be written to the device: its macros do not fit into the device's macro "
                    "memory (" + std::to_string(*written.macros) + "); the device keeps the profile it had");
    if (written.macros.value_or(0) > 0)
        return fail("the macros do not fit into the device (" + std::to_string(*written.macros) + " events too many)");
    return written.ok() ? kExitOk : fail("writing the profile to the device failed");
}

// The device follows the list's selection; a device known only by its
// files has nothing to write.
int followSelection(CQuillonUSBDevice& device, ProfileList& list)
{
    // The device switches to the list's selected identifier. On refusal, the list reselects the
    // profile the device reports, so both agree; if that name is not in the list, the selection is
    // left as it was.
    if (!device.channel().isOpen())
        return kExitOk;
    const ProfileWriteResult written = device.SwitchProfile(list.selectedId(), {});
    // Refused, the device kept its profile: so does the list.
    if (written.refused)
        if (const int kept = list.IndexOf(device.GetProfileName()); kept >= 0)
            list.Select(kept);
    return writtenResult(written);
}

std::string addedFailure(const ProfileList::Added& result)
{
    // Reused by rename for its file-name case. Added and NotSaved both fall through to the generic
    // text.
    switch (result.status) {
    case ProfileList::AddStatus::Full:
        return "a device keeps at most " + std::to_string(kMaxNewProfiles) + " profiles made with new";
    case ProfileList::AddStatus::NotAProfile:
    case ProfileList::AddStatus::OtherDevice:
        return "the file is " + DescribeDocument(result.found) + ", not a profile of this device; nothing was imported";
    case ProfileList::AddStatus::NotAFileName:
        return "the name would not be a plain file name of at most " + std::to_string(kMaxProfileNameBytes) + " bytes";
    case ProfileList::AddStatus::NoSelection:
        return "no profile is selected";
    case ProfileList::AddStatus::NotSaved:
    case ProfileList::AddStatus::Added:
        break;
    }
    return "the profile could not be saved";
}

// Prints the new item's name, or tells why there is none.
int added(const ProfileList& list, ProfileList::Added result)
{
    if (result.status != ProfileList::AddStatus::Added)
        return fail(addedFailure(result));
    std::fprintf(CliOut(), "%s\n", list.names()[static_cast<std::size_t>(result.index)].c_str());
    return kExitOk;
}

// "*" marks list.current(). The JSON "id" is the stem of the profile's file name.
int listProfiles(ProfileList& list, bool json)
{
    Json::Value rows(Json::arrayValue);
    for (std::size_t i = 0; i < list.names().size(); ++i) {
        const bool selected = static_cast<int>(i) == list.current();
        if (!json) {
            std::fprintf(CliOut(), "%s %s\n", selected ? "*" : " ", list.names()[i].c_str());
            continue;
        }
        Json::Value row;
        row["name"] = list.names()[i];
        row["id"] = list.ProfileFilePath(static_cast<int>(i)).stem().string();
        row["selected"] = selected;
        rows.append(row);
    }
    if (json) {
        Json::StreamWriterBuilder builder;
        builder["indentation"] = "  ";
        builder["emitUTF8"] = true;
        std::fprintf(CliOut(), "%s\n", Json::writeString(builder, rows).c_str());
    }
    return kExitOk;
}

int rename(ProfileList& list, const std::string& from, const std::string& to)
{
    const std::optional<int> item = itemNamed(list, from);
    if (!item)
        return kExitFailed;
    // Rename acts on the current item, so the named item is made current first.
    list.setCurrent(*item);
    switch (list.Rename(to)) {
    case ProfileList::RenameResult::Renamed:
        return kExitOk;
    case ProfileList::RenameResult::Taken:
        return fail("the name '" + to + "' is already taken");
    case ProfileList::RenameResult::Blank:
        return fail("a profile needs a name");
    case ProfileList::RenameResult::NotAFileName:
        return fail(addedFailure({ProfileList::AddStatus::NotAFileName}));
    case ProfileList::RenameResult::NoSelection:
    case ProfileList::RenameResult::NotSaved:
        break;
    }
    return fail("the list could not be saved");
}

// One action on the list of `device`; the arguments follow the device.
int useProfiles(CQuillonUSBDevice& device, const std::string& action, const Arguments& args, bool json)
{
    // The index of the selected profile is recorded before any later setCurrent, because delete
    // needs it.
    ProfileList list(device.dataFolder(), device.defaultProfileFile());
    if (!list.Load())
        return fail("the profile list of " + device.dataFolder().string() + " cannot be read");
    const int selected = list.current();
    if (action == "list")
        return listProfiles(list, json);
    if (action == "new")
        return added(list, list.New());
    if (action == "copy") {
        if (!args.empty()) {
            const std::optional<int> item = itemNamed(list, args[0]);
            if (!item)
                return kExitFailed;
            list.setCurrent(*item);
        }
        return added(list, list.Copy());
    }
    // The actions above take no existing profile name. export, select and delete below all start
    // by finding args[0].
    if (action == "import")
        return added(list, list.Import(args[0]));
    if (action == "rename")
        return rename(list, args[0], args[1]);
    if (action == "restore") {
        // With no open channel, only the files go back to their defaults; otherwise the defaults
        // are also written and the result is checked.
        if (!device.channel().isOpen()) {
            device.RestoreDefaults();
            return kExitOk;
        }
        return writtenResult(device.RestoreDefaultsAndWrite({}));
    }
    const std::optional<int> item = itemNamed(list, args[0]);
    if (!item)
        return kExitFailed;
    list.setCurrent(*item);
    if (action == "export") {
        if (const std::string problem = ExportTargetProblem(args[1]); !problem.empty())
            return fail(problem);
        return list.Export(args[1]) ? kExitOk : fail("the profile could not be written to " + args[1]);
    }
    if (action == "select")
        return list.Select(*item) ? followSelection(device, list) : fail("the profile has no usable identifier");
    // delete
    const std::optional<ProfileList::Deleted> deleted = list.Delete();
    if (!deleted)
        return fail(list.names().size() <= 1 ? "the last profile stays" : "the list could not be saved");
    // Another profile gone: the selection stays on the profile in use.
    if (*item != selected) {
        // Removing an earlier item shifts the selected index down by one: with 3 selected,
        // deleting 1 leaves 2 selected, while deleting 5 leaves 3.
        list.Select(selected > *item ? selected - 1 : selected);
        return kExitOk;
    }
    // The device leaves a profile that is gone.
    list.Select(deleted->next);
    return followSelection(device, list);
}

// The actions and the arguments each takes after the device.
struct ProfileAction {
    const char* name;
    std::size_t minArguments;
    std::size_t maxArguments;
    bool takesJson;
};
// copy accepts no name, which copies the current selection, or one name, which copies that
// profile.
constexpr ProfileAction kActions[] = {
    {"list", 0, 0, true},   {"new", 0, 0, false},    {"copy", 0, 1, false},   {"rename", 2, 2, false},
    {"delete", 1, 1, false}, {"select", 1, 1, false}, {"import", 1, 1, false}, {"export", 2, 2, false},
    {"restore", 0, 0, false},
};

const ProfileAction* actionFor(const CliOptions& options)
{
    const Arguments& args = options.arguments;
    for (const ProfileAction& action : kActions)
        if (args[0] == action.name) {
            // As in the macro command, too few arguments wrap this unsigned count to a huge value,
            // so no action is found.
            const std::size_t given = args.size() - 2;
            if (given < action.minArguments || given > action.maxArguments || (options.json && !action.takesJson))
                return nullptr;
            return &action;
        }
    return nullptr;
}

} // namespace

int RunProfile(const CliOptions& options, HidBackend* backend)
{
    const ProfileAction* action = actionFor(options);
    if (!action) {
        std::fprintf(CliErr(), "vantorix-cli: profile: use profile list <device> [--json], new <device>, copy <device> "
                             "[<name>], rename <device> <old> <new>, delete <device> <name>, select <device> <name>, "
                             "import <device> <file>, export <device> <name> <file> or restore <device>\n");
        return kExitUsage;
    }
    // The DeviceUse lambda captures these locals by reference, which stays valid until
    // RunOnDeviceOrFiles returns.
    const std::string name = action->name;
    const Arguments rest(options.arguments.begin() + 2, options.arguments.end());
    const DeviceUse use = [&name, &rest, &options](CQuillonUSBDevice& device) {
        return useProfiles(device, name, rest, options.json);
    };
    return RunOnDeviceOrFiles(options, *backend, use);
}

} // namespace vantorix::cli
