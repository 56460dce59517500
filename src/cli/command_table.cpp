/*
 * Holds the command table (name, argument text, positional argument bounds, accepted option flags,
 * summary, handler), builds the usage text from it, and runs a parsed command line. runCommandLine
 * parses the options and answers --help and --version. It looks the command up, refuses wrong
 * argument counts or options the command does not take, then picks where it runs: with no device
 * backend, on the program's own backend, forwarded to the running program, or on a backend chosen
 * for real or simulated devices. Outside the program, a command runs with a file-problem sink
 * installed, so a failed save turns a success into a failure exit.
 */
#include <algorithm>
#include <atomic>
#include <cstdio>

#include "cli/cli_commands.h"
#include "cli/cli_output.h"
#include "cli/program_forward.h"
#include "online/update_row.h"
#include "platform/folders.h"
#include "profiles/file_problems.h"
#include "simulator/backend_choice.h"
#include "simulator/simulated_product.h"

namespace vantorix::cli {

namespace {

// Ignores both parameters, so it serves as the "help" handler and as the answer to --help, which
// passes no backend.
int runHelp(const CliOptions&, HidBackend*)
{
    std::fputs(CliUsage().c_str(), CliOut());
    return kExitOk;
}

// The row order is the order the usage lists the commands and findCommand searches them. The
// bounds count every positional word, subcommand included: "keys show <device>" is 2 and "keys set
// <device> <key> <assignment>" is 4. Only rows with kTakesSimulate get a device backend; the rest
// run with nullptr.
constexpr CliCommand kCommands[] = {
    {"list", "", 0, 0, kTakesSimulate, "the attached interfaces of supported devices", RunList},
    {"info", "<product|path> [--raw]", 1, 1, kTakesSimulate | kTakesRaw,
     "the device information of a device; --raw: its bytes", RunInfo},
    {"watch", "[--seconds N]", 0, 0, kTakesSimulate | kTakesSeconds, "device list changes as they happen", RunWatch},
    {"hid-caps", "<file>", 1, 1, 0, "the capabilities of a HID report descriptor file", RunHidCaps},
    {"lighting",
     "<product|path> [--effect N] [--brightness 0-4] [--speed 0-4] [--direction 0|1] [--colour RRGGBB] "
     "[--multicolour on|off]",
     1, 1, kTakesSimulate | kTakesLighting,
     "changes the device's lighting: saved in its profile and written to the device", RunLighting},
    {"show", "<product|path>", 1, 1, kTakesSimulate,
     "the device's profile settings and what the device reports, as JSON", RunShow},
    {"game-event", "<start|end|kill|death> [N]", 1, 2, 0,
     "sends a game event to the running program: effect N for five seconds (default 0)", RunGameEvent},
    {"update", "check [--server URL] [--json]", 1, 1, kTakesSimulate | kTakesServer | kTakesJson,
     "asks the update server about the program and the attached devices' firmware; --server allows it once",
     RunUpdate},
    {"keys", "show <device> [--json] | set <device> <key> <assignment>", 2, 4, kTakesSimulate | kTakesJson,
     "what each key does; set: a key (its name or number) to an assignment (its name, or a macro's), saved in the "
     "profile and written to the device; a device folder name (keyboard, mouse) edits its files only",
     RunKeys},
    {"profile",
     "list <device> [--json] | new <device> | copy <device> [<name>] | rename <device> <old> <new> | "
     "delete <device> <name> | select <device> <name> | import <device> <file> | export <device> <name> <file> | "
     "restore <device>",
     2, 4, kTakesSimulate | kTakesJson,
     "the device's profiles, as the profile bar keeps them; select and restore also write the attached device; a "
     "device folder name (keyboard, mouse, MousePad, HD) edits its files only",
     RunProfile},
    {"macro",
     "list <device> [--json] | import <device> <file> | export <device> <name> <file> | delete <device> <name> [--yes]",
     2, 4, kTakesSimulate | kTakesJson | kTakesYes,
     "the device's macros, as the macro page keeps them; import prints the new name; delete takes the macro off "
     "every profile's keys (asked on a terminal when the selected profile uses it; --yes answers yes); a device "
     "folder name (keyboard, mouse) edits its files only",
     RunMacro},
    {"screen",
     "import <device> <file> [--list 1|2] | export <device> <file> [--list 1|2] [--frame N] | "
     "upload <device> [--list 1|2] [--frame N] | list <device>",
     2, 3, kTakesSimulate | kTakesScreen,
     "the keyboard screen's frames: import a picture (in place of the list) or a GIF or AVI (into the free "
     "frames), export a frame as a picture or the list as an AVI, upload one frame or both lists with progress",
     RunScreen},
    {"sync", "<device>", 1, 1, kTakesSimulate,
     "every attached device takes this device's effect as \"same mode\" maps it, saved in its profile and "
     "written to it; fails and changes nothing when the effect has no counterpart on the other devices",
     RunSync},
    {"sound",
     "show <device> [--json] | set <device> [--eq N] [--band I=V]... [--mic on|off] [--mic-level N] "
     "[--monitor on|off] [--monitor-level N] [--voice N]",
     2, 2, kTakesSimulate | kTakesJson | kTakesSound,
     "the headset's sound settings: equaliser type 1-13 (13: the custom curve), bands 0-9 at -20..20 (kept in "
     "the selected custom curve, or in a new one when a preset is shown), microphone and monitoring switches and levels 0-100, voice effect 0 (off) to 4; "
     "saved in the profile and set on the headset's sound device; the folder name HD edits its files only",
     RunSound},
    {"dpi",
     "<device> [--stage N --dpi V] [--active N] [--stage-on N on|off] [--stage-colour N RRGGBB] "
     "[--polling-rate HZ] [--json]",
     1, 1, kTakesSimulate | kTakesDpi | kTakesJson,
     "the mouse's DPI stages 1-5 and polling rate, as the DPI page sets them: saved in the profile and written "
     "to the mouse; with no option they are shown; a DPI outside the sensor's range is refused",
     RunDpi},
    {"doctor", "", 0, 0, kTakesSimulate,
     "what stands between you and each attached device (access, udev rule, other programs) and the desktop",
     RunDoctor},
    {"help", "", 0, 0, 0, "this text", runHelp},
};

// The column the summaries start in.
constexpr std::size_t kSummaryColumn = 32;

// Exact, case-sensitive match; the first row with the name wins; nullptr when no row has it.
const CliCommand* findCommand(std::string_view name)
{
    for (const CliCommand& command : kCommands)
        if (command.name == name)
            return &command;
    return nullptr;
}

// What the command line gives that the command does not take; empty when
// nothing.
std::string refusedPart(const CliCommand& command, const CliOptions& options)
{
    // Names the first surplus argument: with maxArguments 1 and arguments {"a", "b"}, index 1
    // gives 'b'.
    if (options.arguments.size() > command.maxArguments)
        return "unexpected argument '" + options.arguments[command.maxArguments] + "'";
    // Names the first word of the argument text, so "info" with no argument gives "needs
    // <product|path>". When the text has no space, find returns npos and substr takes the whole
    // text.
    if (options.arguments.size() < command.minArguments)
        return "needs " + std::string(command.argumentText.substr(0, command.argumentText.find(' ')));
    // Pairs each option flag with whether the command line set that option.
    struct OptionRow {
        CliOptionFlag flag;
        bool given;
        const char* name;
    };
    const OptionRow rows[] = {
        {kTakesSimulate, options.simulatedProducts.has_value(), "--simulate"},
        {kTakesSeconds, options.seconds.has_value(), "--seconds"},
        {kTakesRaw, options.raw, "--raw"},
        {kTakesLighting, options.lighting.any(), "lighting options"},
        {kTakesServer, options.server.has_value(), "--server"},
        {kTakesJson, options.json, "--json"},
        {kTakesScreen, options.screenList || options.screenFrame, "--list or --frame"},
        {kTakesSound, options.sound.any(), "sound options"},
        {kTakesYes, options.yes, "--yes"},
        {kTakesDpi, options.dpi.any(), "DPI options"},
    };
    // Runs only after both count checks, so a count error is reported first. When several options
    // are refused, the row order decides which one is named.
    for (const OptionRow& row : rows)
        if (row.given && !(command.options & row.flag))
            return "does not take " + std::string(row.name);
    return {};
}

} // namespace

// A view over the static table, valid for the whole run.
std::span<const CliCommand> CliCommands()
{
    return kCommands;
}

std::string CliUsage()
{
    // The accepted --simulate values are all, none and the simulator's product names, joined with
    // commas.
    std::string usage = "usage: vantorix-cli [--simulate[=all|none|" + sim::SimulatedProductNames(",") +
                        "]] <command>\n       vantorix-cli --version\n";
    for (const CliCommand& command : kCommands) {
        std::string line = "  " + std::string(command.name);
        if (!command.argumentText.empty())
            line += " " + std::string(command.argumentText);
        // A long argument list puts its summary on a line of its own.
        if (line.size() >= kSummaryColumn)
            line += "\n";
        // After a newline was appended, lineStart points past it; otherwise rfind gives npos, and
        // npos + 1 wraps to 0.
        const std::size_t lineStart = line.rfind('\n') + 1; // 0 when there is none
        // Pads the last line to at least kSummaryColumn. "  list" (6 characters) gets 26 spaces. A
        // 40-character line gets a newline at index 40, so lineStart is 41, the remaining length
        // is 0, and 32 spaces are added. Either way the summary starts in column 32. A line of
        // exactly 32 characters also moves its summary down, because the test is >=.
        line.resize(lineStart + std::max(line.size() - lineStart, kSummaryColumn), ' ');
        usage += line + std::string(command.summary) + "\n";
    }
    return usage;
}

namespace {

// Runs a command; one whose file could not be saved has failed, whatever the
// device answered, so scripts see it in the exit status.
int runWatchingFiles(const CliCommand& command, const CliOptions& options, HidBackend* backend)
{
    // Set by the sink while the command runs; read once the command has returned.
    std::atomic<bool> saveFailed{false};
    // Every problem report is printed, but only a failed save or an unreadable file marks the
    // command failed.
    setFileProblemSink([&saveFailed](const FileProblemReport& report) {
        std::fprintf(CliErr(), "vantorix-cli: %s\n", describeFileProblem(report).c_str());
        // A file set aside or repaired is told; the command went on from it.
        if (report.problem == FileProblem::SaveFailed || report.problem == FileProblem::Unreadable)
            saveFailed = true;
    });
    // The sink is in place for exactly this call.
    const int result = command.run(options, backend);
    // Clearing the sink stops later reports from reaching the lambda, which refers to this
    // function's local flag.
    setFileProblemSink({});
    // Only a success is turned into kExitFailed; any other exit code is returned unchanged.
    return result == kExitOk && saveFailed ? kExitFailed : result;
}

// The tool's command line, run by the tool itself (no host) or by the
// program for a client (its devices as the host).
int runCommandLine(int argc, char** argv, DeviceHost* host)
{
    // Filled by ParseCliOptions when parsing fails; reused later for ChooseHidBackend's reason.
    std::string error;
    const auto options = ParseCliOptions(argc, argv, &error);
    if (!options) {
        // The parse error is followed by the full usage text, with the usage exit code.
        std::fprintf(CliErr(), "vantorix-cli: %s\n%s", error.c_str(), CliUsage().c_str());
        return kExitUsage;
    }
    // --help is checked before --version, and both before the command is looked up.
    if (options->help)
        return runHelp(*options, nullptr);
    if (options->version) {
        // Printed with a precision, so the version text needs no terminating null.
        std::fprintf(CliOut(), "vantorix-cli %.*s\n", static_cast<int>(BuildVersionText().size()),
                     BuildVersionText().data());
        return kExitOk;
    }
    const CliCommand* command = findCommand(options->command);
    if (!command) {
        std::fprintf(CliErr(), "vantorix-cli: unknown command '%s'\n%s", options->command.c_str(), CliUsage().c_str());
        return kExitUsage;
    }
    // Count and option refusals are usage errors, like an unknown command.
    if (const std::string refused = refusedPart(*command, *options); !refused.empty()) {
        std::fprintf(CliErr(), "vantorix-cli: %s: %s\n%s", options->command.c_str(), refused.c_str(),
                     CliUsage().c_str());
        return kExitUsage;
    }
    // The program checked its folders when it started.
    if (!host)
        if (const std::string problem = UserFoldersProblem(); !problem.empty()) {
            // Only the standalone tool stops here; inside the program the host is set and this
            // check is skipped.
            std::fprintf(CliErr(), "vantorix-cli: %s\n", problem.c_str());
            return kExitFailed;
        }
    // The forwarding list decides two things: what the program refuses to run for the tool, and
    // what the tool first tries to hand to the program.
    const bool forwarded = IsForwardedCommand(command->name);
    // A refusal inside the program is kExitFailed, not kExitUsage, because the command line itself
    // was valid.
    if (host && !forwarded) {
        std::fprintf(CliErr(), "vantorix-cli: %s: the program does not run this command for the tool\n",
                     options->command.c_str());
        return kExitFailed;
    }
    // Commands that never take --simulate get no backend, and they run under runWatchingFiles in
    // both processes.
    if (!(command->options & kTakesSimulate))
        return runWatchingFiles(*command, *options, nullptr);
    // The program's own file-problem reporting stays in place: it tells the
    // user in the window, where the change shows.
    if (host)
        return command->run(*options, &host->backend());
    // While the program runs, it alone talks to its devices.
    if (forwarded)
        if (const auto ran = ForwardToProgram(argc, argv, options->simulatedProducts.has_value()))
            return *ran;

    // The view points into options, which outlives the backend choice.
    const std::optional<std::string_view> simulated =
        options->simulatedProducts ? std::optional<std::string_view>(*options->simulatedProducts) : std::nullopt;
    // Receives the --simulate value, if any; a failure here counts as a usage error.
    const auto backend = ChooseHidBackend(simulated, &error);
    if (!backend) {
        std::fprintf(CliErr(), "vantorix-cli: %s\n", error.c_str());
        return kExitUsage;
    }
    // The backend is owned by this function and stays alive until the command returns.
    return runWatchingFiles(*command, *options, backend.get());
}

} // namespace

// Entry point of the standalone tool: no device host.
int RunCli(int argc, char** argv)
{
    return runCommandLine(argc, argv, nullptr);
}

// Entry point inside the program: commands run against the current device host.
int RunCliInProgram(int argc, char** argv)
{
    return runCommandLine(argc, argv, CurrentDeviceHost());
}

} // namespace vantorix::cli
