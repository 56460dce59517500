// The device watcher with nothing attached: it must sleep between its
// discovery passes, not spin.
#include <string>

#include <benchmark/benchmark.h>

#include "program_run.h"

using namespace std::chrono_literals;
using vantorix::bench::ProgramRun;

namespace {

// Runs the command-line watcher for five seconds with no devices and reports its CPU time as a
// share of the wall time since launch.
void WatchWithNoDevice(benchmark::State& state)
{
    double percent = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        ProgramRun run(VANTORIX_CLI, {"--simulate=none", "watch", "--seconds", "5"},
                       {"XDG_DATA_HOME=/tmp/vantorix-bench-data"});
        run.readAll(30s);
        const auto used = run.cpuTime();
        const auto wall = std::chrono::steady_clock::now() - start;
        run.wait();
        if (!used) {
            state.SkipWithError("the watcher could not be measured");
            return;
        }
        // This is a percentage only if cpuTime counts milliseconds, the unit the wall time is cast
        // to; for example, 50 over 5000 gives 1.
        percent = 100.0 * used->count() / std::chrono::duration_cast<std::chrono::milliseconds>(wall).count();
    }
    state.counters["cpu_percent_of_one_core"] = percent;
    state.counters["target_percent"] = 1;
}
BENCHMARK(WatchWithNoDevice)->Unit(benchmark::kSecond)->Iterations(1)->UseRealTime();

} // namespace

BENCHMARK_MAIN();
