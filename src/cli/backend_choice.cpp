/*
 * Picks the device backend for the tool and turns a failed device open into a sentence for the
 * user.
 */
#include "cli/cli_commands.h"

#include "devicelink/hidraw_backend.h"
#include "simulator/simulated_backend.h"

namespace vantorix::cli {

std::unique_ptr<HidBackend> MakeBackend(const CliOptions& options, std::string* error)
{
    if (!options.simulate)
        return std::make_unique<HidrawBackend>();
    // The simulator gets the product list as written ("all" for a bare --simulate) and reports
    // problems through error.
    return sim::SimulatedBackend::create(options.simulatedProducts, error);
}

std::string DescribeOpenError(const std::string& path, HidOpenError error)
{
    switch (error) {
    case HidOpenError::NotFound:
        return "no such device: " + path;
    case HidOpenError::PermissionDenied:
        return "permission denied on " + path
            + " (install packaging/70-vantorix.rules into /etc/udev/rules.d/ and replug the device)";
    case HidOpenError::Busy:
        return "device busy: " + path;
    // Covers any other HidOpenError value with a plain message.
    default:
        return "cannot open " + path;
    }
}

} // namespace vantorix::cli
