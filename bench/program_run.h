#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <vector>

#include <sys/types.h>

namespace vantorix::bench {

// The program under measurement, started with its own arguments on Qt's
// offscreen platform, its output read through a pipe.
class ProgramRun {
public:
    ProgramRun(const std::string& program, const std::vector<std::string>& arguments,
               const std::vector<std::string>& environment);
    ~ProgramRun();

    bool started() const { return m_pid > 0; }
    // Its standard output until it ends (bounded).
    std::string readAll(std::chrono::seconds bound);
    // CPU time the process used so far (user + system).
    std::optional<std::chrono::milliseconds> cpuTime() const;
    void terminate();
    int wait();

private:
    pid_t m_pid = -1;
    int m_output = -1;
};

} // namespace vantorix::bench
