/*
 * Starts a program with posix_spawn, with its standard output sent into a pipe whose read end this
 * object keeps, and with its environment built from the caller's after dropping entries that the
 * given ones replace. While the child runs, its pid picks the /proc files that cpuTime,
 * residentBytes and threadFigures read. wait reaps the child and clears the pid. The destructor
 * sends SIGTERM to a child still held, reaps it, then closes the pipe.
 */
#include "program_run.h"

#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string_view>

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace vantorix::bench {

ProgramRun::ProgramRun(const std::string& program, const std::vector<std::string>& arguments,
                       const std::vector<std::string>& environment)
{
    // If the pipe cannot be made, both members stay at -1, so started() is false and readAll
    // returns an empty string at once.
    int pipeEnds[2];
    if (pipe2(pipeEnds, O_CLOEXEC) != 0)
        return;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // Both pipe ends are close-on-exec, so the child keeps only this duplicate, as its standard
    // output.
    posix_spawn_file_actions_adddup2(&actions, pipeEnds[1], STDOUT_FILENO);

    // argv[0] is the program path itself; the pointers below point into these strings, which must
    // outlive the spawn call.
    std::vector<std::string> argumentText{program};
    argumentText.insert(argumentText.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv;
    for (auto& text : argumentText)
        argv.push_back(text.data());
    argv.push_back(nullptr);

    // The run's own settings replace inherited ones of the same name: with
    // both present the first would win, and a benchmark would use the
    // caller's own folders.
    const auto nameOf = [](std::string_view entry) { return entry.substr(0, entry.find('=')); };
    std::vector<std::string> environmentText;
    // For example, with HOME=/a inherited and HOME=/b given, only HOME=/b reaches the child; an
    // entry without '=' is compared by its whole text.
    for (char** entry = environ; *entry; ++entry) {
        const std::string_view inherited = *entry;
        const bool replaced = std::any_of(environment.begin(), environment.end(),
                                          [&](const std::string& own) { return nameOf(own) == nameOf(inherited); });
        if (!replaced)
            environmentText.emplace_back(inherited);
    }
    environmentText.insert(environmentText.end(), environment.begin(), environment.end());
    std::vector<char*> envp;
    for (auto& text : environmentText)
        envp.push_back(text.data());
    envp.push_back(nullptr);

    // A failed spawn leaves m_pid at -1 but keeps the pipe; with its write end closed below,
    // readAll meets end of file at once.
    if (posix_spawn(&m_pid, program.c_str(), &actions, nullptr, argv.data(), envp.data()) != 0)
        m_pid = -1;
    posix_spawn_file_actions_destroy(&actions);
    // Closing the parent's write end lets read return 0 once the child's output closes; without it
    // readAll would wait out its whole bound.
    close(pipeEnds[1]);
    m_output = pipeEnds[0];
}

ProgramRun::~ProgramRun()
{
    if (m_pid > 0) {
        terminate();
        wait();
    }
    if (m_output >= 0)
        close(m_output);
}

// Gathers output until end of file, a poll or read error, or the deadline; on timeout the text so
// far is returned and the child is left running.
std::string ProgramRun::readAll(std::chrono::seconds bound)
{
    std::string text;
    const auto deadline = std::chrono::steady_clock::now() + bound;
    char buffer[4096];
    while (m_output >= 0) {
        // Truncated to whole milliseconds, so less than 1 ms left ends the loop.
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0)
            break;
        pollfd ready{m_output, POLLIN, 0};
        if (poll(&ready, 1, static_cast<int>(left.count())) <= 0)
            break;
        const ssize_t got = read(m_output, buffer, sizeof buffer);
        if (got <= 0)
            break;
        text.append(buffer, static_cast<std::size_t>(got));
    }
    return text;
}

std::optional<std::chrono::milliseconds> ProgramRun::cpuTime() const
{
    std::ifstream stat("/proc/" + std::to_string(m_pid) + "/stat");
    std::string line;
    if (!std::getline(stat, line))
        return std::nullopt;
    // Fields after the command name, which ends with the last ')'.
    std::istringstream rest(line.substr(line.rfind(')') + 2));
    std::string field;
    long long user = 0;
    long long system = 0;
    // Field 3 is the first one after the name; the loop stops as soon as field 15 is read.
    for (int index = 3; rest >> field; ++index) {
        if (index == 14)
            user = std::stoll(field);
        if (index == 15) {
            system = std::stoll(field);
            break;
        }
    }
    const long ticksPerSecond = sysconf(_SC_CLK_TCK);
    // Fields 14 and 15 are user and system time in clock ticks: 150 + 50 ticks at 100 per second
    // give 2000 ms.
    return std::chrono::milliseconds((user + system) * 1000 / ticksPerSecond);
}

std::optional<std::uint64_t> ProgramRun::residentBytes() const
{
    std::ifstream status("/proc/" + std::to_string(m_pid) + "/status");
    // A line such as 'VmRSS:   5120 kB' gives 5120 × 1024 bytes: stoull skips the spaces and stops
    // at ' kB'.
    for (std::string line; std::getline(status, line);)
        if (line.starts_with("VmRSS:"))
            return std::stoull(line.substr(6)) * 1024; // given in kB
    return std::nullopt;
}

std::map<pid_t, ProgramRun::ThreadFigures> ProgramRun::threadFigures() const
{
    std::map<pid_t, ThreadFigures> threads;
    const std::filesystem::path tasks = "/proc/" + std::to_string(m_pid) + "/task";
    std::error_code error;
    // Each entry is named by one thread's id; if the folder cannot be read, the error code ends
    // the loop at once and the map comes back empty.
    for (const auto& task : std::filesystem::directory_iterator(tasks, error)) {
        const pid_t tid = std::stoi(task.path().filename().string());
        ThreadFigures thread;
        std::ifstream comm(task.path() / "comm");
        std::getline(comm, thread.name);
        if (tid == m_pid)
            thread.name = "main";
        std::ifstream status(task.path() / "status");
        bool found = false;
        for (std::string line; std::getline(status, line);) {
            constexpr std::string_view kVoluntary = "voluntary_ctxt_switches:";
            // A prefix test, so the nonvoluntary_ctxt_switches line is not taken.
            if (line.rfind(kVoluntary, 0) == 0) {
                thread.wakeups = std::stoull(line.substr(kVoluntary.size()));
                found = true;
            }
        }
        std::ifstream schedstat(task.path() / "schedstat");
        // The first number in schedstat is the thread's time on a CPU in nanoseconds.
        found = found && (schedstat >> thread.cpuNanoseconds);
        // A thread that ended while it was read is left out.
        if (found)
            threads.emplace(tid, std::move(thread));
    }
    return threads;
}

void ProgramRun::terminate()
{
    if (m_pid > 0)
        kill(m_pid, SIGTERM);
}

int ProgramRun::wait()
{
    if (m_pid <= 0)
        return -1;
    int status = 0;
    waitpid(m_pid, &status, 0);
    // Clearing the pid keeps the destructor and a second wait from reaping again; a child ended by
    // a signal, as SIGTERM does by default, gives -1.
    m_pid = -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

} // namespace vantorix::bench
