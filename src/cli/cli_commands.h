#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "cli/cli_options.h"
#include "devicelink/hid_backend.h"

namespace vantorix {
class CQuillonUSBDevice;
}

namespace vantorix::cli {

// The options a command may be given besides --help.
enum CliOptionFlag : unsigned {
    kTakesSimulate = 1u << 0,
    kTakesSeconds = 1u << 1,
    kTakesRaw = 1u << 2,
    kTakesLighting = 1u << 3, // --effect, --brightness, --speed, --direction, --colour, --multicolour
    kTakesServer = 1u << 4,
    kTakesJson = 1u << 5,
    kTakesScreen = 1u << 6, // --list, --frame
    kTakesSound = 1u << 7,  // --eq, --band, --mic, --mic-level, --monitor, --monitor-level, --voice
    kTakesYes = 1u << 8,
    kTakesDpi = 1u << 9, // --stage, --dpi, --active, --stage-on, --stage-colour, --polling-rate
};

// One command of the tool. `run` returns the process exit code; `backend`
// is null for a command that reaches no device.
struct CliCommand {
    std::string_view name;
    std::string_view argumentText; // how the usage names its arguments
    std::size_t minArguments;
    std::size_t maxArguments;
    unsigned options; // CliOptionFlag bits
    std::string_view summary;
    int (*run)(const CliOptions& options, HidBackend* backend);
};

// Every command, in the order the usage lists them.
std::span<const CliCommand> CliCommands();
// The usage text, built from the table.
std::string CliUsage();
// Parses the command line, checks it against the table and runs the command.
int RunCli(int argc, char** argv);
// The same inside the program, for a client: the command runs against the
// calling thread's CurrentDeviceHost() and prints to CliOut()/CliErr().
int RunCliInProgram(int argc, char** argv);

// Exit codes.
constexpr int kExitOk = 0;
constexpr int kExitFailed = 1; // the command ran and failed
constexpr int kExitUsage = 2;  // the command line is wrong
// Between the program and the tool only: the command asks the user a
// question first (RunForwardedCli).
constexpr int kExitAskClient = 3;

int RunList(const CliOptions& options, HidBackend* backend);
int RunInfo(const CliOptions& options, HidBackend* backend);
int RunWatch(const CliOptions& options, HidBackend* backend);
int RunHidCaps(const CliOptions& options, HidBackend* backend);
int RunLighting(const CliOptions& options, HidBackend* backend);
int RunShow(const CliOptions& options, HidBackend* backend);
int RunGameEvent(const CliOptions& options, HidBackend* backend);
int RunKeys(const CliOptions& options, HidBackend* backend);
int RunProfile(const CliOptions& options, HidBackend* backend);
int RunMacro(const CliOptions& options, HidBackend* backend);
int RunUpdate(const CliOptions& options, HidBackend* backend);
int RunScreen(const CliOptions& options, HidBackend* backend);
int RunDoctor(const CliOptions& options, HidBackend* backend);
int RunSound(const CliOptions& options, HidBackend* backend);
int RunSync(const CliOptions& options, HidBackend* backend);
int RunDpi(const CliOptions& options, HidBackend* backend);

// What `lighting` does once the device is ready: the changes made in the
// lighting panel's editor, committed as the panel commits them (set, save,
// apply, write). An exit code; failures are told on standard error.
int ApplyLighting(CQuillonUSBDevice& device, const LightingOptions& wanted);

} // namespace vantorix::cli
