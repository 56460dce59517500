#include "cli_options.h"

#include <cmath>
#include <cstdlib>
#include <string_view>

namespace vantorix::cli {

namespace {

constexpr std::string_view kSimulateWith = "--simulate=";
// A day: longer watches are run without --seconds.
constexpr double kMaxSeconds = 24 * 60 * 60;

} // namespace

std::optional<CliOptions> ParseCliOptions(int argc, char** argv, std::string* error)
{
    CliOptions options;
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        if (arg == "--simulate") {
            options.simulatedProducts = "all";
        } else if (arg.starts_with(kSimulateWith)) {
            options.simulatedProducts = std::string(arg.substr(kSimulateWith.size()));
        } else if (arg == "--seconds") {
            if (i + 1 >= argc) {
                *error = "--seconds needs a number";
                return std::nullopt;
            }
            char* end = nullptr;
            const double seconds = std::strtod(argv[++i], &end);
            if (end == argv[i] || *end != '\0' || !std::isfinite(seconds) || seconds < 0 || seconds > kMaxSeconds) {
                *error = std::string("--seconds needs a number from 0 to 86400, not '") + argv[i] + "'";
                return std::nullopt;
            }
            options.seconds = seconds;
        } else if (arg == "--raw") {
            options.raw = true;
        } else if (arg == "-h" || arg == "--help") {
            options.help = true;
        } else if (arg.starts_with("-") && arg.size() > 1) {
            *error = "unknown option " + std::string(arg);
            return std::nullopt;
        } else if (options.command.empty()) {
            options.command = arg;
        } else {
            options.arguments.emplace_back(arg);
        }
    }
    if (options.command.empty() && !options.help) {
        *error = "no command given";
        return std::nullopt;
    }
    return options;
}

} // namespace vantorix::cli
