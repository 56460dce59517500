#pragma once

#include <string_view>

#include "devicelink/device_catalogue.h"
#include "devicelink/hid_device.h"

namespace vantorix {

// The interface numbers a path names (vendor, product, "&mi_", "&col").
DeviceIdentity IdentityFromPath(std::string_view path);

// Same vendor, product, interface and collection.
bool SameInterface(const DeviceIdentity& identity, const InterfaceMatchRow& row);
bool SameInterface(const DeviceIdentity& a, const DeviceIdentity& b);

// The match row with the identity's vendor, product, interface, collection,
// usage page and usage; -1 when none.
int FindInterfaceRow(const DeviceIdentity& identity);
// Whether any match row has the identity's vendor, product, interface and
// collection (an interface worth opening to look at its usage).
bool IsCandidateInterface(const DeviceIdentity& identity);

// Opens the interface at the identity's path with `access`, takes vendor and
// product from its attributes and the usage from its capabilities, and
// closes it again. False when the open fails (the probe tells why).
bool ProbeInterface(HidDevice& probe, DeviceIdentity& identity, HidAccess access);

} // namespace vantorix
