/*
 * Matches HID interfaces against the device catalogue's match rows. IdentityFromPath fills vendor,
 * product, interface and collection from the path alone. IsCandidateInterface checks whether any
 * row shares those four, which marks an interface worth opening with ProbeInterface to read its
 * usage page and usage. FindInterfaceRow then requires all six fields to agree.
 */
#include "interface_match.h"

#include <algorithm>

#include "devicelink/hid_path.h"

namespace vantorix {

DeviceIdentity IdentityFromPath(std::string_view path)
{
    DeviceIdentity identity;
    identity.vendorId = VendorIdFromPath(path);
    identity.productId = ProductIdFromPath(path);
    identity.interfaceNumber = InterfaceFromPath(path);
    identity.collection = CollectionFromPath(path);
    identity.path = std::string(path);
    return identity;
}

bool SameInterface(const DeviceIdentity& identity, const InterfaceMatchRow& row)
{
    return identity.vendorId == row.vendorId && identity.productId == row.productId
        && identity.interfaceNumber == row.interfaceNumber && identity.collection == row.collection;
}

bool SameInterface(const DeviceIdentity& a, const DeviceIdentity& b)
{
    return a.vendorId == b.vendorId && a.productId == b.productId && a.interfaceNumber == b.interfaceNumber
        && a.collection == b.collection;
}

int FindInterfaceRow(const DeviceIdentity& identity)
{
    // Rows are searched in order, so when two rows agree on all six fields the lower index wins.
    const auto rows = DeviceCatalogue::matchRows();
    for (std::size_t i = 0; i < rows.size(); ++i)
        if (SameInterface(identity, rows[i]) && rows[i].usagePage == identity.usagePage
            && rows[i].usage == identity.usage)
            return static_cast<int>(i);
    return -1;
}

bool IsCandidateInterface(const DeviceIdentity& identity)
{
    const auto rows = DeviceCatalogue::matchRows();
    return std::any_of(rows.begin(), rows.end(), [&](const auto& row) { return SameInterface(identity, row); });
}

bool ProbeInterface(HidDevice& probe, DeviceIdentity& identity, HidAccess access)
{
    // On failure the identity is left untouched and the probe holds the reason; on success the
    // device is closed again before returning.
    if (!probe.Open(identity.path, access, HidSharing::ReadWrite))
        return false;
    identity.vendorId = probe.attributes().vendorId;
    identity.productId = probe.attributes().productId;
    identity.usagePage = probe.usagePage();
    identity.usage = probe.usage();
    probe.Close();
    return true;
}

} // namespace vantorix
