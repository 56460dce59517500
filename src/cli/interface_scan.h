#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "devicelink/device_catalogue.h"
#include "devicelink/hid_backend.h"

namespace vantorix::cli {

// One interface of a supported device that is attached.
struct ScannedInterface {
    std::string path;
    DeviceIdentity identity; // with the usage its descriptor declares
    const InterfaceMatchRow* row = nullptr;
    HidOpenError access = HidOpenError::None; // what opening it for reading gave
};

struct InterfaceScan {
    std::vector<ScannedInterface> interfaces;
    std::vector<std::string> failures; // interfaces that could not even be looked at
};

// Every attached interface that the catalogue lists, each tried for reading
// so that missing access rights show up before a command needs them. nullopt
// when the interfaces cannot be enumerated.
std::optional<InterfaceScan> ScanInterfaces(HidBackend& backend);

// What list and watch say when no interface of a supported device is there.
constexpr const char* kNoDeviceText = "no supported device is attached";

// How many interfaces of the scan could not be opened for lack of access,
// and how to allow it; empty when every one could.
std::string AccessAdvice(const InterfaceScan& scan);

// One line for a failed open, with the udev hint where access was refused.
std::string DescribeOpenError(const std::string& path, HidOpenError error);

// The short product name ("kb-b", "ms-rx", as --simulate takes them) of an
// interface; empty for one the tool does not know.
std::string_view ProductNameOf(std::uint16_t vendorId, std::uint16_t productId, std::uint16_t interfaceNumber);

// The command interface a user means: a product name as --simulate and
// watch use them, or a path as list prints it. nullptr and the reason in
// `error` when there is none.
const ScannedInterface* FindCommandInterface(const InterfaceScan& scan, const std::string& wanted, std::string* error);

} // namespace vantorix::cli
