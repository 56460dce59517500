#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace vantorix {

enum class DeviceKind : std::uint16_t {
    Keyboard = 1,
    Mouse = 2,
    MousePad = 3,
    HeadsetAlt = 4, // only the device-list icon knows this code
    Hub = 5,        // only the device-list icon knows this code
    MouseReceiver = 6,
    Headset = 7,
    KeyboardReceiver = 9,
};

// What an interface is for.
constexpr std::uint16_t kRoleCommand = 0; // carries the command protocol
constexpr std::uint16_t kRoleEvent = 255; // delivers event input reports

// One HID interface of a supported product, as the catalogue lists it.
struct InterfaceMatchRow {
    std::uint16_t vendorId;
    std::uint16_t productId;
    std::uint16_t interfaceNumber; // the "&mi_" part of the path
    std::uint16_t collection;      // the "&col" part; 0 when absent
    DeviceKind kind;
    std::uint16_t role;
    std::uint16_t usagePage;
    std::uint16_t usage;
    std::uint16_t linked;    // 1 when the same device can also appear as another row
    std::uint16_t linkedRow; // that other row
};

// One HID interface as the device manager and the device objects hold it.
struct DeviceIdentity {
    std::uint16_t vendorId = 0;
    std::uint16_t productId = 0;
    std::uint16_t interfaceNumber = 0;
    std::uint16_t collection = 0;
    DeviceKind kind{};
    std::uint16_t role = 0;
    std::uint16_t present = 0; // 1 while a device manager slot's interface is claimed
    std::uint16_t usagePage = 0;
    std::uint16_t usage = 0;
    std::uint16_t linked = 0;
    std::uint16_t linkedRow = 0;
    std::string path; // empty until the interface is claimed

    static DeviceIdentity fromRow(const InterfaceMatchRow& row);

    // Equal when vendor, product, interface, collection, kind, role, usage
    // page and usage are; the present flag, the link and the path do not count.
    friend bool operator==(const DeviceIdentity& a, const DeviceIdentity& b);
};

// How a kind is shown in the main window's device list.
struct DeviceOptionRow {
    std::string_view itemLayoutFile;
    std::string_view tabGroup;
    std::string_view powerSwitchContainer;
    std::string_view kindName;
    std::int32_t lightIndex;
    std::uint32_t vendorId;
    std::uint32_t productId;
    DeviceKind kind;
    std::int32_t variant;
};

// The device page of a kind; same order as the option rows.
struct DeviceXmlRow {
    std::int32_t ledCount;
    std::int32_t keyCount;
    std::int32_t wirelessCapable;
    std::int32_t mouseInitialValue;
    std::string_view pageLayoutFile;
    std::string_view lightingConfigName;
};

// Model names and versions for the update check and the about window. The
// firmware version slot is 0 here; the update check fills its own copy.
struct ProductRow {
    std::int32_t type;
    std::int32_t flag;
    std::int32_t firmwareVersion;
    std::string_view vendor;
    std::string_view modelCode;
    std::string_view shortName;
    std::string_view firmwareFamily;
    std::string_view versionText;
};

// Fixed tables of the supported products; immutable, no locking needed.
class DeviceCatalogue {
public:
    static constexpr std::size_t kMatchRowCount = 13;
    static constexpr std::size_t kOptionRowCount = 4;
    static constexpr std::size_t kXmlRowCount = 4;
    static constexpr std::size_t kProductRowCount = 4;

    static std::span<const InterfaceMatchRow, kMatchRowCount> matchRows();
    static std::span<const DeviceOptionRow, kOptionRowCount> optionRows();
    static std::span<const DeviceXmlRow, kXmlRowCount> xmlRows();
    static std::span<const ProductRow, kProductRowCount> productRows();

    // Row by index; nullptr out of range.
    static const InterfaceMatchRow* matchRow(int index);
    static const DeviceOptionRow* optionRow(int index);
    static const DeviceXmlRow* xmlRow(int index);
    static const ProductRow* productRow(int index);
};

// Kinds reached through a 2.4 GHz receiver.
constexpr bool IsReceiverKind(DeviceKind kind)
{
    return kind == DeviceKind::MouseReceiver || kind == DeviceKind::KeyboardReceiver;
}

// The kind of the device object that stands for an interface of this kind:
// a receiver's device is the keyboard or mouse itself.
constexpr DeviceKind DeviceObjectKind(DeviceKind kind)
{
    switch (kind) {
    case DeviceKind::KeyboardReceiver: return DeviceKind::Keyboard;
    case DeviceKind::MouseReceiver: return DeviceKind::Mouse;
    case DeviceKind::HeadsetAlt: return DeviceKind::Headset;
    default: return kind;
    }
}

// The first match row with this kind, role, vendor and product; -1 when none.
int FindMatchRow(std::uint16_t vendorId, std::uint16_t productId, DeviceKind kind, std::uint16_t role);
// The first option row with this kind, variant, vendor and product; -1 when
// none. The same index selects the DeviceXmlRow.
int FindOptionRow(std::uint32_t vendorId, std::uint32_t productId, DeviceKind kind, std::int32_t variant);

} // namespace vantorix
