#pragma once

#include <array>
#include <string>
#include <string_view>

#include "devicelink/hid_backend.h"

namespace vantorix::fuzz {

// The simulated products, the catalogue row of their command interface and
// the row of the device object that owns it (a receiver's is the wired
// device's row).
struct SimulatedProduct {
    std::string_view name;
    int matchRow;
    int ownerRow;
};
inline constexpr std::array<SimulatedProduct, 7> kSimulatedProducts{{
    {"kb-a", 0, 0}, {"kb-b", 2, 2}, {"kb-rx", 4, 0}, {"ms", 6, 6}, {"ms-rx", 8, 6}, {"pad", 10, 10}, {"hs", 12, 12},
}};

// The device object of `product`, made as the device manager makes it, its
// channel attached to `commandPath` of `backend`, runs what the device
// manager runs after an attach, after a change the device announced and on
// a status poll. Its files go to the scratch folder.
void runDeviceReads(const SimulatedProduct& product, HidBackend& backend, const std::string& commandPath);

// The event interface's reading thread on `eventPath` until the interface
// reports the device gone.
void runEventReads(HidBackend& backend, const std::string& eventPath);

} // namespace vantorix::fuzz
