#pragma once

#include <memory>

#include "simulator/simulated_backend.h"

namespace vantorix::testing {

// Simulated products whose interfaces can be looked at (their descriptors
// are public) but not opened: a machine without the udev rule.
class DeniedBackend final : public HidBackend {
public:
    std::optional<std::vector<std::string>> enumerate() override { return m_products->enumerate(); }
    std::unique_ptr<HidConnection> open(const std::string& path, HidAccess access, HidSharing sharing,
                                        HidOpenError* error) override
    {
        if (access == HidAccess::None)
            return m_products->open(path, access, sharing, error);
        if (error)
            *error = HidOpenError::PermissionDenied;
        return nullptr;
    }

private:
    std::unique_ptr<sim::SimulatedBackend> m_products = sim::SimulatedBackend::create("kb-b,pad");
};

} // namespace vantorix::testing
