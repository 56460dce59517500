#include <cstdio>
#include <cstdlib>
#include <string_view>

#include "cli/cli_commands.h"
#include "cli/dbus_call.h"

namespace vantorix::cli {

namespace {

// The game events other programs send, by the word the command line takes.
struct GameEventRow {
    std::string_view word;
    const char* message;
};

constexpr GameEventRow kGameEvents[] = {
    {"start", "Game_Start"},
    {"end", "Game_End"},
    {"kill", "Game_Kill"},
    {"death", "Game_Death"},
};

// The phase the event is sent with: the program keeps the effect shown
// before it and goes back to it five seconds after the last event.
constexpr std::int32_t kPhase = 0;
// Longer effect lists do not exist; the program itself ignores an effect its
// device does not have.
constexpr int kMaxEffect = 255;

} // namespace

int RunGameEvent(const CliOptions& options, HidBackend*)
{
    const std::string& word = options.arguments.front();
    const GameEventRow* event = nullptr;
    for (const GameEventRow& row : kGameEvents)
        if (row.word == word)
            event = &row;
    if (!event) {
        std::fprintf(stderr, "vantorix-cli: game-event: unknown event '%s'; the events are start, end, kill, death\n",
                     word.c_str());
        return kExitUsage;
    }
    int effect = 0;
    if (options.arguments.size() > 1) {
        const std::string& text = options.arguments[1];
        char* end = nullptr;
        const long value = std::strtol(text.c_str(), &end, 10);
        if (text.empty() || *end != '\0' || value < 0 || value > kMaxEffect) {
            std::fprintf(stderr, "vantorix-cli: game-event: N is an effect number from 0 to %d, not '%s'\n",
                         kMaxEffect, text.c_str());
            return kExitUsage;
        }
        effect = static_cast<int>(value);
    }

    const BusCallResult result = CallGameEvent(event->message, kPhase, effect);
    switch (result.status) {
    case BusCallStatus::Ok:
        return kExitOk;
    case BusCallStatus::NoBus:
        std::fprintf(stderr, "vantorix-cli: no session bus to reach the program on (%s); is the desktop session "
                             "running?\n",
                     result.reason.c_str());
        break;
    case BusCallStatus::NoProgram:
        std::fprintf(stderr, "vantorix-cli: the program is not running; start vantorix first\n");
        break;
    case BusCallStatus::Failed:
        std::fprintf(stderr, "vantorix-cli: the program did not take the game event: %s\n", result.reason.c_str());
        break;
    }
    return kExitFailed;
}

} // namespace vantorix::cli
