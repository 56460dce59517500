#pragma once

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "test_locations.h"

namespace vantorix::testing {

inline std::string readWholeFile(const std::filesystem::path& path)
{
    std::ifstream in(path);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// The real program (VANTORIX_PROGRAM) on the test's own bus, the offscreen
// desktop and folders of the test's own: `folder`/program-data, -config and
// -state, its debug lines in `folder`/program.log and what it prints on
// standard error in `folder`/program.err. Ended, by its id, with the test.
class RunningProgram {
public:
    static constexpr auto kBound = std::chrono::seconds(20);

    RunningProgram(const std::string& busAddress, const std::filesystem::path& folder,
                   std::vector<std::string> arguments)
        : m_log(folder / "program.log"), m_errors(folder / "program.err")
    {
        std::filesystem::create_directories(folder / "instance");
        arguments.insert(arguments.begin(), VANTORIX_PROGRAM);
        arguments.push_back("--instance");
        arguments.push_back((folder / "instance").string());
        m_pid = ::fork();
        if (m_pid != 0)
            return;
        ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
        ::setenv("DBUS_SESSION_BUS_ADDRESS", busAddress.c_str(), 1);
        ::setenv("XDG_DATA_HOME", (folder / "program-data").c_str(), 1);
        ::setenv("XDG_CONFIG_HOME", (folder / "program-config").c_str(), 1);
        ::setenv("XDG_STATE_HOME", (folder / "program-state").c_str(), 1);
        ::setenv("VANTORIX_DEBUG_FILE", m_log.c_str(), 1);
        ::unsetenv("VANTORIX_DEBUG");
        // What the desktop plugin says on standard output is not the test's business.
        if (const int quiet = ::open("/dev/null", O_WRONLY); quiet >= 0)
            ::dup2(quiet, STDOUT_FILENO);
        if (const int errors = ::open(m_errors.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600); errors >= 0)
            ::dup2(errors, STDERR_FILENO);
        std::vector<char*> argv;
        for (std::string& argument : arguments)
            argv.push_back(argument.data());
        argv.push_back(nullptr);
        ::execv(VANTORIX_PROGRAM, argv.data());
        ::_exit(127);
    }
    ~RunningProgram()
    {
        if (m_pid <= 0 || m_status)
            return;
        if (!terminate()) {
            ::kill(m_pid, SIGKILL);
            ::waitpid(m_pid, nullptr, 0);
        }
    }
    RunningProgram(const RunningProgram&) = delete;
    RunningProgram& operator=(const RunningProgram&) = delete;

    bool started() const { return m_pid > 0; }
    std::string log() const { return readWholeFile(m_log); }
    std::string errors() const { return readWholeFile(m_errors); }

    // Sends `signal` and waits (bounded) for the program to end; its wait
    // status once it has.
    std::optional<int> terminate(int signal = SIGTERM)
    {
        if (m_status)
            return m_status;
        ::kill(m_pid, signal);
        const auto end = std::chrono::steady_clock::now() + kBound;
        int status = 0;
        while (::waitpid(m_pid, &status, WNOHANG) != m_pid) {
            if (std::chrono::steady_clock::now() > end)
                return std::nullopt;
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        m_status = status;
        return m_status;
    }

private:
    std::filesystem::path m_log;
    std::filesystem::path m_errors;
    pid_t m_pid = -1;
    std::optional<int> m_status;
};

// Waits until `condition` holds for what another process does (its files,
// its bus name), which gives no notice: looked at every 50 ms within the bound.
template <typename Condition>
bool waitForProgram(Condition condition)
{
    const auto end = std::chrono::steady_clock::now() + RunningProgram::kBound;
    while (!condition()) {
        if (std::chrono::steady_clock::now() > end)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return true;
}

} // namespace vantorix::testing
