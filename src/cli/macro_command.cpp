/*
 * Implements `macro list`, `import`, `export` and `delete` on the macro library kept in a device's
 * data folder, for an attached device or a device folder's files. RunMacro checks the action and
 * its argument count against kActions. It then builds a confirmation that asks the user (or takes
 * --yes) and a DeviceUse that loads the library and dispatches. Import and delete reload the
 * device's name lists so the device object sees the changed library. A delete that resets keys
 * also stores them in the profile and, on an open channel, writes them to the device.
 */
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include <json/writer.h>

#include "cli/cli_commands.h"
#include "cli/cli_output.h"
#include "cli/device_session.h"
#include "cli/offline_device.h"
#include "cli/program_forward.h"
#include "devices/device_keys.h"
#include "macros/macro_library.h"

namespace vantorix::cli {

namespace {

using Arguments = std::vector<std::string>;

// Returns kExitFailed so that callers can return its result directly.
int fail(const std::string& message)
{
    std::fprintf(CliErr(), "vantorix-cli: macro: %s\n", message.c_str());
    return kExitFailed;
}

// Reports a missing name itself, yet still returns the negative index, which callers check and
// turn into kExitFailed.
int macroNamed(const MacroLibrary& library, const std::string& name)
{
    const int index = library.indexOf(name);
    if (index < 0)
        fail("no macro named '" + name + "'");
    return index;
}

// The JSON form loads every macro's events through LoadEvents just to count them; the text form
// prints only index and name.
int listMacros(const MacroLibrary& library, bool json)
{
    Json::Value rows(Json::arrayValue);
    for (int i = 0; i < library.count(); ++i) {
        const MacroListEntry& entry = library.entries()[static_cast<std::size_t>(i)];
        if (!json) {
            std::fprintf(CliOut(), "%d %s\n", i, entry.name.c_str());
            continue;
        }
        Json::Value row;
        row["index"] = i;
        row["name"] = entry.name;
        row["id"] = entry.guid;
        row["events"] = static_cast<Json::UInt>(library.LoadEvents(i).size());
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

// On success, prints the name stored at the returned index. NotSaved, and any status not listed in
// the switch, ends in the generic failure after it.
int imported(const MacroLibrary& library, MacroLibrary::Added added)
{
    switch (added.status) {
    case MacroLibrary::AddStatus::Added:
        std::fprintf(CliOut(), "%s\n", library.names()[static_cast<std::size_t>(added.index)].c_str());
        return kExitOk;
    case MacroLibrary::AddStatus::Full:
        return fail("a device keeps at most " + std::to_string(MacroLibrary::kMaxMacros) + " macros");
    case MacroLibrary::AddStatus::NotAMacro:
        return fail("the file is " + DescribeDocument(added.found) + ", not a macro; nothing was imported");
    case MacroLibrary::AddStatus::Unreadable:
        return fail("the macro list cannot be read; it is left as it is");
    case MacroLibrary::AddStatus::NotSaved:
        break;
    }
    return fail("the macro could not be saved");
}

// The program asks before it takes a macro off keys the device is using; so
// does the tool, where the user is. A script is refused rather than answered
// for, unless it says --yes.
std::string deleteQuestion(const std::string& name)
{
    return "The selected profile's keys play '" + name + "'; they go back to their defaults. Delete it?";
}

// The key list is moved out of `held` into `keys`, which Delete can change. A device without keys
// passes a null pointer, so there are no keys to reset.
int deleteMacro(CQuillonUSBDevice& device, MacroLibrary& library, const std::string& name,
                const std::function<bool()>& confirm)
{
    const int index = macroNamed(library, name);
    if (index < 0)
        return kExitFailed;
    std::optional<DeviceKeys> held = deviceKeys(device);
    std::vector<KeyAssignmentEntry> keys = held ? std::move(held->keys) : std::vector<KeyAssignmentEntry>{};
    const MacroLibrary::Deleted deleted = library.Delete(
        index, {held ? &keys : nullptr, device.GetProfileName(), confirm});
    switch (deleted.status) {
    case MacroLibrary::DeleteStatus::Deleted:
        break;
    case MacroLibrary::DeleteStatus::Refused:
        return fail("the selected profile's keys play '" + name
                    + "'; nothing was changed (assign them something else first, or confirm on a terminal or "
                      "with --yes)");
    case MacroLibrary::DeleteStatus::Unreadable:
        return fail("the macro list cannot be read; it is left as it is");
    case MacroLibrary::DeleteStatus::NoSelection:
    case MacroLibrary::DeleteStatus::NotSaved:
        return fail("the macro list could not be saved; nothing was changed");
    }
    // The list changed, so the device's name lists are reloaded before anything else, even when no
    // key was touched.
    device.LoadNameLists();
    if (!deleted.currentKeysChanged)
        return kExitOk;
    // Only when Delete reports that the current keys changed are they stored in the profile. They
    // are written to the device only over an open channel.
    storeKeyList(device, std::move(keys));
    if (!device.channel().isOpen())
        return kExitOk;
    const KeySaveResult written = SaveKeysToDevice(device);
    return written.written() ? kExitOk : fail("writing the keys to the device failed");
}

// `args` holds what follows the device: the file for import, the name for delete, and the name and
// target file for export. If the library cannot be loaded, no action runs.
int useMacros(CQuillonUSBDevice& device, const std::string& action, const Arguments& args, bool json,
              const std::function<bool()>& confirm)
{
    MacroLibrary library(device.dataFolder());
    if (!library.Load())
        return fail("the macro list of " + device.dataFolder().string() + " cannot be read");
    if (action == "list")
        return listMacros(library, json);
    if (action == "import") {
        const int result = imported(library, library.Import(args[0]));
        device.LoadNameLists();
        return result;
    }
    if (action == "delete")
        return deleteMacro(device, library, args[0], confirm);
    // export
    const int index = macroNamed(library, args[0]);
    if (index < 0)
        return kExitFailed;
    // The export target is checked before anything is written; any problem is reported as a
    // failure.
    if (const std::string problem = ExportTargetProblem(args[1]); !problem.empty())
        return fail(problem);
    return library.Export(index, args[1]) ? kExitOk : fail("the macro could not be written to " + args[1]);
}

// `arguments` is the exact count after the device. The two flags say whether --json and --yes are
// accepted.
struct MacroAction {
    const char* name;
    std::size_t arguments;
    bool takesJson;
    bool takesYes;
};
constexpr MacroAction kActions[] = {
    {"list", 0, true, false}, {"import", 1, false, false}, {"export", 2, false, false}, {"delete", 1, false, true}};

const MacroAction* actionFor(const CliOptions& options)
{
    const Arguments& args = options.arguments;
    for (const MacroAction& action : kActions)
        if (args[0] == action.name) {
            // Index 0 is the action and index 1 the device. With only the action given, the
            // unsigned subtraction wraps to a huge count that matches no row, so the usage text is
            // printed.
            if (args.size() - 2 != action.arguments || (options.json && !action.takesJson)
                || (options.yes && !action.takesYes))
                return nullptr;
            return &action;
        }
    return nullptr;
}

} // namespace

int RunMacro(const CliOptions& options, HidBackend* backend)
{
    const MacroAction* action = actionFor(options);
    if (!action) {
        std::fprintf(CliErr(), "vantorix-cli: macro: use macro list <device> [--json], import <device> <file>, "
                             "export <device> <name> <file> or delete <device> <name> [--yes]\n");
        return kExitUsage;
    }
    // Both lambdas capture these locals by reference. That holds because RunOnDeviceOrFiles
    // returns before RunMacro does.
    const std::string name = action->name;
    const Arguments rest(options.arguments.begin() + 2, options.arguments.end());
    // Asked where the user is: the host is the calling thread's, the use
    // may run on the device's.
    DeviceHost* host = CurrentDeviceHost();
    // Only delete calls this, so rest.front() is the macro's name.
    const std::function<bool()> confirm = [&rest, &options, host] {
        return AskUser(deleteQuestion(rest.front()), options.yes, host);
    };
    const DeviceUse use = [&name, &rest, &options, &confirm](CQuillonUSBDevice& device) {
        return useMacros(device, name, rest, options.json, confirm);
    };
    return RunOnDeviceOrFiles(options, *backend, use);
}

} // namespace vantorix::cli
