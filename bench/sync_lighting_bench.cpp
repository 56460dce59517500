// What synchronised lighting costs the program while four devices (keyboard,
// mouse, pad, headset) follow one, and whether its engine thread rests once
// nobody follows any more. The devices are made to follow as the lighting
// panel's "same mode" does, on the real device manager and its item timers on
// a real event loop; the engine runs at its fastest pace (spectrum, top speed).

#include <benchmark/benchmark.h>

#include <sys/resource.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <thread>
#include <utility>
#include <vector>

#include "devices/device_light_binding.h"
#include "devices/synchronised_lighting.h"
#include "keyboard_rig.h"

namespace {

using namespace std::chrono_literals;
using vantorix::CQuillonUSBDevice;
using vantorix::DeviceKind;
using vantorix::LightChange;
using vantorix::LightStep;
using vantorix::bench::KeyboardRig;

constexpr const char* kProducts = "kb-b,ms,pad,hs";
constexpr std::size_t kDeviceCount = 4;
constexpr auto kReadyBound = 20s;
constexpr auto kWriteBound = 10s;
constexpr auto kWindow = 5s;           // each measured stretch of wall time
// Longer than the slowest step, so the engine has seen that nobody follows,
// and than the reads that follow making a device ready.
constexpr auto kSettle = 1s;
constexpr double kBudgetPercent = 2.0; // of one core

// The mouse's spectrum at its top speed: the engine's shortest step.
constexpr std::uint8_t kMouseSpectrum = 1;
constexpr std::uint8_t kTopSpeed = 4;
// The desktop the mouse's settings record carries, as the window passes it.
constexpr vantorix::ScreenSize kDesktop{1920, 1080};

// What "same mode" runs on each device it moves, and what leaving it runs.
const std::vector<LightStep> kFollowSteps = {LightStep::Follow, LightStep::SetLightSetting, LightStep::SaveProfile,
                                             LightStep::ApplyProfile, LightStep::WriteSettings};
const std::vector<LightStep> kLeaveSteps = {LightStep::ClearFollow};

// CPU time of the whole process (every thread, the simulated devices'
// firmware included, since they answer on the writer's thread).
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
    std::uint64_t steps = 0;
    std::uint64_t wakeUps = 0;
    double seconds = 0;
};

// Lets the program run for one window and measures what it did.
Stretch measure(const std::atomic<std::int64_t>& frames, const vantorix::SynchronisedLighting& sync)
{
    const auto wallStart = std::chrono::steady_clock::now();
    const auto cpuStart = processCpu();
    const std::int64_t framesStart = frames.load();
    const std::uint64_t stepsStart = sync.steps();
    const std::uint64_t wakeUpsStart = sync.wakeUps();
    std::this_thread::sleep_for(kWindow);
    const auto wall = std::chrono::steady_clock::now() - wallStart;
    const auto cpu = processCpu() - cpuStart;
    const double seconds = std::chrono::duration<double>(wall).count();
    return {100.0 * std::chrono::duration<double>(cpu).count() / seconds, frames.load() - framesStart,
            sync.steps() - stepsStart, sync.wakeUps() - wakeUpsStart, seconds};
}

// Runs `steps` with each device's own setting on its work queue, posted
// from the loop's thread as the window's writes are, and waits for them;
// true when every write succeeded.
bool runOnEach(KeyboardRig& rig, const std::vector<std::pair<CQuillonUSBDevice*, vantorix::LightSetting>>& targets,
               const std::vector<LightStep>& steps)
{
    auto results = std::make_shared<std::vector<std::atomic<int>>>(targets.size());
    rig.onLoop([&] {
        for (std::size_t i = 0; i < targets.size(); ++i) {
            CQuillonUSBDevice& device = *targets[i].first;
            LightChange change{steps, targets[i].second, device.GetAudioLightSetting()};
            device.work().post([&device, change, results, i] {
                (*results)[i] = vantorix::runLightSteps(device, change, kDesktop);
            });
        }
    });
    bool written = true;
    for (std::size_t i = 0; i < targets.size(); ++i)
        written = targets[i].first->work().waitIdle(kWriteBound) && (*results)[i].load() == 1 && written;
    return written;
}

