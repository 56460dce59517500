#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "firmware_traits.h"
#include "report_descriptors.h"

namespace vantorix::sim {

// One enumerated HID interface (top-level collection) of a product.
struct SimulatedInterfaceRow {
    std::uint8_t interfaceNumber;    // "&mi_" tag
    std::uint8_t collection;         // "&col" tag, 0: no tag
    DescriptorLayout descriptor;     // the whole USB interface's descriptor
    std::uint8_t topLevelCollection; // 0-based index of this collection in it
    bool commands;                   // the firmware answers command reports here
    bool events;                     // event reports arrive here
};

struct SimulatedProductRow {
    std::string_view name;
    std::uint16_t vendorId;
    std::uint16_t productId;
    std::uint16_t version; // USB version number
    FirmwareId firmware;   // the device whose firmware answers
    bool receiver;         // reaches the firmware over the wireless link
    std::uint8_t interfaceCount;
    std::array<SimulatedInterfaceRow, 2> interfaces;

    std::span<const SimulatedInterfaceRow> interfaceRows() const { return {interfaces.data(), interfaceCount}; }
};

constexpr std::size_t kProductCount = 7;

// Products in the order they are enumerated.
std::span<const SimulatedProductRow, kProductCount> SimulatedProducts();
// Index of a product by name; nullopt for unknown names.
std::optional<std::size_t> FindSimulatedProduct(std::string_view name);
// Every product name in enumeration order, for messages and usage texts.
std::string SimulatedProductNames(std::string_view separator = ", ");

// The short name ("kb-b", "ms-rx") of the product with this interface, the
// name a user sees in the tool's list and gives it; empty for none.
std::string_view ProductNameOf(std::uint16_t vendorId, std::uint16_t productId, std::uint16_t interfaceNumber);

// "sim:<name>#vid_xxxx&pid_xxxx&mi_xx", followed by "&colxx" when the
// collection tag is not 0.
std::string SimulatedPath(const SimulatedProductRow& product, const SimulatedInterfaceRow& row);

} // namespace vantorix::sim
