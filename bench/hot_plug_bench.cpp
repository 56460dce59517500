// Hot-plug: a keyboard plugged in must show in the device list within
// 200 ms, and with nothing happening the discovery thread must not wake at
// all (counted over 30 s).

#include <benchmark/benchmark.h>

#include <chrono>
#include <thread>

#include "keyboard_rig.h"

namespace {

using namespace std::chrono_literals;
using vantorix::bench::KeyboardRig;

constexpr auto kReadyBound = 10s;
constexpr double kArrivalGoalMs = 200;
constexpr int kKeyboardItem = 2; // the keyboard with its commands on interface 1, as the rig's

bool keyboardShown(KeyboardRig& rig)
{
    bool shown = false;
    rig.onLoop([&] { shown = rig.manager().items()[kKeyboardItem].shown; });
    return shown;
}

// From the plug to the keyboard's row in the list, unplugging in between.
void BM_Arrival(benchmark::State& state)
{
    KeyboardRig rig(0us);
    if (!rig.waitUntilReady(kReadyBound)) {
        state.SkipWithError("the keyboard was not made ready");
        return;
    }
    double longest = 0;
    for (auto _ : state) {
        state.PauseTiming();
        rig.backend().unplug("kb-b");
        while (keyboardShown(rig))
            std::this_thread::sleep_for(1ms);
        state.ResumeTiming();
        const auto start = std::chrono::steady_clock::now();
        rig.backend().plug("kb-b");
        while (!keyboardShown(rig))
            std::this_thread::sleep_for(1ms);
        longest = std::max(longest, std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
    }
    state.counters["longest_ms"] = longest;
    state.counters["within_200ms"] = longest <= kArrivalGoalMs ? 1 : 0;
    state.counters["announced"] = rig.manager().watchesChanges() ? 1 : 0;
}
BENCHMARK(BM_Arrival)->Iterations(10)->Unit(benchmark::kMillisecond)->UseRealTime();

// The discovery thread's passes while nothing is plugged or unplugged.
void BM_IdleDiscovery(benchmark::State& state)
{
    KeyboardRig rig(0us);
    if (!rig.waitUntilReady(kReadyBound)) {
        state.SkipWithError("the keyboard was not made ready");
        return;
    }
    unsigned wakeUps = 0;
    for (auto _ : state) {
        const unsigned before = rig.manager().discoveryPasses();
        std::this_thread::sleep_for(30s);
        wakeUps = rig.manager().discoveryPasses() - before;
    }
    state.counters["wake_ups_30s"] = wakeUps;
    state.counters["none"] = wakeUps == 0 ? 1 : 0;
}
BENCHMARK(BM_IdleDiscovery)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

} // namespace

BENCHMARK_MAIN();
