#pragma once

#include <optional>
#include <string>
#include <vector>

namespace vantorix::cli {

// The command line as written; which command takes which option is the
// command table's business.
struct CliOptions {
    std::optional<std::string> simulatedProducts; // --simulate ("all") or --simulate=<list>
    std::string command;                          // list, info, watch, hid-caps, help
    std::vector<std::string> arguments;           // after the command
    std::optional<double> seconds;                // --seconds N
    bool raw = false;                             // --raw
    bool help = false;                            // -h, --help
};

// Parses the command line; nullopt and a message in `error` when it is not
// well formed. With -h or --help no command is needed.
std::optional<CliOptions> ParseCliOptions(int argc, char** argv, std::string* error);

} // namespace vantorix::cli
