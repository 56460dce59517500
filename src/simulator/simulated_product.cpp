#include "simulated_product.h"

#include "devicelink/hid_path.h"

namespace vantorix::sim {

namespace {

using D = DescriptorLayout;

// Interface 3 of the first-generation keyboard, its receiver, the mouse, the
// mouse's receiver and the pad: the command collection comes first and is
// named without a collection tag; the consumer collection that carries the
// events is the third and is tagged "&col03". The system-control collection
// between them is not one the program opens, so it is not listed.
constexpr SimulatedInterfaceRow kInterface3Command{3, 0, D::CommandSystemConsumer, 0, true, false};
constexpr SimulatedInterfaceRow kInterface3Events{3, 3, D::CommandSystemConsumer, 2, false, true};

// Interface 1 of the second-generation keyboard: events in the third
// collection, commands in the fourth.
constexpr SimulatedInterfaceRow kInterface1Command{1, 4, D::SystemVendorConsumerCommand, 3, true, false};
constexpr SimulatedInterfaceRow kInterface1Events{1, 3, D::SystemVendorConsumerCommand, 2, false, true};

// The headset: one consumer collection for commands, events and lighting.
constexpr SimulatedInterfaceRow kHeadsetInterface{3, 0, D::HeadsetConsumer, 0, true, true};

constexpr std::array<SimulatedProductRow, kProductCount> kProducts{{
    {"kb-a", 0x320F, 0x5055, 0x0103, FirmwareId::KeyboardLegacy, false, 2, {kInterface3Command, kInterface3Events}},
    {"kb-b", 0x320F, 0x5055, 0x0210, FirmwareId::KeyboardScreen, false, 2, {kInterface1Command, kInterface1Events}},
    {"kb-rx", 0x320F, 0x5088, 0x0102, FirmwareId::KeyboardLegacy, true, 2, {kInterface3Command, kInterface3Events}},
    {"ms", 0x320F, 0x221C, 0x0105, FirmwareId::Mouse, false, 2, {kInterface3Command, kInterface3Events}},
    {"ms-rx", 0x320F, 0x221D, 0x0104, FirmwareId::Mouse, true, 2, {kInterface3Command, kInterface3Events}},
    {"pad", 0x320F, 0x1004, 0x0101, FirmwareId::MousePad, false, 2, {kInterface3Command, kInterface3Events}},
    {"hs", 0x0C76, 0x1630, 0x0100, FirmwareId::Headset, false, 1, {kHeadsetInterface, {}}},
}};

} // namespace

std::span<const SimulatedProductRow, kProductCount> SimulatedProducts()
{
    return kProducts;
}

std::optional<std::size_t> FindSimulatedProduct(std::string_view name)
{
    for (std::size_t i = 0; i < kProducts.size(); ++i) {
        if (kProducts[i].name == name)
            return i;
    }
    return std::nullopt;
}

std::string SimulatedProductNames(std::string_view separator)
{
    std::string names;
    for (const SimulatedProductRow& row : kProducts) {
        if (!names.empty())
            names += separator;
        names += row.name;
    }
    return names;
}

std::string_view ProductNameOf(std::uint16_t vendorId, std::uint16_t productId, std::uint16_t interfaceNumber)
{
    for (const SimulatedProductRow& product : kProducts) {
        if (product.vendorId != vendorId || product.productId != productId)
            continue;
        for (const SimulatedInterfaceRow& row : product.interfaceRows())
            if (row.interfaceNumber == interfaceNumber)
                return product.name;
    }
    return {};
}

std::string SimulatedPath(const SimulatedProductRow& product, const SimulatedInterfaceRow& row)
{
    std::string path = "sim:";
    path += product.name;
    path += InterfacePathTags(product.vendorId, product.productId, row.interfaceNumber, row.collection);
    return path;
}

} // namespace vantorix::sim
