/*
 * Fills the application's update rows with the version numbers of attached HID devices. It
 * enumerates device paths and keeps those whose identity is a candidate interface that probes
 * successfully. It then maps each one to a match row, and for every update row tied to that row
 * that has no version yet, it opens the path without access to read the attributes' version
 * number.
 */
#include "attached_update_rows.h"

#include "devicelink/hid_device.h"
#include "devicelink/interface_match.h"

namespace vantorix {

std::vector<UpdateRow> AttachedUpdateRows(HidBackend& backend)
{
    std::vector<UpdateRow> rows = ApplicationUpdateRows();
    HidDevice paths(backend);
    if (!paths.EnumeratePaths())
        return rows;
    while (const auto path = paths.NextPath()) {
        DeviceIdentity found = IdentityFromPath(*path);
        if (!IsCandidateInterface(found))
            continue;
        HidDevice look(backend);
        if (!ProbeInterface(look, found, HidAccess::None))
            continue;
        const int matchRow = FindInterfaceRow(found);
        for (std::size_t k = 0; k < rows.size(); ++k) {
            // A row that already holds a non-zero version keeps it, so the first matching device
            // found for a row sets it.
            if (matchRow < 0 || UpdateRowMatchRow(k) != matchRow || rows[k].currentVersion != 0)
                continue;
            // The probe has closed it again; its attributes go with the open.
            HidDevice attributes(backend);
            if (attributes.Open(*path, HidAccess::None, HidSharing::ReadWrite))
                rows[k].currentVersion = attributes.attributes().versionNumber;
        }
    }
    return rows;
}

} // namespace vantorix
