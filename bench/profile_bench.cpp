// Profiles: loading and saving the keyboard's profile must each stay within
// 2 ms (a save is written to a temporary file, synced to the disk and renamed
// over the old one, so what the disk takes to sync counts). The goal is held
// against the median; the 99th percentile and the longest are shown beside
// it, as on a busy machine they measure the machine. A switch of profiles on
// the wired keyboard (load, then the settings record, macros and keys
// written) is reported against what the link itself takes for the reports it
// needs.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <mutex>
#include <string>
#include <vector>

#include "keyboard_rig.h"
#include "profiles/json_file.h"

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
    std::vector<double> times;
    times.reserve(static_cast<std::size_t>(state.max_iterations));
    for (auto _ : state) {
        // Under the model lock, as the device's work holds it.
        std::lock_guard model(keyboard.modelLock());
        const auto start = std::chrono::steady_clock::now();
        if (save)
            keyboard.SaveProfile();
        else
            keyboard.LoadProfile();
        times.push_back(msSince(start));
    }
    std::sort(times.begin(), times.end());
    const auto at = [&](double share) { return times[static_cast<std::size_t>(share * (times.size() - 1))]; };
    state.counters["p50_ms"] = at(0.5);
    state.counters["p99_ms"] = at(0.99);
    state.counters["longest_ms"] = times.back();
    state.counters["within_2ms"] = at(0.5) <= kMostMs ? 1 : 0;
}
BENCHMARK(BM_Profile)->Arg(0)->Arg(1)->Iterations(200)->Unit(benchmark::kMillisecond);

// Where a load and a save spend their time: the keyboard's factory profile
// parsed, and turned into the text the file gets.
std::string factoryProfileText()
{
    return vantorix::jsonFileText(
        vantorix::readjsonFile(std::filesystem::path(VANTORIX_DEFAULT_DATA_SOURCE) / "keyboard.Json"));
}

void BM_ProfileParse(benchmark::State& state)
{
    const std::string text = factoryProfileText();
    for (auto _ : state)
        benchmark::DoNotOptimize(vantorix::parseJsonText(text));
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_ProfileParse)->Unit(benchmark::kMillisecond);

void BM_ProfileText(benchmark::State& state)
{
    const Json::Value document = vantorix::parseJsonText(factoryProfileText());
    for (auto _ : state)
        benchmark::DoNotOptimize(vantorix::jsonFileText(document));
}
BENCHMARK(BM_ProfileText)->Unit(benchmark::kMillisecond);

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
