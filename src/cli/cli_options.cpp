#include "cli_options.h"

#include <cstdlib>
#include <string_view>

namespace vantorix::cli {

const char* CliUsage()
{
    return "usage: vantorix-cli [--simulate[=all|none|kb-a,kb-b,kb-rx,ms,ms-rx,pad,hs]] <command>\n"
           "  list                      the attached interfaces of supported devices\n"
           "  info <path|product>       the device information block of a device\n"
           "  watch [--seconds N]       device list changes as they happen\n"
           "  hid-caps <file>           the capabilities of a HID report descriptor\n";
}

std::optional<CliOptions> ParseCliOptions(int argc, char** argv, std::string* error)
{
    CliOptions options;
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        if (arg == "--simulate") {
            options.simulate = true;
        } else if (arg.starts_with("--simulate=")) {
            options.simulate = true;
            options.simulatedProducts = std::string(arg.substr(std::string_view("--simulate=").size()));
        } else if (arg == "--seconds") {
            if (i + 1 >= argc) {
                *error = "--seconds needs a number";
                return std::nullopt;
            }
            char* end = nullptr;
            const double seconds = std::strtod(argv[++i], &end);
            if (end == argv[i] || *end != '\0' || seconds < 0) {
                *error = std::string("--seconds needs a number, not '") + argv[i] + "'";
                return std::nullopt;
            }
            options.seconds = seconds;
        } else if (arg == "-h" || arg == "--help") {
            options.command = "help";
        } else if (arg.starts_with("--")) {
            *error = "unknown option " + std::string(arg);
            return std::nullopt;
        } else if (options.command.empty()) {
            options.command = arg;
        } else {
            options.arguments.emplace_back(arg);
        }
    }
    if (options.command.empty()) {
        *error = "no command given";
        return std::nullopt;
    }
    return options;
}

} // namespace vantorix::cli
