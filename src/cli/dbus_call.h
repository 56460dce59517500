#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace vantorix::cli {

// The running program on the session bus, and its object for game events.
inline constexpr char kProgramService[] = "org.vantorix.Vantorix";
inline constexpr char kGameEventPath[] = "/org/vantorix/Vantorix/GameEvent";
inline constexpr char kGameEventInterface[] = "org.vantorix.Vantorix.GameEvent";
// Its main object, which runs the tool's device commands for it.
inline constexpr char kProgramPath[] = "/org/vantorix/Vantorix";
inline constexpr char kProgramInterface[] = "org.vantorix.Vantorix";
// The program's answer when it holds devices of the other kind (simulated or
// real) than the command line asks for.
inline constexpr char kOtherDevicesError[] = "org.vantorix.Vantorix.Error.OtherDevices";

enum class BusCallStatus {
    Ok,
    NoBus,     // no session bus to talk on
    NoProgram, // nobody owns the program's name: it is not running
    Failed,    // the program refused the call or did not answer in time
};

struct BusCallResult {
    BusCallStatus status = BusCallStatus::Failed;
    std::string reason; // the bus's own words when not Ok
};

// Calls the program's method named as the game event ("Game_Start", ...)
// with its two numbers, phase and effect, and waits for the reply (a few
// seconds at most).
BusCallResult CallGameEvent(const std::string& name, std::int32_t wParam, std::int32_t lParam);

// What the program printed and ended with, running a command line for the tool.
struct CommandReply {
    std::int32_t exitCode = 1;
    std::string out;
    std::string err;
    bool declined = false; // the program holds devices of the other kind: nothing ran
};

// Calls the program's RunCommand with `arguments` (the command line without
// the tool's name) and waits for its reply, as long as a device command may
// take. Ok with `reply` filled, also when it is declined.
BusCallResult CallRunCommand(const std::vector<std::string>& arguments, CommandReply* reply);

// The program owns its name on the session bus; false also when there is no
// session bus.
bool ProgramIsRunning();

// Whether somebody owns `name` on the session bus; nullopt when there is no
// session bus to ask.
std::optional<bool> SessionNameHasOwner(const char* name);

} // namespace vantorix::cli
