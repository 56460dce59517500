// The program as a user meets it: how long until its window is up, and how
// much of a core it uses while nothing happens.
#include <string>
#include <thread>

#include <benchmark/benchmark.h>

#include "program_run.h"

using namespace std::chrono_literals;
using vantorix::bench::ProgramRun;

namespace {

const std::vector<std::string> kOffscreen{"QT_QPA_PLATFORM=offscreen", "XDG_DATA_HOME=/tmp/vantorix-bench-data"};

// Start-up to the shown window, as the program measures it itself from its
// first instruction, and the whole process run around it.
void StartupToShownWindow(benchmark::State& state)
{
    double shownMs = 0;
    for (auto _ : state) {
        ProgramRun run(VANTORIX_PROGRAM, {"--report-startup", "--simulate=none"}, kOffscreen);
        const std::string output = run.readAll(30s);
        run.wait();
        const auto at = output.find("window shown after ");
        if (at == std::string::npos) {
            state.SkipWithError("the program did not report its start-up");
            return;
        }
        shownMs = std::stod(output.substr(at + 19));
    }
    state.counters["shown_ms"] = shownMs;
    state.counters["target_ms"] = 1000;
}
BENCHMARK(StartupToShownWindow)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();

// CPU use of the running program with four simulated devices attached,
// measured over a quiet stretch after they have come up.
void IdleWithFourDevices(benchmark::State& state)
{
    double percent = 0;
    for (auto _ : state) {
        ProgramRun run(VANTORIX_PROGRAM, {"--simulate=kb-b,ms,pad,hs", "--instance", "vantorix-bench-idle"},
                       kOffscreen);
        std::this_thread::sleep_for(3s); // devices attach and read their status
        const auto before = run.cpuTime();
        const auto start = std::chrono::steady_clock::now();
        std::this_thread::sleep_for(10s);
        const auto after = run.cpuTime();
        const auto wall = std::chrono::steady_clock::now() - start;
        run.terminate();
        run.wait();
        if (!before || !after) {
            state.SkipWithError("the program ended early");
            return;
        }
        percent = 100.0 * (*after - *before).count()
            / std::chrono::duration_cast<std::chrono::milliseconds>(wall).count();
    }
    state.counters["cpu_percent_of_one_core"] = percent;
    state.counters["target_percent"] = 1;
}
BENCHMARK(IdleWithFourDevices)->Unit(benchmark::kSecond)->Iterations(1)->UseRealTime();

} // namespace

BENCHMARK_MAIN();
