/*
 * Table-driven checks of the functions that pull the vendor, product, interface and collection
 * numbers out of device path tags, and of InterfacePathTags, which builds those tags. The first
 * table covers tag case, missing or digitless tags, overflow and repeats; a tag that yields
 * nothing gives 0. The second table writes tags and reads them back, so both directions agree.
 */
#include "devicelink/hid_path.h"

#include <gtest/gtest.h>

namespace vantorix {
namespace {

TEST(HidPathTest, ReadsTheFourNumbers)
{
    const struct {
        std::string_view path;
        // All four numbers are read from hexadecimal digits, so COL0A gives 10 and mi_ab gives
        // 0xab.
        std::uint16_t vendor, product, interface, collection;
    } kCases[] = {
        {"/dev/hidraw3#vid_320f&pid_5055&mi_03&col03", 0x320f, 0x5055, 3, 3},
        {"/dev/hidraw3#vid_320f&pid_5055&mi_01", 0x320f, 0x5055, 1, 0},
        {"\\\\?\\HID#VID_0C76&PID_1630&MI_03&COL0A#7&1a2b&0&0009#{4d1e55b2}", 0x0c76, 0x1630, 3, 10},
        {"sim:kb-b#Vid_320F&Pid_221c&Mi_02&Col04", 0x320f, 0x221c, 2, 4},
        {"/dev/hidraw0#pid_5055&mi_03", 0, 0x5055, 3, 0},
        {"/dev/hidraw0", 0, 0, 0, 0},
        {"", 0, 0, 0, 0},
        {"#vid_&pid_xyz&mi_&col", 0, 0, 0, 0},  // tags without digits
        {"#vid_12345678&pid_0001", 0x5678, 1, 0, 0}, // only the low 16 bits stay
        {"#mi_03&col02", 0, 0, 0, 2},            // "mi_" without the '&' is no interface tag
        {"#vid_1&vid_2", 1, 0, 0, 0},            // the first occurrence counts
    };
    for (const auto& row : kCases) {
        // Puts the path in any failure message, since the same four checks run for every row.
        SCOPED_TRACE(row.path);
        EXPECT_EQ(VendorIdFromPath(row.path), row.vendor);
        EXPECT_EQ(ProductIdFromPath(row.path), row.product);
        EXPECT_EQ(InterfaceFromPath(row.path), row.interface);
        EXPECT_EQ(CollectionFromPath(row.path), row.collection);
    }
}

TEST(HidPathTest, TagsAreWrittenAsTheReadersReadThem)
{
    const struct {
        std::uint16_t vendor, product, interface, collection;
        std::string_view tags;
    } kCases[] = {
        {0x320f, 0x5055, 1, 4, "#vid_320f&pid_5055&mi_01&col04"},
        {0x320f, 0x5055, 3, 0, "#vid_320f&pid_5055&mi_03"}, // collection 0: no tag
        {0x0c76, 0x1630, 3, 0x1a, "#vid_0c76&pid_1630&mi_03&col1a"},
        {0xffff, 0x0001, 0xab, 0xff, "#vid_ffff&pid_0001&mi_ab&colff"},
    };
    for (const auto& row : kCases) {
        SCOPED_TRACE(row.tags);
        // The tags are appended to a node path as enumeration would build them; the prefix is then
        // cut off to compare the tags alone, while the readers get the full path.
        const std::string path = "/dev/hidraw9" + InterfacePathTags(row.vendor, row.product, row.interface, row.collection);
        EXPECT_EQ(path.substr(std::string_view("/dev/hidraw9").size()), row.tags);
        EXPECT_EQ(VendorIdFromPath(path), row.vendor);
        EXPECT_EQ(ProductIdFromPath(path), row.product);
        EXPECT_EQ(InterfaceFromPath(path), row.interface);
        EXPECT_EQ(CollectionFromPath(path), row.collection);
    }
}

} // namespace
} // namespace vantorix
