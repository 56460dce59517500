#pragma once

#include <string_view>

#include "devicelink/device_catalogue.h"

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

} // namespace vantorix
