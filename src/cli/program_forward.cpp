#include "cli/program_forward.h"

#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <filesystem>
#include <iostream>

#include "cli/cli_commands.h"
#include "cli/cli_output.h"
#include "cli/dbus_call.h"
#include "platform/debug_line.h"

namespace vantorix::cli {

namespace {

// What the program runs for a client: the commands that read or write one
// device through its device object, and the interface list. Each runs there
// as it runs in the tool, through the same table.
constexpr std::string_view kForwardedCommands[] = {"list",  "info",   "lighting", "show", "keys", "profile",
                                                   "macro", "screen", "sound",    "sync", "dpi"};

// The arguments that name a file of the client's, as the command's own
// argument lists them (the action first, then the device).
struct ClientPath {
    std::string_view command;
    std::string_view action;
    std::size_t argument;
};
constexpr ClientPath kClientPaths[] = {
    {"profile", "import", 2}, {"profile", "export", 3}, {"macro", "import", 2},
    {"macro", "export", 3},   {"screen", "import", 2},  {"screen", "export", 2},
};

// Asks on the calling process's terminal; no when there is none, as a
// script cannot answer.
bool askOnTerminal(const std::string& question)
{
    if (!::isatty(STDIN_FILENO))
        return false;
    std::fprintf(stderr, "%s [y/N] ", question.c_str());
    std::fflush(stderr);
    std::string answer;
    std::getline(std::cin, answer);
    return answer == "y" || answer == "Y" || answer == "yes";
}

thread_local DeviceHost* t_host = nullptr;

// The program answered that it holds simulated devices (the tool's process).
std::atomic<bool> s_programSimulates{false};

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

bool AskUser(const std::string& question, bool answeredYes, DeviceHost* host)
{
    if (answeredYes)
        return true;
    if (host) {
        host->askClient(question);
        return false;
    }
    return askOnTerminal(question);
}

std::vector<std::size_t> ClientPathArguments(const CliOptions& options)
{
    std::vector<std::size_t> paths;
    if (options.arguments.empty())
        return paths;
    for (const ClientPath& path : kClientPaths)
        if (options.command == path.command && options.arguments.front() == path.action
            && path.argument < options.arguments.size())
            paths.push_back(path.argument);
    return paths;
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
    if (options && IsForwardedCommand(options->command)) {
        if (options->simulatedProducts.has_value() != host.simulated()) {
            run.declined = true;
            return run;
        }
        for (std::size_t at : ClientPathArguments(*options))
            if (const std::string& file = options->arguments[at]; !std::filesystem::path(file).is_absolute()) {
                run.exitCode = kExitUsage;
                run.err = "vantorix-cli: " + options->command + ": " + file
                          + ": the program takes files by their absolute paths only\n";
                return run;
            }
    }
    CapturedCliStreams captured;
    const ScopedHost scoped(host);
    run.exitCode = RunCliInProgram(argc, argv.data());
    run.out = captured.out();
    run.err = captured.err();
    // Refused for want of an answer: the client asks and sends it again.
    if (run.exitCode == kExitFailed && !host.clientQuestion().empty()) {
        run.exitCode = kExitAskClient;
        run.out = host.clientQuestion();
    }
    return run;
}

namespace {

// The command line as the program takes it: a file of the client's by its
// absolute path.
std::vector<std::string> forwardedArguments(int argc, char** argv)
{
    std::vector<std::string> arguments(argv + 1, argv + argc);
    std::string ignored;
    const auto options = ParseCliOptions(argc, argv, &ignored);
    if (!options)
        return arguments;
    for (std::size_t at : ClientPathArguments(*options)) {
        std::string& word = arguments[static_cast<std::size_t>(options->argumentAt[at]) - 1];
        std::error_code error;
        if (const std::filesystem::path absolute = std::filesystem::absolute(word, error); !error && !word.empty())
            word = absolute.string();
    }
    return arguments;
}

// One call of the program's RunCommand; nullopt when it did not run the
// command line (told in a debug line).
std::optional<CommandReply> callProgram(const std::vector<std::string>& arguments, bool simulated)
{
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
        if (!simulated)
            s_programSimulates = true;
        return std::nullopt;
    }
    debugLinef("the running program ran the command for the tool (exit code %d): it holds the devices",
               static_cast<int>(reply.exitCode));
    return reply;
}

} // namespace

std::optional<int> ForwardToProgram(int argc, char** argv, bool simulated)
{
    std::vector<std::string> arguments = forwardedArguments(argc, argv);
    std::optional<CommandReply> reply = callProgram(arguments, simulated);
    if (!reply)
        return std::nullopt;
    if (reply->exitCode == kExitAskClient) {
        // Nothing changed yet; the program asks once more with the answer.
        if (!askOnTerminal(reply->out)) {
            std::fputs(reply->err.c_str(), stderr);
            return kExitFailed;
        }
        arguments.emplace_back("--yes");
        reply = callProgram(arguments, simulated);
        if (!reply) {
            std::fprintf(stderr, "vantorix-cli: the program went before the answer reached it; nothing was changed\n");
            return kExitFailed;
        }
    }
    std::fputs(reply->out.c_str(), stdout);
    std::fputs(reply->err.c_str(), stderr);
    return reply->exitCode;
}

bool ProgramHoldsTheRealDevices()
{
    return !s_programSimulates && ProgramIsRunning();
}

} // namespace vantorix::cli
