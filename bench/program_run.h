#pragma once

#include <chrono>
#include <cstdint>
#include <map>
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
    // Its resident memory in bytes (VmRSS); nullopt once it has ended.
    std::optional<std::uint64_t> residentBytes() const;

    // Each thread's name, how often it has gone to sleep so far (its
    // voluntary context switches: every sleep ends in one wake-up) and its
    // time on a CPU in nanoseconds (finer than cpuTime's clock ticks). The
    // process's first thread is named "main".
    struct ThreadFigures {
        std::string name;
        std::uint64_t wakeups = 0;
        std::uint64_t cpuNanoseconds = 0;
    };
    std::map<pid_t, ThreadFigures> threadFigures() const;
    void terminate();
    int wait();

private:
    pid_t m_pid = -1;
    int m_output = -1;
};

} // namespace vantorix::bench
