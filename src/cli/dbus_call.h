#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace vantorix::cli {

// The running program on the session bus, and its object for game events.
inline constexpr char kProgramService[] = "org.vantorix.Vantorix";
inline constexpr char kGameEventPath[] = "/org/vantorix/Vantorix/GameEvent";
inline constexpr char kGameEventInterface[] = "org.vantorix.Vantorix.GameEvent";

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

// The program owns its name on the session bus; false also when there is no
// session bus.
bool ProgramIsRunning();

// Whether somebody owns `name` on the session bus; nullopt when there is no
// session bus to ask.
std::optional<bool> SessionNameHasOwner(const char* name);

} // namespace vantorix::cli