// Arg: the simulated link's time per report in microseconds (0: our own
// cost alone; 1000: a full-speed interrupt link, one report per millisecond).
void BM_SynchronisedLighting(benchmark::State& state)
{
    KeyboardRig rig(std::chrono::microseconds(state.range(0)), vantorix::sim::ReportLog::Off, kProducts);
    if (!rig.waitUntilAllReady(kDeviceCount, kReadyBound)) {
        state.SkipWithError("the four devices were not made ready");
        return;
    }
    vantorix::SynchronisedLighting& sync = rig.manager().synchronisedLighting();

    // The user shows the mouse's spectrum and clicks "same mode" on its page.
    std::optional<vantorix::SameModePlan> plan;
    rig.onLoop([&] {
        const std::vector<CQuillonUSBDevice*> devices = rig.manager().devices();
        const auto mouse = std::find_if(devices.begin(), devices.end(),
                                        [](CQuillonUSBDevice* d) { return d->objectKind() == DeviceKind::Mouse; });
        if (mouse == devices.end())
            return;
        vantorix::LightSetting shown = (*mouse)->lightSetting();
        shown.selectItem = kMouseSpectrum;
        shown.speed = kTopSpeed;
        plan = vantorix::PlanSameMode(DeviceKind::Mouse, shown, devices);
    });
    if (!plan || plan->targets.size() != kDeviceCount) {
        state.SkipWithError("same mode did not take in the four devices");
        return;
    }
    std::vector<std::pair<CQuillonUSBDevice*, vantorix::LightSetting>> targets;
    for (const vantorix::SameModeTarget& target : plan->targets)
        targets.emplace_back(target.device, target.setting);

    std::atomic<std::int64_t> frames{0};
    rig.setFrameListener([&frames] { ++frames; });

    Stretch idle;
    Stretch following;
    Stretch left;
    bool written = true;
    for (auto _ : state) {
        // Attached, nobody follows: what the program costs anyway, once the
        // work that follows making the devices ready has died down.
        std::this_thread::sleep_for(kSettle);
        idle = measure(frames, sync);
        rig.onLoop([&] { sync.follow(plan->effect, plan->kept); });
        written = runOnEach(rig, targets, kFollowSteps) && written;
        sync.wake();
        following = measure(frames, sync);
        written = runOnEach(rig, targets, kLeaveSteps) && written;
        std::this_thread::sleep_for(kSettle);
        left = measure(frames, sync);
    }
    rig.setFrameListener({});

    if (!written) {
        state.SkipWithError("a device did not take same mode");
        return;
    }
    if (following.steps == 0) {
        state.SkipWithError("the engine drove no step");
        return;
    }

    const double cost = std::max(0.0, following.cpuPercent - idle.cpuPercent);
    // Nobody follows yet: the mouse, pad and headset animate their own
    // effects, which the computer streams to them too.
    state.counters["cpu_pct_idle"] = idle.cpuPercent;
    state.counters["frames_per_s_idle"] = static_cast<double>(idle.frames) / idle.seconds;
    state.counters["cpu_pct_following"] = following.cpuPercent;
    state.counters["cpu_pct_following_cost"] = cost;
    state.counters["within_2pct_budget"] = cost < kBudgetPercent ? 1 : 0;
    // The whole program while four devices follow, the simulated devices'
    // answers included.
    state.counters["process_within_2pct_following"] = following.cpuPercent < kBudgetPercent ? 1 : 0;
    state.counters["steps_per_s"] = static_cast<double>(following.steps) / following.seconds;
    state.counters["frames_per_s_following"] = static_cast<double>(following.frames) / following.seconds;
    // After leaving, each device animates the same effect on its own
    // lighting thread: the cost of the effect without the engine.
    state.counters["cpu_pct_after_leaving"] = left.cpuPercent;
    state.counters["frames_per_s_after_leaving"] = static_cast<double>(left.frames) / left.seconds;
    state.counters["engine_wakeups_nobody_follows"] = static_cast<double>(idle.wakeUps + left.wakeUps);
    state.counters["engine_rests_when_nobody_follows"] = idle.wakeUps + left.wakeUps == 0 ? 1 : 0;
}
BENCHMARK(BM_SynchronisedLighting)
    ->ArgName("link_us")
    ->Arg(0)
    ->Arg(1000)
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

} // namespace

BENCHMARK_MAIN();
