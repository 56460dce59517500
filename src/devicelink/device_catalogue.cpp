/*
 * Holds the fixed tables of supported products (HID interface matches, device-list options, device
 * pages and product names) and hands them out read-only, as whole spans, as rows by bounds-checked
 * index, or as an index found by linear search. Match rows become DeviceIdentity values through
 * fromRow, which leaves the present flag at 0 and the path empty. An index from FindOptionRow also
 * selects the XML row, so the option and XML tables must keep the same order and length.
 */
#include "device_catalogue.h"

namespace vantorix {

namespace {

constexpr std::uint16_t kVendor = 0x320F;
// Only the headset rows use this vendor, and the headset's command-role match row uses the
// consumer page and usage, not kCommandPage.
constexpr std::uint16_t kHeadsetVendor = 0x0C76;
constexpr std::uint16_t kCommandPage = 0xFF1C; // vendor-defined command collection
constexpr std::uint16_t kCommandUsage = 0x0092;
constexpr std::uint16_t kConsumerPage = 0x000C; // consumer control: event reports
constexpr std::uint16_t kConsumerUsage = 0x0001;

using K = DeviceKind;

// The keyboard 0x5055 comes in two firmware generations: command collection
// on interface 3 (rows 0, 1) or on interface 1, collection 4 (rows 2, 3).
// A device that can be reached by cable and through its receiver links the
// two rows of each role to each other. The mouse rows 6-9 link the mouse and
// its receiver (6 <-> 8, 7 <-> 9): linked to themselves or to the keyboard's
// receiver, a mouse reached through its receiver would never be recognised.
constexpr std::array<InterfaceMatchRow, DeviceCatalogue::kMatchRowCount> kMatchRows{{
    {kVendor, 0x5055, 3, 0, K::Keyboard, kRoleCommand, kCommandPage, kCommandUsage, 1, 4},
    {kVendor, 0x5055, 3, 3, K::Keyboard, kRoleEvent, kConsumerPage, kConsumerUsage, 1, 5},
    {kVendor, 0x5055, 1, 4, K::Keyboard, kRoleCommand, kCommandPage, kCommandUsage, 1, 4},
    {kVendor, 0x5055, 1, 3, K::Keyboard, kRoleEvent, kConsumerPage, kConsumerUsage, 1, 5},
    {kVendor, 0x5088, 3, 0, K::KeyboardReceiver, kRoleCommand, kCommandPage, kCommandUsage, 1, 0},
    {kVendor, 0x5088, 3, 3, K::KeyboardReceiver, kRoleEvent, kConsumerPage, kConsumerUsage, 1, 1},
    {kVendor, 0x221C, 3, 0, K::Mouse, kRoleCommand, kCommandPage, kCommandUsage, 1, 8},
    {kVendor, 0x221C, 3, 3, K::Mouse, kRoleEvent, kConsumerPage, kConsumerUsage, 1, 9},
    {kVendor, 0x221D, 3, 0, K::MouseReceiver, kRoleCommand, kCommandPage, kCommandUsage, 1, 6},
    {kVendor, 0x221D, 3, 3, K::MouseReceiver, kRoleEvent, kConsumerPage, kConsumerUsage, 1, 7},
    {kVendor, 0x1004, 3, 0, K::MousePad, kRoleCommand, kCommandPage, kCommandUsage, 0, 0},
    {kVendor, 0x1004, 3, 3, K::MousePad, kRoleEvent, kConsumerPage, kConsumerUsage, 0, 0},
    {kHeadsetVendor, 0x1630, 3, 0, K::Headset, kRoleCommand, kConsumerPage, kConsumerUsage, 0, 0},
}};

// The escaped backslashes leave single backslash separators in the path; every option row shares
// this layout, tab group and power switch container.
constexpr std::string_view kOptionLayout = "XML\\CustomControlXML\\DeviceOption.xml";
constexpr std::string_view kTabGroup = "tab_header_device";
constexpr std::string_view kPowerSwitch = "device_power_switch";

// Each row has variant 0, so FindOptionRow with any other variant returns -1; lightIndex runs
// keyboard 0, mouse 1, MousePad 2, headset 3, which differs from the row order.
constexpr std::array<DeviceOptionRow, DeviceCatalogue::kOptionRowCount> kOptionRows{{
    {kOptionLayout, kTabGroup, kPowerSwitch, "mouse", 1, kVendor, 0x221C, K::Mouse, 0},
    {kOptionLayout, kTabGroup, kPowerSwitch, "keyboard", 0, kVendor, 0x5055, K::Keyboard, 0},
    {kOptionLayout, kTabGroup, kPowerSwitch, "MousePad", 2, kVendor, 0x1004, K::MousePad, 0},
    {kOptionLayout, kTabGroup, kPowerSwitch, "HD", 3, kHeadsetVendor, 0x1630, K::Headset, 0},
}};

// Every XML row names this one lighting configuration.
constexpr std::string_view kLightingConfig = "orbex_light";

// Row i describes the same kind as option row i. For example, index 1 is the keyboard with 170
// LEDs and 170 keys. Only the mouse row has wirelessCapable 1, and mouseInitialValue is -1 in
// every row.
constexpr std::array<DeviceXmlRow, DeviceCatalogue::kXmlRowCount> kXmlRows{{
    {15, 11, 1, -1, "XML\\DeviceXml\\mousedevice.xml", kLightingConfig},
    {170, 170, 0, -1, "XML\\DeviceXml\\keyboarddevice.xml", kLightingConfig},
    {15, 0, 0, -1, "XML\\DeviceXml\\mousepaddevice.xml", kLightingConfig},
    {13, 0, 0, -1, "XML\\DeviceXml\\za6533device.xml", kLightingConfig},
}};

// firmwareVersion is 0 in every row; only the last row, with model code "ALL", carries version
// text.
constexpr std::array<ProductRow, DeviceCatalogue::kProductRowCount> kProductRows{{
    {1, 1, 0, "ORBEX", "QT72M01A", "MS", "MS", ""},
    {1, 1, 0, "ORBEX", "QT72K01A", "KB", "KB", ""},
    {2, 1, 0, "ORBEX", "QT72K02A_1", "R40", "R40", ""},
    {0, 1, 0, "ORBEX", "ALL", "R40_BX6_BX5", "AP", "V1.0.0.0"},
}};

// The sign is checked before the cast. Without that, -1 (the not-found result of the Find
// functions) would wrap to a huge size_t, which still fails the bound but only by accident of
// width.
template <typename Row, std::size_t N>
const Row* rowAt(const std::array<Row, N>& rows, int index)
{
    if (index < 0 || static_cast<std::size_t>(index) >= N)
        return nullptr;
    return &rows[static_cast<std::size_t>(index)];
}

} // namespace

// Copies every catalogue field. present stays 0 and path stays empty, because a row describes an
// interface that has not been claimed.
DeviceIdentity DeviceIdentity::fromRow(const InterfaceMatchRow& row)
{
    DeviceIdentity identity;
    identity.vendorId = row.vendorId;
    identity.productId = row.productId;
    identity.interfaceNumber = row.interfaceNumber;
    identity.collection = row.collection;
    identity.kind = row.kind;
    identity.role = row.role;
    identity.usagePage = row.usagePage;
    identity.usage = row.usage;
    identity.linked = row.linked;
    identity.linkedRow = row.linkedRow;
    return identity;
}

// A claimed identity with its path set therefore compares equal to fromRow of its own catalogue
// row.
bool operator==(const DeviceIdentity& a, const DeviceIdentity& b)
{
    return a.vendorId == b.vendorId && a.productId == b.productId && a.interfaceNumber == b.interfaceNumber &&
           a.collection == b.collection && a.kind == b.kind && a.role == b.role && a.usagePage == b.usagePage &&
           a.usage == b.usage;
}

// The span's fixed extent must equal the array's size, so changing a row count without changing
// the table fails to compile. The spans point at static storage and stay valid for the whole
// program.
std::span<const InterfaceMatchRow, DeviceCatalogue::kMatchRowCount> DeviceCatalogue::matchRows()
{
    return kMatchRows;
}

std::span<const DeviceOptionRow, DeviceCatalogue::kOptionRowCount> DeviceCatalogue::optionRows()
{
    return kOptionRows;
}

std::span<const DeviceXmlRow, DeviceCatalogue::kXmlRowCount> DeviceCatalogue::xmlRows()
{
    return kXmlRows;
}

std::span<const ProductRow, DeviceCatalogue::kProductRowCount> DeviceCatalogue::productRows()
{
    return kProductRows;
}

// Out-of-range or negative indexes, such as a stored -1, give nullptr, so callers must check
// before dereferencing.
const InterfaceMatchRow* DeviceCatalogue::matchRow(int index)
{
    return rowAt(kMatchRows, index);
}

const DeviceOptionRow* DeviceCatalogue::optionRow(int index)
{
    return rowAt(kOptionRows, index);
}

const DeviceXmlRow* DeviceCatalogue::xmlRow(int index)
{
    return rowAt(kXmlRows, index);
}

const ProductRow* DeviceCatalogue::productRow(int index)
{
    return rowAt(kProductRows, index);
}

// First match wins, and the interface number is not part of the key. For example, vendor 0x320F,
// product 0x5055, Keyboard and kRoleCommand returns 0, never 2, although both firmware generations
// have a row.
int FindMatchRow(std::uint16_t vendorId, std::uint16_t productId, DeviceKind kind, std::uint16_t role)
{
    for (std::size_t i = 0; i < kMatchRows.size(); ++i) {
        const InterfaceMatchRow& row = kMatchRows[i];
        if (row.kind == kind && row.role == role && row.vendorId == vendorId && row.productId == productId)
            return static_cast<int>(i);
    }
    return -1;
}

// Receiver kinds have no option row and give -1; DeviceObjectKind maps them to the keyboard or
// mouse kind, which has one.
int FindOptionRow(std::uint32_t vendorId, std::uint32_t productId, DeviceKind kind, std::int32_t variant)
{
    for (std::size_t i = 0; i < kOptionRows.size(); ++i) {
        const DeviceOptionRow& row = kOptionRows[i];
        if (row.kind == kind && row.variant == variant && row.vendorId == vendorId && row.productId == productId)
            return static_cast<int>(i);
    }
    return -1;
}

} // namespace vantorix
