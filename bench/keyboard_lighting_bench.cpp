// What streaming the host-driven lighting modes to the 170-LED keyboard costs
// the program, and how many frames reach the keyboard against what the frame
// timer and the link allow. The device manager's real item timers push the
// frames on a real event loop; a frame source changes every LED after each
// frame, so every frame the timer looks at is new (the worst case).

#include <benchmark/benchmark.h>

#include <sys/resource.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <thread>
#include <vector>

#include "keyboard_rig.h"

namespace {

using namespace std::chrono_literals;
using vantorix::CQuillonKeyboardDevice;
using vantorix::bench::KeyboardRig;

constexpr auto kReadyBound = 10s;
constexpr auto kWindow = 3s;             // each measured stretch of wall time
constexpr auto kFrameCadence = 5ms;      // the frame timer on the cable
constexpr std::size_t kWiredPiece = 56;  // bytes of a frame per report on the cable
constexpr int kReportsPerPiece = 2;      // the request, then the keyboard's reply
constexpr double kBudgetPercent = 2.0;   // of one core, for streaming

// CPU time of the whole process (every thread, the simulated keyboard's
// firmware included, since it answers on the writer's thread).
std::chrono::microseconds processCpu()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    const auto toUs = [](const timeval& t) { return std::chrono::seconds(t.tv_sec) + std::chrono::microseconds(t.tv_usec); };
    return toUs(usage.ru_utime) + toUs(usage.ru_stime);
}

struct Stretch {
    double cpuPercent = 0; // of one core
    std::int64_t frames = 0;
    double seconds = 0;
};

// Lets the program run for one window and measures what it did.
Stretch measure(const std::atomic<std::int64_t>& frames)
{
    const auto wallStart = std::chrono::steady_clock::now();
    const auto cpuStart = processCpu();
    const std::int64_t framesStart = frames.load();
    std::this_thread::sleep_for(kWindow);
    const auto wall = std::chrono::steady_clock::now() - wallStart;
    const auto cpu = processCpu() - cpuStart;
    const double seconds = std::chrono::duration<double>(wall).count();
    return {100.0 * std::chrono::duration<double>(cpu).count() / seconds, frames.load() - framesStart, seconds};
}

// How far the time between two frames strays from `periodMs`, at the 99th
// percentile; 0 without two frames.
double periodErrorP99(const std::vector<double>& periodsMs, double periodMs)
{
    if (periodsMs.empty())
        return 0;
    std::vector<double> errors;
    for (const double p : periodsMs)
        errors.push_back(std::abs(p - periodMs));
    std::sort(errors.begin(), errors.end());
    return errors[static_cast<std::size_t>(0.99 * static_cast<double>(errors.size() - 1))];
}

// A moving rainbow: every LED changes from one frame to the next.
void paintFrame(CQuillonKeyboardDevice& keyboard, std::uint8_t phase)
{
    for (int led = 0; led < keyboard.ledCount(); ++led) {
        const auto shade = static_cast<std::uint8_t>(phase + led * 3);
        keyboard.leds().setLed(led, {shade, static_cast<std::uint8_t>(255 - shade), static_cast<std::uint8_t>(phase), 255});
    }
}

