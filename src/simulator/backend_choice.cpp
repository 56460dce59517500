/*
 * Picks the HID backend for a run: the real hidraw backend, or the simulator built from the
 * product list and keeping its memory in a folder under the user's state folder.
 */
#include "backend_choice.h"

#include "devicelink/hidraw_backend.h"
#include "platform/folders.h"
#include "simulated_backend.h"

namespace vantorix {

std::unique_ptr<HidBackend> ChooseHidBackend(const std::optional<std::string_view>& simulatedProducts,
                                             std::string* error)
{
    // An absent option means real hardware; any given text goes to the simulator, which judges the
    // names.
    if (!simulatedProducts)
        return std::make_unique<HidrawBackend>();
    return sim::SimulatedBackend::create(*simulatedProducts, error, sim::ReportLog::Off, SimulatorMemoryFolder());
}

std::filesystem::path SimulatorMemoryFolder()
{
    return UserStateFolder() / "simulator";
}

} // namespace vantorix
