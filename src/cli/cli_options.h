#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace vantorix::cli {

// What `lighting` is asked to change; every value is already in its range,
// except the effect, whose range is the device's own effect list.
struct LightingOptions {
    std::optional<int> effect;          // --effect N
    std::optional<int> brightness;      // --brightness 0-4
    std::optional<int> speed;           // --speed 0-4
    std::optional<int> direction;       // --direction 0|1
    std::optional<std::uint32_t> colour; // --colour RRGGBB, as 0xRRGGBB
    std::optional<bool> multicolour;    // --multicolour on|off

    bool any() const { return effect || brightness || speed || direction || colour || multicolour; }
};

// The command line as written; which command takes which option is the
// command table's business.
struct CliOptions {
    std::optional<std::string> simulatedProducts; // --simulate ("all") or --simulate=<list>
    std::string command;                          // list, info, watch, hid-caps, help, ...
    std::vector<std::string> arguments;           // after the command
    std::optional<double> seconds;                // --seconds N
    bool raw = false;                             // --raw
    std::optional<std::string> server;            // --server URL
    bool json = false;                            // --json
    std::optional<int> screenList;                // --list 1|2
    std::optional<int> screenFrame;               // --frame N
    bool help = false;                            // -h, --help
    LightingOptions lighting;
};

// Parses the command line; nullopt and a message in `error` when it is not
// well formed. With -h or --help no command is needed.
std::optional<CliOptions> ParseCliOptions(int argc, char** argv, std::string* error);

} // namespace vantorix::cli