// Arg: the simulated link's time per report in microseconds (0: our own
// cost alone; 1000: a full-speed interrupt link, one report per millisecond).
void BM_HostDrivenLighting(benchmark::State& state)
{
    const auto latency = std::chrono::microseconds(state.range(0));
    KeyboardRig rig(latency);
    if (!rig.waitUntilReady(kReadyBound)) {
        state.SkipWithError("the keyboard was not made ready");
        return;
    }
    CQuillonKeyboardDevice& keyboard = rig.keyboard();

    // The user picks the first host-driven mode, as the lighting panel commits it.
    int written = 0;
    std::size_t frameBytes = 0;
    rig.onLoop([&] {
        // Held back until the stretch that measures streaming.
        keyboard.setSoftwareLighting(false);
        vantorix::LightSetting setting = keyboard.lightSetting();
        setting.selectItem = CQuillonKeyboardDevice::kHostModeFirst;
        setting.light = 4;
        keyboard.SetLightSetting(setting);
        keyboard.ApplyLightSetting();
        written = keyboard.WriteDeviceSettings(0, 0, 1, 0, 0);
        keyboard.BuildFrame(&frameBytes);
    });
    if (written != 1 || frameBytes == 0) {
        state.SkipWithError("the host-driven mode was not written");
        return;
    }

    std::atomic<std::int64_t> frames{0};
    std::uint8_t phase = 0;
    std::vector<std::chrono::steady_clock::time_point> shownAt; // the loop's thread only
    rig.setFrameListener([&] {
        ++frames;
        shownAt.push_back(std::chrono::steady_clock::now());
        paintFrame(keyboard, ++phase);
    });

    Stretch idle;
    Stretch streaming;
    for (auto _ : state) {
        // Attached and in the host-driven mode, nothing streamed yet: what
        // the program costs anyway.
        idle = measure(frames);
        rig.onLoop([&] {
            shownAt.clear();
            paintFrame(keyboard, phase);
            keyboard.setSoftwareLighting(true);
        });
        streaming = measure(frames);
        rig.onLoop([&] { keyboard.setSoftwareLighting(false); });
    }
    rig.setFrameListener({});
    std::vector<double> periodsMs;
    rig.onLoop([&] {
        for (std::size_t i = 1; i < shownAt.size(); ++i)
            periodsMs.push_back(std::chrono::duration<double, std::milli>(shownAt[i] - shownAt[i - 1]).count());
    });

    const auto live = rig.backend().firmware("kb-b")->area(vantorix::sim::FirmwareArea::LiveFrame);
    if (std::all_of(live.begin(), live.end(), [](std::uint8_t b) { return b == 0; })) {
        state.SkipWithError("no frame reached the keyboard");
        return;
    }

    const auto pieces = static_cast<double>((frameBytes + kWiredPiece - 1) / kWiredPiece);
    const double cadenceLimit = 1.0 / std::chrono::duration<double>(kFrameCadence).count();
    const double linkLimit = latency.count() > 0 ? 1e6 / (pieces * kReportsPerPiece * static_cast<double>(latency.count())) : 0;
    const double limit = linkLimit > 0 ? std::min(cadenceLimit, linkLimit) : cadenceLimit;
    const double fps = static_cast<double>(streaming.frames) / streaming.seconds;
    const double cost = std::max(0.0, streaming.cpuPercent - idle.cpuPercent);

    state.counters["frame_bytes"] = static_cast<double>(frameBytes);
    state.counters["reports_per_frame"] = pieces * kReportsPerPiece;
    state.counters["cpu_pct_idle"] = idle.cpuPercent;
    state.counters["cpu_pct_streaming"] = streaming.cpuPercent;
    state.counters["cpu_pct_streaming_cost"] = cost;
    state.counters["cpu_us_per_frame"] = streaming.frames > 0
        ? cost / 100.0 * streaming.seconds * 1e6 / static_cast<double>(streaming.frames) : 0;
    state.counters["within_2pct_budget"] = cost < kBudgetPercent ? 1 : 0;
    state.counters["fps"] = fps;
    state.counters["fps_cadence_limit"] = cadenceLimit;
    state.counters["fps_link_limit"] = linkLimit; // 0: the link sets no limit
    state.counters["fps_share_of_limit"] = fps / limit;
    state.counters["frame_period_error_p99_ms"] = periodErrorP99(periodsMs, 1e3 / limit);
}
BENCHMARK(BM_HostDrivenLighting)
    ->ArgName("link_us")
    ->Arg(0)
    ->Arg(1000)
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

} // namespace

BENCHMARK_MAIN();
