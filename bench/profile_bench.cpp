// Profiles: loading and saving the keyboard's profile must each stay within
// 2 ms (a save is written to a temporary file, synced to the disk and renamed
// over the old one, so what the disk takes to sync counts); a switch of profiles on the wired keyboard (load, then the settings
// record, macros and keys written) is reported against what the link itself
// takes for the reports it needs.

#include <benchmark/benchmark.h>

#include <chrono>
#include <filesystem>
#include <mutex>
#include <string>

#include "keyboard_rig.h"

namespace {

using namespace std::chrono_literals;
using vantorix::CQuillonKeyboardDevice;
using vantorix::bench::KeyboardRig;

constexpr auto kReadyBound = 10s;
constexpr double kMostMs = 2.0;
constexpr auto kLinkLatency = 1000us; // a full-speed interrupt link: one report per millisecond

double msSince(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

// Args: 0 load, 1 save.
void BM_Profile(benchmark::State& state)
{
    const bool save = state.range(0) == 1;
    state.SetLabel(save ? "save" : "load");
    KeyboardRig rig(0us);
    if (!rig.waitUntilReady(kReadyBound)) {
        state.SkipWithError("the keyboard was not made ready");
        return;
    }
    CQuillonKeyboardDevice& keyboard = rig.keyboard();
    double longest = 0;
    for (auto _ : state) {
        // Under the model lock, as the device's work holds it.
        std::lock_guard model(keyboard.modelLock());
        const auto start = std::chrono::steady_clock::now();
        if (save)
            keyboard.SaveProfile();
        else
            keyboard.LoadProfile();
        longest = std::max(longest, msSince(start));
    }
    state.counters["longest_ms"] = longest;
    state.counters["within_2ms"] = longest <= kMostMs ? 1 : 0;
}
BENCHMARK(BM_Profile)->Arg(0)->Arg(1)->Iterations(50)->Unit(benchmark::kMillisecond);

// Back and forth between two profiles on a 1 ms link.
void BM_ProfileSwitch(benchmark::State& state)
{
    KeyboardRig rig(kLinkLatency, vantorix::sim::ReportLog::Keep);
    if (!rig.waitUntilReady(kReadyBound)) {
        state.SkipWithError("the keyboard was not made ready");
        return;
    }
    CQuillonKeyboardDevice& keyboard = rig.keyboard();
    const std::string first = keyboard.GetProfileName();
    const std::string second = "bench-second";
    std::filesystem::copy_file(keyboard.profileData()->profilePath(), keyboard.dataFolder() / (second + ".Json"),
                               std::filesystem::copy_options::overwrite_existing);
    bool toSecond = true;
    double totalMs = 0;
    double linkMs = 0;
    for (auto _ : state) {
        rig.backend().clearReceived();
        const auto start = std::chrono::steady_clock::now();
        vantorix::ProfileWriteResult written;
        rig.onLoop([&] { written = keyboard.SwitchProfile(toSecond ? second : first, {1920, 1080}); });
        totalMs += msSince(start);
        // Each command report is answered by one: two report periods a command.
        linkMs += 2.0 * rig.backend().receivedCommands("kb-b").size()
                  * std::chrono::duration<double, std::milli>(kLinkLatency).count();
        if (!written.ok()) {
            state.SkipWithError("the switch was not written");
            return;
        }
        toSecond = !toSecond;
    }
    const double switches = static_cast<double>(state.iterations());
    state.counters["switch_ms"] = totalMs / switches;
    state.counters["link_limit_ms"] = linkMs / switches;
    state.counters["share_of_limit"] = linkMs / totalMs;
}
BENCHMARK(BM_ProfileSwitch)->Iterations(6)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

BENCHMARK_MAIN();
