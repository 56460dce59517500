#include <cstdio>
#include <exception>

#include "cli/cli_commands.h"

int main(int argc, char** argv)
{
    // Commands report their failures themselves; this is the last guard, so
    // that nothing ends the tool with an abort.
    try {
        return vantorix::cli::RunCli(argc, argv);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "vantorix-cli: %s\n", e.what());
    } catch (...) {
        std::fprintf(stderr, "vantorix-cli: unexpected failure\n");
    }
    return vantorix::cli::kExitFailed;
}
