// Whatever a device answers: each device object is attached to a simulated
// interface whose replies come from the input, and runs its read paths (the
// information block, key and LED tables, settings records, status bytes,
// read-back after a change) as the device manager drives them; or the input
// is a stream of event reports for the event interface's reading thread.
// The first byte chooses the product and which of the two.
#include <cstddef>
#include <cstdint>
#include <memory>

#include "device_session.h"
#include "reply_backend.h"
#include "scratch_folder.h"
#include "simulator/simulated_backend.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using namespace vantorix;
    fuzz::scratch().clear();
    constexpr std::size_t kProducts = fuzz::kSimulatedProducts.size();
    const auto [kind, bytes] = fuzz::splitKind(data, size, 2 * kProducts);
    const fuzz::SimulatedProduct& product = fuzz::kSimulatedProducts[kind % kProducts];
    const bool events = kind >= kProducts;

    // Making the simulated devices costs more than a run: one serves all.
    static const std::unique_ptr<sim::SimulatedBackend> interfaces = sim::SimulatedBackend::create("all");
    const auto path = events ? interfaces->eventPath(product.name) : interfaces->commandPath(product.name);
    if (!path)
        return 0; // the headset has no event interface of its own
    fuzz::ReplySource replies(bytes);
    fuzz::ReplyBackend backend(*interfaces, replies);
    if (events) {
        backend.setEventPath(*path);
        fuzz::runEventReads(backend, *path);
    } else {
        fuzz::runDeviceReads(product, backend, *path);
    }
    return 0;
}
