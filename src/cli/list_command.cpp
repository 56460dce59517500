/*
 * Implements `list`: it scans the catalogue's attached interfaces and prints one line per
 * interface with its path, ids, kind, role, usage and short product name. Interfaces that cannot
 * be opened are marked, and interfaces that could not be looked at, together with any access
 * advice, go to the error stream.
 */
#include <cstdio>

#include "cli/cli_commands.h"
#include "cli/cli_output.h"
#include "cli/interface_scan.h"

namespace vantorix::cli {

int RunList(const CliOptions&, HidBackend* backend)
{
    const auto scan = ScanInterfaces(*backend);
    if (!scan) {
        std::fprintf(CliErr(), "vantorix-cli: cannot enumerate the HID interfaces\n");
        return kExitFailed;
    }
    for (const std::string& failure : scan->failures)
        std::fprintf(CliErr(), "vantorix-cli: %s\n", failure.c_str());
    for (const ScannedInterface& found : scan->interfaces) {
        const DeviceIdentity& id = found.identity;
        const std::string_view product = ProductNameOf(id.vendorId, id.productId, id.interfaceNumber);
        std::fprintf(CliOut(),
                     "%s vid=0x%04x pid=0x%04x mi=%u col=%u kind=%u role=%u usage=%04x:%04x product=%.*s%s\n",
                     found.path.c_str(), id.vendorId, id.productId, id.interfaceNumber, id.collection,
                     static_cast<unsigned>(found.row->kind), found.row->role, id.usagePage, id.usage,
                     static_cast<int>(product.size()), product.data(),
                     found.access == HidOpenError::None ? "" : " (cannot be opened)");
    }
    // The no-device text appears only when nothing was found and nothing failed.
    if (scan->interfaces.empty() && scan->failures.empty())
        std::fprintf(CliOut(), "%s\n", kNoDeviceText);
    const std::string advice = AccessAdvice(*scan);
    if (!advice.empty())
        std::fprintf(CliErr(), "vantorix-cli: %s\n", advice.c_str());
    // The exit fails when any interface could not be looked at or any lacked access rights, even
    // if others were listed.
    return scan->failures.empty() && advice.empty() ? kExitOk : kExitFailed;
}

} // namespace vantorix::cli
