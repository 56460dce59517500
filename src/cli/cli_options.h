#pragma once

#include <optional>
#include <string>
#include <vector>

namespace vantorix::cli {

struct CliOptions {
    bool simulate = false;
    std::string simulatedProducts = "all"; // with --simulate
    std::string command;                   // list, info, watch, hid-caps
    std::vector<std::string> arguments;    // after the command
    std::optional<double> seconds;         // watch --seconds N
};

// Parses the command line; nullopt and a message in `error` when it is wrong.
std::optional<CliOptions> ParseCliOptions(int argc, char** argv, std::string* error);

const char* CliUsage();

} // namespace vantorix::cli
