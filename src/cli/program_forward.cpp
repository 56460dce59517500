#include "cli/program_forward.h"

#include <algorithm>
#include <cstdio>

#include "cli/cli_commands.h"
#include "cli/cli_output.h"
#include "cli/dbus_call.h"
#include "platform/debug_line.h"

namespace vantorix::cli {

namespace {

// What the program runs for a client: the commands that read or write one
// device through its device object, and the interface list. Each runs there
// as it runs in the tool, through the same table.
constexpr std::string_view kForwardedCommands[] = {"list", "info", "lighting", "show"};

thread_local DeviceHost* t_host = nullptr;

// Makes `host` the calling thread's for its lifetime.
class ScopedHost {
public:
    explicit ScopedHost(DeviceHost& host) : m_previous(t_host) { t_host = &host; }
    ~ScopedHost() { t_host = m_previous; }
    ScopedHost(const ScopedHost&) = delete;
    ScopedHost& operator=(const ScopedHost&) = delete;

private:
    DeviceHost* m_previous;
};

// argv as main() gets it, over `words`, which must outlive it.
std::vector<char*> argvOf(std::vector<std::string>& words)
{
    std::vector<char*> argv;
    for (std::string& word : words)
        argv.push_back(word.data());
    argv.push_back(nullptr);
    return argv;
}

} // namespace

bool IsForwardedCommand(std::string_view name)
{
    return std::find(std::begin(kForwardedCommands), std::end(kForwardedCommands), name)
           != std::end(kForwardedCommands);
}

DeviceHost* CurrentDeviceHost()
{
    return t_host;
}

ForwardedRun RunForwardedCli(const std::vector<std::string>& arguments, DeviceHost& host)
{
    std::vector<std::string> words{"vantorix-cli"};
    words.insert(words.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv = argvOf(words);
    const int argc = static_cast<int>(words.size());

    ForwardedRun run;
    // A command line the parser refuses is answered by the run below, as the
    // tool would answer it.
    std::string ignored;
    const auto options = ParseCliOptions(argc, argv.data(), &ignored);
    if (options && IsForwardedCommand(options->command)
        && options->simulatedProducts.has_value() != host.simulated()) {
        run.declined = true;
        return run;
    }
    CapturedCliStreams captured;
    const ScopedHost scoped(host);
    run.exitCode = RunCliInProgram(argc, argv.data());
    run.out = captured.out();
    run.err = captured.err();
    return run;
}

std::optional<int> ForwardToProgram(int argc, char** argv, bool simulated)
{
    const std::vector<std::string> arguments(argv + 1, argv + argc);
    CommandReply reply;
    const BusCallResult call = CallRunCommand(arguments, &reply);
    switch (call.status) {
    case BusCallStatus::NoBus:
    case BusCallStatus::NoProgram:
        return std::nullopt;
    case BusCallStatus::Failed:
        // A program that cannot run it (one of an older version, one that
        // does not answer): the command goes on as without forwarding, which
        // refuses to reach a device the program holds.
        debugLinef("the running program did not run the command for the tool: %s", call.reason.c_str());
        return std::nullopt;
    case BusCallStatus::Ok:
        break;
    }
    if (reply.declined) {
        debugLine(simulated ? "the running program holds the real devices: the simulated ones are the tool's own"
                            : "the running program holds simulated devices: the tool opens the real ones itself");
        return std::nullopt;
    }
    debugLinef("the running program ran the command for the tool (exit code %d): it holds the devices",
               static_cast<int>(reply.exitCode));
    std::fputs(reply.out.c_str(), stdout);
    std::fputs(reply.err.c_str(), stderr);
    return reply.exitCode;
}

} // namespace vantorix::cli
