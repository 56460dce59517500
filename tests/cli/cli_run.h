#pragma once

#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include "test_locations.h"

namespace vantorix::testing {

struct CliResult {
    int exitCode = -1;
    std::string output; // what the tool printed (see CliStreams)
};

// Which of the tool's streams a result holds.
enum class CliStreams { OutputAndErrors, OutputOnly };

// Runs `vantorix-cli arguments` through the shell, `prefix` before it
// (variable assignments, a `cd`).
// Runs a shell command line and takes what it prints and its exit status.
inline CliResult runShell(const std::string& command)
{
    CliResult result;
    FILE* pipe = ::popen(command.c_str(), "r");
    if (!pipe)
        return result;
    char buffer[4096];
    while (const std::size_t got = std::fread(buffer, 1, sizeof buffer, pipe))
        result.output.append(buffer, got);
    const int status = ::pclose(pipe);
    result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return result;
}

inline CliResult runCli(const std::string& arguments, const std::string& prefix = {},
                        CliStreams streams = CliStreams::OutputAndErrors)
{
    return runShell(prefix + " " + std::string(VANTORIX_CLI) + " " + arguments
                    + (streams == CliStreams::OutputAndErrors ? " 2>&1" : " 2>/dev/null"));
}

inline bool contains(const std::string& text, const std::string& part)
{
    return text.find(part) != std::string::npos;
}

inline std::vector<std::string> lines(const std::string& text)
{
    std::vector<std::string> all;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        all.push_back(line);
    return all;
}

// A folder of the test's own, removed afterwards: the tool keeps its
// profiles, settings and simulated device memory there, and the test puts
// the files it points the tool at there.
class CliFolderTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_folder = std::filesystem::temp_directory_path()
                   / ("vantorix-cli-" + std::to_string(::getpid()) + "-"
                      + ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::remove_all(m_folder);
        std::filesystem::create_directories(m_folder);
    }
    void TearDown() override { std::filesystem::remove_all(m_folder); }

    // The tool's home folders, as shell assignments.
    std::string homeFolders() const
    {
        return "XDG_DATA_HOME='" + (m_folder / "data").string() + "' XDG_STATE_HOME='" + (m_folder / "state").string()
               + "' XDG_CONFIG_HOME='" + (m_folder / "config").string() + "'";
    }
    CliResult run(const std::string& arguments, CliStreams streams = CliStreams::OutputAndErrors) const
    {
        return runCli(arguments, homeFolders(), streams);
    }

    std::filesystem::path m_folder;
};

} // namespace vantorix::testing
