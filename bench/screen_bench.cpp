// The keyboard screen: how close a slot upload through the real upload path
// (in parts, with progress) comes to what a 1 ms link allows, and how fast an
// animation is imported.

#include <benchmark/benchmark.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <unistd.h>

#include "devicelink/command_channel.h"
#include "devicelink/screen_slot.h"
#include "gif_fixture.h"
#include "screen/frame_slots.h"
#include "screen/picture_io.h"
#include "screen/screen_upload.h"
#include "simulator/simulated_backend.h"

namespace {

using namespace std::chrono_literals;
using namespace vantorix;

constexpr auto kFrame = 1ms;               // one report on a full-speed interrupt link
constexpr std::size_t kWiredPiece = 56;
constexpr int kExchangesAround = 2;        // BeginConfig and EndConfig

// One 160 x 80 frame (one 32 KiB slot) sent as UploadFrame sends it, over a
// link on USB's 1 ms frame grid: each request goes out at the next frame's
// start and its reply comes in the frame after. The modelled limit counts
// every exchange, the 500 ms pause after the first piece and the pause
// before EndConfig: no sender can avoid those.
void BM_ScreenSlotUploadPath(benchmark::State& state)
{
    const auto backend = sim::SimulatedBackend::create("kb-b");
    CommandChannel channel(*backend);
    channel.Attach(*backend->commandPath("kb-b"), kSelectWired);
    backend->setFrameLink(kFrame);
    ScreenFrame frame(160, 80);
    for (int row = 0; row < 80; ++row)
        for (int column = 0; column < 160; ++column)
            frame.setCell(row, column, {{static_cast<std::uint8_t>(column), static_cast<std::uint8_t>(row), 99}, true});
    const std::vector<std::uint8_t> slot = FrameSlot(frame);

    const std::size_t pieces = (slot.size() + kWiredPiece - 1) / kWiredPiece;
    const auto pauses = channel.timings().screenFirstPiecePause + channel.timings().endConfigPause;
    const auto modelledTransfer = (pieces + kExchangesAround) * 2 * kFrame;
    const auto modelled = modelledTransfer + pauses;
    std::size_t reports = 0;
    std::chrono::steady_clock::duration spent{};
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        if (SendScreenSlots(channel, slot, UploadScope::OneFrame, [&](std::size_t, std::size_t) { ++reports; }) != 1) {
            state.SkipWithError("upload failed");
            break;
        }
        spent += std::chrono::steady_clock::now() - start;
        backend->clearReceived();
    }
    const double perUpload = std::chrono::duration<double>(spent).count() / static_cast<double>(state.iterations());
    state.counters["slot_bytes"] = static_cast<double>(slot.size());
    state.counters["progress_reports"] = static_cast<double>(reports) / static_cast<double>(state.iterations());
    state.counters["modelled_limit_ms"] = std::chrono::duration<double, std::milli>(modelled).count();
    state.counters["ratio_to_modelled_limit"] = perUpload / std::chrono::duration<double>(modelled).count();
    // The protocol's pauses are the same for every sender: the share of the
    // link's limit is what the exchanges themselves reach.
    const double pauseSeconds = std::chrono::duration<double>(pauses).count();
    state.counters["protocol_pauses_ms"] = pauseSeconds * 1e3;
    state.counters["share_of_link_limit"] =
        std::chrono::duration<double>(modelledTransfer).count() / (perUpload - pauseSeconds);
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(slot.size()));
}
BENCHMARK(BM_ScreenSlotUploadPath)->Iterations(3)->Unit(benchmark::kMillisecond)->UseRealTime();

// A 100-frame 160 x 80 GIF, decoded, turned into screen frames; frames per second.
void BM_GifImport(benchmark::State& state)
{
    const std::filesystem::path gif =
        std::filesystem::temp_directory_path() / ("vantorix-screen-bench-" + std::to_string(::getpid()) + ".gif");
    constexpr int kFrames = 100;
    test::WriteGif(gif, test::NumberedGif(160, 80, kFrames));
    const ScreenGeometry screen{160, 80, kFrames, false};
    std::int64_t frames = 0;
    for (auto _ : state) {
        const ScreenImport read = ReadAnimation(gif, screen, kFrames);
        if (read.error != ImportError::None || read.frames.size() != kFrames) {
            state.SkipWithError("import failed");
            break;
        }
        frames += static_cast<std::int64_t>(read.frames.size());
        benchmark::DoNotOptimize(read);
    }
    std::filesystem::remove(gif);
    state.counters["frames_per_second"] = benchmark::Counter(static_cast<double>(frames), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_GifImport)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

BENCHMARK_MAIN();
