/*
 * Tests the static device tables: FindMatchRow and FindOptionRow lookups, the bounds of the row
 * accessors, the fields DeviceIdentity equality compares, and the two-way links between receiver
 * rows and device rows. Row indices returned by one lookup are fed to other accessors, so several
 * tests depend on the tables keeping their order.
 */
#include "devicelink/device_catalogue.h"

#include <gtest/gtest.h>

#include <functional>

namespace vantorix {
namespace {

TEST(DeviceCatalogue, FindMatchRowTakesTheFirstRowOfKindRoleVendorAndProduct)
{
    // Each case names an interface by vendor, product, kind and role; row is the index
    // FindMatchRow must return, or -1 when nothing matches.
    struct Case {
        std::uint16_t vendor;
        std::uint16_t product;
        DeviceKind kind;
        std::uint16_t role;
        int row;
    };
    // Product 0x5055 as a keyboard command interface also fits row 2, yet row 0 is expected, so
    // the earliest row wins. The last three cases each change one key (role, kind, vendor) from a
    // listed row and must find nothing.
    const Case cases[] = {
        {0x320F, 0x5055, DeviceKind::Keyboard, kRoleCommand, 0}, // before the interface-1 row 2
        {0x320F, 0x5055, DeviceKind::Keyboard, kRoleEvent, 1},
        {0x320F, 0x5088, DeviceKind::KeyboardReceiver, kRoleCommand, 4},
        {0x320F, 0x221D, DeviceKind::MouseReceiver, kRoleEvent, 9},
        {0x0C76, 0x1630, DeviceKind::Headset, kRoleCommand, 12},
        {0x0C76, 0x1630, DeviceKind::Headset, kRoleEvent, -1},
        {0x320F, 0x5055, DeviceKind::Mouse, kRoleCommand, -1},
        {0x320F, 0x1630, DeviceKind::Headset, kRoleCommand, -1},
    };
    // The failure message prints the product in hex, then switches back to decimal so the role
    // prints as a plain number.
    for (const Case& c : cases)
        EXPECT_EQ(FindMatchRow(c.vendor, c.product, c.kind, c.role), c.row)
            << std::hex << c.product << " kind " << int(c.kind) << " role " << std::dec << c.role;
}

TEST(DeviceCatalogue, FindOptionRowKnowsTheFourListedProductsOnly)
{
    // Option rows are keyed by vendor, product, kind and a variant; row is the expected index or
    // -1.
    struct Case {
        std::uint32_t vendor;
        std::uint32_t product;
        DeviceKind kind;
        std::int32_t variant;
        int row;
    };
    // Receivers have no option row, and neither does variant 1 of the mouse pad or a mouse product
    // asked for as a keyboard.
    const Case cases[] = {
        {0x320F, 0x221C, DeviceKind::Mouse, 0, 0},
        {0x320F, 0x5055, DeviceKind::Keyboard, 0, 1},
        {0x320F, 0x1004, DeviceKind::MousePad, 0, 2},
        {0x0C76, 0x1630, DeviceKind::Headset, 0, 3},
        {0x320F, 0x5088, DeviceKind::KeyboardReceiver, 0, -1},
        {0x320F, 0x221D, DeviceKind::MouseReceiver, 0, -1},
        {0x320F, 0x1004, DeviceKind::MousePad, 1, -1},
        {0x320F, 0x221C, DeviceKind::Keyboard, 0, -1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FindOptionRow(c.vendor, c.product, c.kind, c.variant), c.row) << std::hex << c.product;

    // The same index selects the page row.
    const DeviceXmlRow* keyboardPage = DeviceCatalogue::xmlRow(FindOptionRow(0x320F, 0x5055, DeviceKind::Keyboard, 0));
    // ASSERT ends the test on a null row so the next line never dereferences it.
    ASSERT_NE(keyboardPage, nullptr);
    EXPECT_EQ(keyboardPage->pageLayoutFile, "XML\\DeviceXml\\keyboarddevice.xml");
}

TEST(DeviceCatalogue, RowsOutOfRangeAreNull)
{
    // The match table has rows 0 through 12, so both -1 and 13 fall outside and give nullptr.
    EXPECT_EQ(DeviceCatalogue::matchRow(-1), nullptr);
    EXPECT_EQ(DeviceCatalogue::matchRow(13), nullptr);
    EXPECT_NE(DeviceCatalogue::matchRow(12), nullptr);
    // Index 4 is one past the last row of the option, page and product tables, which hold the four
    // products FindOptionRow knows.
    EXPECT_EQ(DeviceCatalogue::optionRow(4), nullptr);
    EXPECT_EQ(DeviceCatalogue::xmlRow(4), nullptr);
    EXPECT_EQ(DeviceCatalogue::productRow(4), nullptr);
    // productRow(3) is dereferenced directly, so the last product row must exist.
    EXPECT_EQ(DeviceCatalogue::productRow(3)->versionText, "V1.0.0.0");
}

TEST(DeviceIdentity, TheTwoKeyboardGenerationsAreDifferentInterfaces)
{
    // Rows 0 and 2 are the two 0x5055 keyboard command rows from the first test.
    const auto first = DeviceIdentity::fromRow(*DeviceCatalogue::matchRow(0));
    const auto second = DeviceIdentity::fromRow(*DeviceCatalogue::matchRow(2));
    // Same product id yet unequal, so equality compares more than the product.
    EXPECT_EQ(first.productId, second.productId);
    EXPECT_FALSE(first == second);
}

TEST(DeviceIdentity, EqualityIgnoresPresenceLinkAndPath)
{
    // The copy then changes path, present, linked and linkedRow; it must still equal the row, so
    // these four fields take no part in ==.
    const DeviceIdentity row = DeviceIdentity::fromRow(*DeviceCatalogue::matchRow(6));
    DeviceIdentity claimed = row;
    claimed.path = "/dev/hidraw3#vid_320f&pid_221c&mi_03";
    claimed.present = 1;
    claimed.linked = 0;
    claimed.linkedRow = 11;
    EXPECT_TRUE(claimed == row);

    // Each lambda changes one field that == does compare; the message reports the lambda's index
    // when a change goes unnoticed.
    const std::vector<std::function<void(DeviceIdentity&)>> changes{
        [](DeviceIdentity& i) { i.vendorId = 0x0C76; },
        [](DeviceIdentity& i) { i.productId = 0x221D; },
        [](DeviceIdentity& i) { i.interfaceNumber = 1; },
        [](DeviceIdentity& i) { i.collection = 3; },
        [](DeviceIdentity& i) { i.kind = DeviceKind::MouseReceiver; },
        [](DeviceIdentity& i) { i.role = kRoleEvent; },
        [](DeviceIdentity& i) { i.usagePage = 0x000C; },
        [](DeviceIdentity& i) { i.usage = 0x0001; },
    };
    for (std::size_t i = 0; i < changes.size(); ++i) {
        // A fresh copy for each change keeps earlier changes from piling up.
        DeviceIdentity changed = row;
        changes[i](changed);
        EXPECT_FALSE(changed == row) << "field " << i;
    }
}

// A receiver row is the same device as its linked row only when that row
// points back at it, and both must carry the same role.
TEST(DeviceCatalogue, EveryReceiverRowAndItsDeviceRowPointAtEachOther)
{
    // For every receiver row, linked must be 1 and linkedRow must name a device row whose
    // linkedRow points back at this index.
    const auto rows = DeviceCatalogue::matchRows();
    int receivers = 0;
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const InterfaceMatchRow& row = rows[i];
        if (row.kind != DeviceKind::KeyboardReceiver && row.kind != DeviceKind::MouseReceiver)
            continue;
        ++receivers;
        ASSERT_EQ(row.linked, 1) << "row " << i;
        // matchRow gives null for an out-of-range linkedRow; ASSERT stops before the dereference
        // below.
        const InterfaceMatchRow* device = DeviceCatalogue::matchRow(row.linkedRow);
        ASSERT_NE(device, nullptr) << "row " << i;
        EXPECT_EQ(device->linkedRow, i) << "row " << i;
        EXPECT_EQ(device->role, row.role) << "row " << i;
        // A mouse receiver must pair with a mouse row and a keyboard receiver with a keyboard row.
        EXPECT_EQ(device->kind,
                  row.kind == DeviceKind::MouseReceiver ? DeviceKind::Mouse : DeviceKind::Keyboard)
            << "row " << i;
    }
    // The table holds exactly four receiver rows.
    EXPECT_EQ(receivers, 4);
    // Device rows 6 and 7 link forward to 8 and 9; the loop above checks the links back.
    EXPECT_EQ(rows[6].linkedRow, 8);
    EXPECT_EQ(rows[7].linkedRow, 9);
}

} // namespace
} // namespace vantorix
