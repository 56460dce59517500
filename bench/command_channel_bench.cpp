// What one command exchange costs us, and how close a screen upload comes to
// what a 1 ms USB link allows.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <mutex>
#include <numeric>
#include <vector>

#include "devicelink/command_channel.h"
#include "simulator/simulated_backend.h"

namespace {

using namespace std::chrono_literals;
using vantorix::CommandChannel;
using vantorix::CommandReport;
using vantorix::CommandTimings;
using vantorix::sim::SimulatedBackend;

constexpr auto kFrame = 1ms;                     // one report on a full-speed interrupt link
constexpr std::size_t kScreenSlot = 32768;       // one frame slot of the keyboard's screen
constexpr std::size_t kWiredPiece = 56;

struct Rig {
    std::unique_ptr<SimulatedBackend> backend = SimulatedBackend::create("kb-b");
    std::unique_ptr<CommandChannel> channel;

    explicit Rig(CommandTimings timings = {})
    {
        channel = std::make_unique<CommandChannel>(*backend, timings);
        channel->Attach(*backend->commandPath("kb-b"), vantorix::kSelectWired);
    }
};

// A status read: the shortest exchange the program makes.
CommandReport statusRequest()
{
    CommandReport request{};
    request[vantorix::command_report::kReportIdAt] = vantorix::command_report::kReportId;
    request[vantorix::command_report::kCommandAt] = static_cast<std::uint8_t>(vantorix::CommandCode::ReadStatus);
    request[vantorix::command_report::kLengthAt] = 6;
    vantorix::SealCommandReport(request);
    return request;
}

// Our own overhead per exchange: no modelled wire time.
void BM_TransactRoundTrip(benchmark::State& state)
{
    Rig rig;
    const CommandReport request = statusRequest();
    CommandReport reply{};
    std::size_t bytes = 0;
    std::int64_t sinceClear = 0;
    for (auto _ : state) {
        if (rig.channel->Transact(request, reply, bytes) != 1) {
            state.SkipWithError("exchange failed");
            break;
        }
        benchmark::DoNotOptimize(reply);
        // The device keeps every report it got; do not let that grow without end.
        if (++sinceClear == 4096) {
            rig.backend->clearReceived();
            sinceClear = 0;
        }
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_TransactRoundTrip);

// The same exchange timed one by one: the middle and the tail of what one
// exchange costs us, which the mean above hides.
void BM_TransactLatency(benchmark::State& state)
{
    Rig rig;
    const CommandReport request = statusRequest();
    CommandReport reply{};
    std::size_t bytes = 0;
    std::vector<double> micros;
    micros.reserve(static_cast<std::size_t>(state.max_iterations));
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        const int result = rig.channel->Transact(request, reply, bytes);
        micros.push_back(std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count());
        if (result != 1) {
            state.SkipWithError("exchange failed");
            break;
        }
        if (micros.size() % 4096 == 0)
            rig.backend->clearReceived();
    }
    std::sort(micros.begin(), micros.end());
    const auto at = [&](double share) { return micros[static_cast<std::size_t>(share * static_cast<double>(micros.size() - 1))]; };
    state.counters["p50_us"] = at(0.5);
    state.counters["p99_us"] = at(0.99);
}
BENCHMARK(BM_TransactLatency)->Iterations(20000);

// One screen slot over a link that takes one frame for each request and one
// for each reply. The modelled minimum includes the 500 ms the protocol waits
// after the first piece, since no sender can avoid it.
void BM_ScreenSlotUpload(benchmark::State& state)
{
    Rig rig;
    rig.backend->setFrameLink(kFrame);
    std::vector<std::uint8_t> slot(kScreenSlot);
    std::iota(slot.begin(), slot.end(), 0);

    const std::size_t pieces = (kScreenSlot + kWiredPiece - 1) / kWiredPiece;
    const auto modelled = pieces * 2 * kFrame + rig.channel->timings().screenFirstPiecePause;

    std::chrono::steady_clock::duration spent{};
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        if (rig.channel->WriteScreenData(slot) != 1) {
            state.SkipWithError("upload failed");
            break;
        }
        spent += std::chrono::steady_clock::now() - start;
        rig.backend->clearReceived();
    }
    const double perUpload = std::chrono::duration<double>(spent).count() / static_cast<double>(state.iterations());
    state.counters["pieces"] = static_cast<double>(pieces);
    state.counters["modelled_min_incl_pause_ms"] = std::chrono::duration<double, std::milli>(modelled).count();
    state.counters["ratio_to_modelled_min_incl_pause"] = perUpload / std::chrono::duration<double>(modelled).count();
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * kScreenSlot));
}
BENCHMARK(BM_ScreenSlotUpload)->Iterations(3)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

BENCHMARK_MAIN();
