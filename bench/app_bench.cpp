// The program as a user meets it: how long until its window is up, and how
// much of a core it uses and how often it wakes while nothing happens.
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include <benchmark/benchmark.h>

#include "program_run.h"

using namespace std::chrono_literals;
using vantorix::bench::ProgramRun;

namespace {

// Every folder of the program's own under the benchmark's, never the caller's.
const std::vector<std::string> kOffscreen{"QT_QPA_PLATFORM=offscreen", "XDG_DATA_HOME=/tmp/vantorix-bench-data",
                                          "XDG_CONFIG_HOME=/tmp/vantorix-bench-config",
                                          "XDG_STATE_HOME=/tmp/vantorix-bench-state"};

// Start-up to the shown window, as the program measures it itself from its
// first instruction, and the whole process run around it.
void StartupToShownWindow(benchmark::State& state)
{
    std::vector<double> shownMs;
    for (auto _ : state) {
        ProgramRun run(VANTORIX_PROGRAM, {"--report-startup", "--simulate=none"}, kOffscreen);
        const std::string output = run.readAll(30s);
        run.wait();
        const auto at = output.find("window shown after ");
        if (at == std::string::npos) {
            state.SkipWithError("the program did not report its start-up");
            return;
        }
        shownMs.push_back(std::stod(output.substr(at + 19)));
    }
    // The median of the runs: the first start reads every file from disk.
    std::sort(shownMs.begin(), shownMs.end());
    state.counters["shown_ms"] = shownMs[shownMs.size() / 2];
    state.counters["target_ms"] = 500; // as the results table's goal
}
BENCHMARK(StartupToShownWindow)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();

// The user folders of the idle runs: profiles set to still lighting, and the
// simulated devices' memory, apart from the user's own.
const std::filesystem::path kIdleData = "/tmp/vantorix-bench-idle-data";
const std::vector<std::string> kIdleEnvironment{"QT_QPA_PLATFORM=offscreen",
                                                "XDG_DATA_HOME=" + kIdleData.string(),
                                                "XDG_CONFIG_HOME=/tmp/vantorix-bench-idle-config",
                                                "XDG_STATE_HOME=/tmp/vantorix-bench-idle-state"};
const std::vector<std::string> kFourDevices{"--simulate=kb-b,ms,pad,hs", "--instance", "/tmp/vantorix-bench-idle"};

// Puts every profile of the four devices on mode 3: a static colour for the
// mouse, the pad and the headset (nothing for the host to animate) and one
// of the keyboard's own effects. Returns how many profiles it set.
int SetStillLighting()
{
    constexpr std::string_view kKey = "\"SelectItem\"";
    constexpr char kStillMode = '3';
    int set = 0;
    std::error_code error;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(kIdleData, error)) {
        if (entry.path().extension() != ".Json")
            continue;
        std::ifstream in(entry.path(), std::ios::binary);
        std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        in.close();
        const auto key = text.find(kKey);
        if (key == std::string::npos)
            continue;
        const auto digits = text.find_first_of("0123456789", key + kKey.size());
        const auto end = text.find_first_not_of("0123456789", digits);
        if (digits == std::string::npos || end == std::string::npos)
            continue;
        text.replace(digits, end - digits, 1, kStillMode);
        std::ofstream(entry.path(), std::ios::binary | std::ios::trunc) << text;
        ++set;
    }
    return set;
}

enum class Window { Shown, Hidden };

// CPU use and wake-ups of the running program with four simulated devices on
// still lighting, over a quiet stretch after they have come up: in total and
// per thread (by name; threads of one name are added up), with the window
// shown or hidden. A wake-up is a thread going to sleep and being woken (its
// voluntary context switches); a thread that ends within the stretch is not
// counted.
void IdleWithFourDevices(benchmark::State& state, Window window)
{
    constexpr auto kSettle = 5s; // devices attach, read their status, show their effect
    constexpr auto kStretch = 15s;
    std::vector<std::string> arguments = kFourDevices;
    if (window == Window::Hidden)
        arguments.push_back("--hidden");
    {
        // The first run makes the profiles; they are then set still.
        ProgramRun first(VANTORIX_PROGRAM, kFourDevices, kIdleEnvironment);
        std::this_thread::sleep_for(3s);
    }
    if (SetStillLighting() < 4) {
        state.SkipWithError("the devices' profiles were not made");
        return;
    }
    double percent = 0;
    double wakeupsPerSecond = 0;
    std::map<std::string, double> perThread;
    double residentMb = 0;
    for (auto _ : state) {
        ProgramRun run(VANTORIX_PROGRAM, arguments, kIdleEnvironment);
        std::this_thread::sleep_for(kSettle);
        const auto threadsBefore = run.threadFigures();
        const auto start = std::chrono::steady_clock::now();
        std::this_thread::sleep_for(kStretch);
        const auto threadsAfter = run.threadFigures();
        residentMb = static_cast<double>(run.residentBytes().value_or(0)) / (1024.0 * 1024.0);
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        run.terminate();
        run.wait();
        if (threadsBefore.empty() || threadsAfter.empty()) {
            state.SkipWithError("the program ended early");
            return;
        }
        perThread.clear();
        wakeupsPerSecond = 0;
        double cpuNanoseconds = 0;
        for (const auto& [tid, thread] : threadsAfter) {
            const auto before = threadsBefore.find(tid);
            // A thread started within the stretch counts from its start.
            const bool old = before != threadsBefore.end();
            const double rate = static_cast<double>(thread.wakeups - (old ? before->second.wakeups : 0)) / seconds;
            perThread[thread.name] += rate;
            wakeupsPerSecond += rate;
            cpuNanoseconds += static_cast<double>(thread.cpuNanoseconds - (old ? before->second.cpuNanoseconds : 0));
        }
        percent = 100.0 * cpuNanoseconds / (seconds * 1e9);
    }
    state.counters["cpu_percent_of_one_core"] = percent;
    state.counters["target_percent"] = 0.1;
    state.counters["wakeups_per_second"] = wakeupsPerSecond;
    state.counters["target_wakeups_per_second"] = 5;
    state.counters["resident_mb"] = residentMb;
    state.counters["target_resident_mb"] = 100;
    for (const auto& [name, rate] : perThread)
        state.counters["wakeups_per_second." + name] = rate;
}
BENCHMARK_CAPTURE(IdleWithFourDevices, window_shown, Window::Shown)
    ->Unit(benchmark::kSecond)
    ->Iterations(1)
    ->UseRealTime();
BENCHMARK_CAPTURE(IdleWithFourDevices, window_hidden, Window::Hidden)
    ->Unit(benchmark::kSecond)
    ->Iterations(1)
    ->UseRealTime();

} // namespace

BENCHMARK_MAIN();
