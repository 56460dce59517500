/*
 * Runs `update check`: asks an update server about each attached device, prints the result as text
 * or JSON, then lists the failures on standard error. The check runs only when the user settings
 * allow it or --server names a server. The server comes from that option, or else from the
 * settings. UpdateList is begun with the attached rows, receives each result through the callback
 * given to RunUpdateCheck, and is finished before printing. The exit status is failed when any row
 * failed.
 */
#include <cstdio>
#include <iostream>

#include <json/value.h>
#include <json/writer.h>

#include "cli/cli_commands.h"
#include "cli/cli_output.h"
#include "online/attached_update_rows.h"
#include "online/last_check_file.h"
#include "online/update_check.h"
#include "online/update_list.h"
#include "online/update_settings.h"
#include "platform/folders.h"
#include "platform/settings_store.h"

namespace vantorix::cli {

namespace {

std::string_view statusKey(int status)
{
    // A status with no row description gives an empty key, which prints as nothing.
    const auto row = UpdateRowStatus(status);
    return row ? row->textKey : std::string_view();
}

void printText(const UpdateList& list, const std::string& lastCheck)
{
    // Names and versions come from the server: printed escaped, one line each.
    for (const UpdateListRow& row : list.rows()) {
        const std::string_view key = statusKey(row.status);
        // Each line holds the name, the version in use, the offered version or "-" when none is
        // offered, and the status key.
        std::printf("%s %s %s %.*s\n", TerminalText(row.name).c_str(), TerminalText(row.versionInUse).c_str(),
                    row.offeredVersion.empty() ? "-" : TerminalText(row.offeredVersion).c_str(),
                    static_cast<int>(key.size()), key.data());
    }
    const std::string_view status = UpdateWindowTextKey(list.windowStatus());
    // The last check date is appended only when the window status is UpToDate; the temporary
    // string lives until printf returns.
    std::printf("%.*s%s\n", static_cast<int>(status.size()), status.data(),
                list.windowStatus() == UpdateWindowStatus::UpToDate ? (" " + lastCheck).c_str() : "");
}

// Why each failed row failed, on standard error.
void printFaults(const UpdateList& list)
{
    // results() is indexed alongside rows(), so it must hold at least one entry per row.
    for (std::size_t i = 0; i < list.rows().size(); ++i) {
        const UpdateResult& result = list.results()[i];
        if (result.fault == UpdateFault::None)
            continue;
        const std::string_view id = UpdateFaultOf(result.fault).id;
        std::fprintf(stderr, "vantorix-cli: the update check failed for %s: %.*s", TerminalText(list.rows()[i].name).c_str(),
                     static_cast<int>(id.size()), id.data());
        if (result.fault == UpdateFault::ServerError)
            std::fprintf(stderr, " (HTTP status %ld)", result.httpStatus);
        std::fputc('\n', stderr);
    }
}

void printJson(const UpdateList& list)
{
    Json::Value document(Json::objectValue);
    document["status"] = std::string(UpdateWindowTextKey(list.windowStatus()));
    document["rows"] = Json::Value(Json::arrayValue);
    for (const UpdateListRow& row : list.rows()) {
        Json::Value shown(Json::objectValue);
        shown["name"] = row.name;
        shown["current"] = row.versionInUse;
        shown["offered"] = row.offeredVersion;
        shown["status"] = row.status;
        shown["statusText"] = std::string(statusKey(row.status));
        document["rows"].append(shown);
    }
    // "fault" appears only when the list as a whole has one; faults of single rows still go to
    // standard error through printFaults.
    if (list.fault() != UpdateFault::None)
        document["fault"] = std::string(UpdateFaultOf(list.fault()).id);
    Json::StreamWriterBuilder writer;
    writer["indentation"] = "  ";
    std::cout << Json::writeString(writer, document) << std::endl;
}

} // namespace

int RunUpdate(const CliOptions& options, HidBackend* backend)
{
    if (options.arguments.front() != "check") {
        std::fprintf(stderr, "vantorix-cli: update: unknown action '%s'; the action is check\n",
                     options.arguments.front().c_str());
        return kExitUsage;
    }
    SettingsStore store = SettingsStore::user();
    const UpdateSettings settings = ReadUpdateSettings(store);
    // Naming a server on the command line is the user's permission to ask it.
    if (!options.server && !settings.allowed) {
        std::fprintf(stderr, "vantorix-cli: the update check has not been allowed yet: allow it in the program's "
                             "settings window, or name the server with --server URL\n");
        return kExitFailed;
    }
    const std::string server = options.server.value_or(settings.server);
    // A server given by neither the option nor the settings stops the command before any request
    // is made.
    if (server.empty()) {
        std::fprintf(stderr, "vantorix-cli: no update server is set: name one with --server URL, or set Server= "
                             "in the [Update] section of %s\n", store.file().c_str());
        return kExitFailed;
    }

    UpdateList list;
    list.begin(AttachedUpdateRows(*backend));
    LastCheckFile lastCheckFile(UserDataFolder());
    const std::string today = TodayCheckDate();
    // lastCheck holds the date from before this check, and stays the one shown unless at least one
    // row is answered.
    std::string lastCheck = lastCheckFile.readOrStart(today);
    StopEvent never; // Ctrl-C ends the tool, and the check with it
    // The callback receives a row index and its result and stores the result in list at that
    // index.
    RunUpdateCheck(list.listedRows(), UpdateServerOf(settings, server), lastCheckFile, today, never,
                   [&list](std::size_t index, UpdateResult result) { list.takeResult(index, std::move(result)); });
    list.finish();
    // An answered row has stored today's date.
    if (list.failures() < list.rows().size())
        lastCheck = today;

    if (options.json)
        printJson(list);
    else
        printText(list, lastCheck);
    printFaults(list);
    // One failed row is enough for a failed exit, even though every row was printed; for example,
    // 3 rows with 1 failure print all 3 and return kExitFailed.
    return list.failures() > 0 ? kExitFailed : kExitOk;
}

} // namespace vantorix::cli
