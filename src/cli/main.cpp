#include <cstdio>

#include "cli/cli_commands.h"

using namespace vantorix::cli;

int main(int argc, char** argv)
{
    std::string error;
    const auto options = ParseCliOptions(argc, argv, &error);
    if (!options) {
        std::fprintf(stderr, "vantorix-cli: %s\n%s", error.c_str(), CliUsage());
        return 2;
    }
    if (options->command == "help") {
        std::fputs(CliUsage(), stdout);
        return 0;
    }
    if (options->command == "hid-caps")
        return RunHidCaps(*options);

    const auto backend = MakeBackend(*options, &error);
    if (!backend) {
        std::fprintf(stderr, "vantorix-cli: %s\n", error.c_str());
        return 2;
    }
    if (options->command == "list")
        return RunList(*backend);
    if (options->command == "info")
        return RunInfo(*backend, *options);
    if (options->command == "watch")
        return RunWatch(*backend, *options);
    std::fprintf(stderr, "vantorix-cli: unknown command '%s'\n%s", options->command.c_str(), CliUsage());
    return 2;
}
