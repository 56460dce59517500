/*
 * Lists the HID interfaces of supported devices and explains why any cannot be opened.
 * ScanInterfaces walks every path the backend enumerates and keeps the candidate interfaces. It
 * probes each without access to learn its usage, matches it to a catalogue row, then tries an open
 * for reading and records the result as the interface's access. Paths that fail the probe become
 * text in failures, and interfaces with no matching row are dropped. The other functions read a
 * finished scan: they count denied interfaces, phrase open errors and pick the command interface
 * by product name or path.
 */
#include "cli/interface_scan.h"

#include "devicelink/hid_device.h"
#include "devicelink/interface_match.h"
#include "simulator/simulated_product.h"

namespace vantorix::cli {

namespace {

constexpr const char* kUdevHint =
    "the udev rule 70-vantorix.rules gives access: the vantorix package installs it in /usr/lib/udev/rules.d/; "
    "then replug the device or run `sudo udevadm trigger --subsystem-match=hidraw`";

} // namespace

std::optional<InterfaceScan> ScanInterfaces(HidBackend& backend)
{
    HidDevice probe(backend);
    if (!probe.EnumeratePaths())
        return std::nullopt;
    InterfaceScan scan;
    while (auto path = probe.NextPath()) {
        DeviceIdentity found = IdentityFromPath(*path);
        if (!IsCandidateInterface(found))
            continue;
        // No access is needed to learn the usage: the descriptor is public.
        HidDevice look(backend);
        // A failed probe is reported in failures instead of being dropped.
        if (!ProbeInterface(look, found, HidAccess::None)) {
            scan.failures.push_back(DescribeOpenError(*path, look.lastOpenError()));
            continue;
        }
        const int row = FindInterfaceRow(found);
        // Candidate interfaces without a catalogue row are skipped silently.
        if (row < 0)
            continue;
        HidDevice reader(backend);
        // Whether this open succeeds becomes the interface's recorded access.
        const bool readable = reader.Open(*path, HidAccess::Read, HidSharing::ReadWrite);
        scan.interfaces.push_back({*path, found, DeviceCatalogue::matchRow(row),
                                   readable ? HidOpenError::None : reader.lastOpenError()});
    }
    return scan;
}

std::string AccessAdvice(const InterfaceScan& scan)
{
    int denied = 0;
    for (const ScannedInterface& found : scan.interfaces)
        denied += found.access == HidOpenError::PermissionDenied;
    if (denied == 0)
        return {};
    return std::to_string(denied) + " interface(s) of supported devices cannot be opened: permission denied ("
           + kUdevHint + ")";
}

std::string DescribeOpenError(const std::string& path, HidOpenError error)
{
    switch (error) {
    case HidOpenError::NotFound:
        return "no such device: " + path;
    case HidOpenError::PermissionDenied:
        return "permission denied on " + path + " (" + kUdevHint + ")";
    case HidOpenError::Busy:
        return "device busy: " + path;
    default:
        return "cannot open " + path;
    }
}

std::string_view ProductNameOf(std::uint16_t vendorId, std::uint16_t productId, std::uint16_t interfaceNumber)
{
    return sim::ProductNameOf(vendorId, productId, interfaceNumber);
}

const ScannedInterface* FindCommandInterface(const InterfaceScan& scan, const std::string& wanted, std::string* error)
{
    // A string naming a simulated product is matched against product names, and anything else
    // against paths.
    const bool isProduct = sim::FindSimulatedProduct(wanted).has_value();
    for (const ScannedInterface& found : scan.interfaces) {
        const DeviceIdentity& id = found.identity;
        const bool named = isProduct ? ProductNameOf(id.vendorId, id.productId, id.interfaceNumber) == wanted
                                     : found.path == wanted;
        if (!named)
            continue;
        // Several interfaces can share a product name, so the loop goes on until one with the
        // command role turns up.
        if (found.row->role == kRoleCommand)
            return &found;
        // A path names a single interface, so a path to one without the command role is an error
        // at once.
        if (!isProduct) {
            *error = "not the command interface of a device: " + wanted + " (list shows role=0 for those)";
            return nullptr;
        }
    }
    // error is set only when nothing is found.
    if (isProduct)
        *error = wanted + " is not attached";
    else
        *error = "no such device: " + wanted + "; name one of the products " + sim::SimulatedProductNames()
                 + " or a path that list prints";
    return nullptr;
}

} // namespace vantorix::cli
