#include <cstdio>

#include "cli/cli_commands.h"
#include "devicelink/hid_device.h"
#include "devicelink/interface_match.h"

namespace vantorix::cli {

int RunList(HidBackend& backend)
{
    HidDevice probe(backend);
    if (!probe.EnumeratePaths()) {
        std::fprintf(stderr, "vantorix-cli: cannot enumerate the HID interfaces\n");
        return 1;
    }
    int failures = 0;
    while (auto path = probe.NextPath()) {
        DeviceIdentity found = IdentityFromPath(*path);
        if (!IsCandidateInterface(found))
            continue;
        // No access is needed to learn the usage: the descriptor is public.
        if (!ProbeInterface(probe, found, HidAccess::None)) {
            std::fprintf(stderr, "vantorix-cli: %s\n", DescribeOpenError(*path, probe.lastOpenError()).c_str());
            ++failures;
            continue;
        }
        const int rowIndex = FindInterfaceRow(found);
        if (rowIndex < 0)
            continue;
        const InterfaceMatchRow& row = *DeviceCatalogue::matchRow(rowIndex);
        std::printf("%s vid=0x%04x pid=0x%04x mi=%u col=%u kind=%u role=%u usage=%04x:%04x\n", path->c_str(),
                    found.vendorId, found.productId, found.interfaceNumber, found.collection,
                    static_cast<unsigned>(row.kind), row.role, found.usagePage, found.usage);
    }
    return failures == 0 ? 0 : 1;
}

} // namespace vantorix::cli
