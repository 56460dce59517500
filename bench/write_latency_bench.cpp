// Whether the window's event loop keeps running while the keyboard is
// written: a 1 ms heartbeat on the loop records its longest wait while the
// settings record, the key block and a full macro block go to the simulated
// keyboard over a full-speed link. The window must never wait more than 50 ms.
//
// Where the write runs (the second argument):
//   0 on the keyboard's work queue, as the window's pages post it;
//   1 the same, while the device list's status timer reads the keyboard
//     part-way through: the read is queued behind the write on the same
//     queue, so the loop never waits for the channel.
// The other rows: the device manager making an arrived keyboard ready, and
// streaming host-driven frames, both started by its item timers on the loop.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <future>
#include <memory>
#include <optional>
#include <string>
#include <thread>

#include "keyboard_rig.h"
#include "loop_heartbeat.h"
#include "profiles/json_file.h"

namespace {

using namespace std::chrono_literals;
using vantorix::CQuillonKeyboardDevice;
using vantorix::bench::KeyboardRig;
using vantorix::bench::LoopHeartbeat;

constexpr auto kLinkLatency = 1000us; // a full-speed interrupt link: one report per millisecond
constexpr auto kMostWait = 50ms;      // the longest the window may stand still
constexpr auto kReadyBound = 10s;
constexpr auto kWriteBound = 60s;
constexpr auto kBeatBound = 2s;
constexpr int kSettleBeats = 3;

// Three macros that together fill the keyboard's 4096-byte macro memory but
// for a few bytes (16 + 6 x 3 + 4 x 1014 = 4090): the longest macro upload.
constexpr int kMacroCount = 3;
constexpr int kEventsPerMacro = 338;

enum class Where { WorkQueue, WorkQueueWhileStatusRead };

constexpr const char* kWhereLabel[] = {" on the work queue", " on the work queue, status read meanwhile"};
constexpr auto kReadAfter = 20ms; // into the write, when the status timer fires

struct WriteCase {
    const char* name;
    int (*write)(CQuillonKeyboardDevice& keyboard);
    int success; // the operation's result when written
};

constexpr WriteCase kWrites[] = {
    {"settings_record", [](CQuillonKeyboardDevice& k) { return k.WriteDeviceSettings(0, 0, 1, 0, 0); }, 1},
    {"key_block", [](CQuillonKeyboardDevice& k) { return k.WriteKeys(0); }, 1},
    {"macro_block", [](CQuillonKeyboardDevice& k) { return k.WriteMacroBlock({0, 1, 2}); }, 0},
};

// The macro list and macro files of the keyboard's data folder.
bool writeMacros(const std::filesystem::path& folder)
{
    Json::Value list(Json::objectValue);
    for (int m = 0; m < kMacroCount; ++m) {
        const std::string guid = "bench" + std::to_string(m);
        Json::Value entry(Json::objectValue);
        entry["MacroName"] = "m" + std::to_string(m);
        entry["Guid"] = guid;
        list["MacroInfo"].append(entry);
        Json::Value macro(Json::objectValue);
        macro["Guid"] = guid;
        macro["Version"] = 64;
        macro["Events"] = Json::Value(Json::arrayValue);
        for (int e = 0; e < kEventsPerMacro; ++e) {
            Json::Value event(Json::objectValue);
            event["Action"] = e % 2 ? "up" : "down";
            event["Button"] = 4 + m;
            event["Type"] = 10;
            event["Delay"] = "7";
            macro["Events"].append(event);
        }
        if (!vantorix::writejsonFile(folder / (guid + ".mac"), macro))
            return false;
    }
    return vantorix::writejsonFile(folder / "macro.config", list);
}

// Waits until the heartbeat has beaten `count` more times; false after the bound.
bool waitForBeats(const LoopHeartbeat& heartbeat, int count)
{
    const std::int64_t target = heartbeat.beats() + count;
    const auto deadline = std::chrono::steady_clock::now() + kBeatBound;
    while (heartbeat.beats() < target) {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        std::this_thread::sleep_for(1ms);
    }
    return true;
}

double toMs(std::chrono::microseconds us)
{
    return std::chrono::duration<double, std::milli>(us).count();
}

// The counter every row reports; a wait over the limit fails the row.
void reportLongestWait(benchmark::State& state, std::chrono::microseconds longest)
{
    state.counters["longest_loop_wait_ms"] = toMs(longest);
    if (longest > kMostWait)
        state.SkipWithError(("the event loop waited " + std::to_string(toMs(longest)) + " ms").c_str());
}

// Runs one write where asked; nullopt when it did not end within the bound.
std::optional<int> runWrite(KeyboardRig& rig, const WriteCase& write, Where where)
{
    CQuillonKeyboardDevice& keyboard = rig.keyboard();
    // The promise is shared with the job, which may outlive a stop that overran.
    auto done = std::make_shared<std::promise<int>>();
    std::future<int> result = done->get_future();
    rig.onLoop([&] { keyboard.work().post([done, &keyboard, &write] { done->set_value(write.write(keyboard)); }); });
    if (where == Where::WorkQueueWhileStatusRead && result.wait_for(kReadAfter) == std::future_status::timeout)
        rig.loop().post([&keyboard] { keyboard.work().post([&keyboard] { keyboard.ReadPowerStatus(); }, "status"); });
    if (result.wait_for(kWriteBound) != std::future_status::ready)
        return std::nullopt;
    return result.get();
}

// Args: the write (a row of kWrites), then where it runs (see the top).
void BM_DeviceWrite(benchmark::State& state)
{
    const WriteCase& write = kWrites[state.range(0)];
    const auto where = static_cast<Where>(state.range(1));
    state.SetLabel(std::string(write.name) + kWhereLabel[state.range(1)]);

    // The report log counts the requests each write sends.
    KeyboardRig rig(kLinkLatency, vantorix::sim::ReportLog::Keep);
    if (!rig.waitUntilReady(kReadyBound)) {
        state.SkipWithError("the keyboard was not made ready");
        return;
    }
    if (!writeMacros(rig.keyboard().dataFolder())) {
        state.SkipWithError("the macro files could not be written");
        return;
    }
    LoopHeartbeat heartbeat(rig.loop());

    std::chrono::microseconds longest{0};
    double writeSeconds = 0;
    std::size_t requests = 0;
    for (auto _ : state) {
        heartbeat.reset();
        if (!waitForBeats(heartbeat, kSettleBeats)) {
            state.SkipWithError("the loop does not beat");
            return;
        }
        rig.backend().clearReceived();
        const auto start = std::chrono::steady_clock::now();
        const std::optional<int> result = runWrite(rig, write, where);
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        state.SetIterationTime(seconds);
        writeSeconds += seconds;
        requests += rig.backend().receivedCommands(KeyboardRig::kKeyboardOnly).size();
        if (result != write.success) {
            state.SkipWithError(("the write failed: " + (result ? std::to_string(*result) : "no end")).c_str());
            return;
        }
        // A wait that ends with the write is counted at the next beat.
        waitForBeats(heartbeat, kSettleBeats);
        longest = std::max(longest, heartbeat.longestGap());
    }
    // What the link allows: each request and its reply take a report's time,
    // and the protocol's pause before EndConfig, which no sender can avoid.
    const double iterations = static_cast<double>(state.iterations());
    const double writeMs = writeSeconds * 1e3 / iterations;
    const double pauseMs = static_cast<double>(vantorix::CommandTimings{}.endConfigPause.count());
    const double limitMs = static_cast<double>(requests) / iterations * 2 * toMs(kLinkLatency) + pauseMs;
    state.counters["write_ms"] = writeMs;
    state.counters["link_limit_ms"] = limitMs;
    state.counters["share_of_link_limit"] = limitMs / writeMs;
    reportLongestWait(state, longest);
}
BENCHMARK(BM_DeviceWrite)
    ->ArgNames({"write", "where"})
    ->ArgsProduct({{0, 1, 2}, {0, 1}})
    ->Iterations(3)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

// The keyboard arrives and the device manager makes it ready (key tables,
// profile, settings record read and written back) from its item timer.
void BM_DeviceReady(benchmark::State& state)
{
    std::chrono::microseconds longest{0};
    for (auto _ : state) {
        KeyboardRig rig(kLinkLatency);
        LoopHeartbeat heartbeat(rig.loop());
        if (!rig.waitUntilReady(kReadyBound)) {
            state.SkipWithError("the keyboard was not made ready");
            return;
        }
        waitForBeats(heartbeat, kSettleBeats);
        longest = std::max(longest, heartbeat.longestGap());
    }
    reportLongestWait(state, longest);
}
BENCHMARK(BM_DeviceReady)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

// Host-driven frames streamed by the item timers, a new frame each time.
void BM_FrameStreaming(benchmark::State& state)
{
    KeyboardRig rig(kLinkLatency);
    if (!rig.waitUntilReady(kReadyBound)) {
        state.SkipWithError("the keyboard was not made ready");
        return;
    }
    CQuillonKeyboardDevice& keyboard = rig.keyboard();
    std::uint8_t phase = 0;
    const auto paint = [&] { keyboard.leds().fill({phase, static_cast<std::uint8_t>(255 - phase), 0, 255}); };
    rig.onLoop([&] {
        vantorix::LightSetting setting = keyboard.lightSetting();
        setting.selectItem = CQuillonKeyboardDevice::kHostModeFirst;
        keyboard.SetLightSetting(setting);
        paint();
        keyboard.setSoftwareLighting(true);
    });
    rig.setFrameListener([&] {
        ++phase;
        paint();
    });
    LoopHeartbeat heartbeat(rig.loop());
    std::chrono::microseconds longest{0};
    for (auto _ : state) {
        heartbeat.reset();
        waitForBeats(heartbeat, kSettleBeats);
        std::this_thread::sleep_for(2s);
        longest = std::max(longest, heartbeat.longestGap());
    }
    rig.setFrameListener({});
    rig.onLoop([&] { keyboard.setSoftwareLighting(false); });
    reportLongestWait(state, longest);
}
BENCHMARK(BM_FrameStreaming)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

BENCHMARK_MAIN();
