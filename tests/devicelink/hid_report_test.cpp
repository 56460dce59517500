#include "devicelink/hid_report.h"

#include <gtest/gtest.h>

#include "hex_bytes.h"

namespace vantorix {
namespace {

using test::hexBytes;

constexpr std::uint32_t kStatusNull = 0x80110001;
constexpr std::uint32_t kStatusInvalidReportLength = 0xC0110003;

// Report 1: buttons 1..8, buttons 9..10, padding, X (-127..127 shown as
//           -1270..1270), Y (0..100 with a null state).
// Report 2: a three-key array of keyboard usages, a vendor usage listed twice.
// Report 3: a range of three vendor values.
constexpr std::string_view kDescriptor =
    "05 01 09 02 a1 01"
    "  85 01 05 09 19 01 29 08 15 00 25 01 75 01 95 08 81 02"
    "  19 09 29 0a 95 02 81 02 95 06 81 03"
    "  05 01 09 30 15 81 25 7f 36 0a fb 46 f6 04 75 08 95 01 81 06"
    "  09 31 15 00 25 64 35 00 45 00 81 42"
    "  85 02 05 07 19 00 29 ff 15 00 26 ff 00 95 03 81 00"
    "  06 00 ff 09 01 09 01 95 02 81 02"
    "  85 03 19 10 29 12 95 03 81 02"
    "c0";

enum Item : std::size_t { kButtons1to8, kButtons9to10, kKeys, kX, kY, kVendorFirst, kVendorSecond, kRange10 };

class HidReportTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::string error;
        auto collections = ParseReportDescriptor(hexBytes(kDescriptor), &error);
        ASSERT_TRUE(collections) << error;
        caps = collections->front();
        items = BuildHidItems(caps, HidReportType::Input);
    }

    bool unpack(std::string_view report)
    {
        return UnpackReport(hexBytes(report), HidReportType::Input, items, caps);
    }

    HidCollectionCaps caps;
    std::vector<HidData> items;
};

TEST_F(HidReportTest, ItemsFollowTheCapabilities)
{
    ASSERT_EQ(items.size(), 10u); // three button items, seven value usages
    EXPECT_TRUE(items[kButtons1to8].isButton);
    EXPECT_EQ(items[kButtons1to8].usageMin, 1);
    EXPECT_EQ(items[kButtons1to8].usageMax, 8);
    // Every usage of page 9 that can be down at once: 8 + 2.
    EXPECT_EQ(items[kButtons1to8].usages.size(), 10u);
    EXPECT_EQ(items[kButtons9to10].usages.size(), 10u);
    EXPECT_EQ(items[kKeys].usages.size(), 3u); // one per array field
    EXPECT_FALSE(items[kX].isButton);
    EXPECT_EQ(items[kX].usage, 0x30);
    EXPECT_EQ(items[kRange10 + 2].usage, 0x12);
    for (const HidData& item : items) {
        EXPECT_FALSE(item.isSet);
        EXPECT_EQ(item.status, kHidStatusSuccess);
    }
}

TEST_F(HidReportTest, ReportOfNoItemLeavesEverythingUnset)
{
    EXPECT_TRUE(unpack("09 ff ff ff ff"));
    EXPECT_TRUE(UnpackReport({}, HidReportType::Input, items, caps));
    for (const HidData& item : items)
        EXPECT_FALSE(item.isSet);
}

TEST_F(HidReportTest, ButtonItemsKeepTheirOwnRangeThenZero)
{
    // Buttons 2, 5 and 9 down; X = -10, Y = 50.
    ASSERT_TRUE(unpack("01 12 01 f6 32"));
    const HidData& low = items[kButtons1to8];
    EXPECT_TRUE(low.isSet);
    EXPECT_EQ(low.status, kHidStatusSuccess);
    EXPECT_EQ(low.usages, (std::vector<std::uint16_t>{2, 5, 0, 0, 0, 0, 0, 0, 0, 0}));
    EXPECT_EQ(items[kButtons9to10].usages, (std::vector<std::uint16_t>{9, 0, 0, 0, 0, 0, 0, 0, 0, 0}));
    EXPECT_FALSE(items[kKeys].isSet); // report 2's

    // A later report with fewer buttons leaves no stale usage behind.
    ASSERT_TRUE(unpack("01 01 00 00 00"));
    EXPECT_EQ(items[kButtons1to8].usages[0], 1);
    EXPECT_EQ(items[kButtons1to8].usages[1], 0);
    EXPECT_EQ(items[kButtons9to10].usages[0], 0);
}

TEST_F(HidReportTest, ValuesAreReadRawAndScaled)
{
    ASSERT_TRUE(unpack("01 00 00 f6 32"));
    EXPECT_TRUE(items[kX].isSet);
    EXPECT_EQ(items[kX].rawValue, 0xf6u);
    EXPECT_EQ(items[kX].scaledValue, -100);
    EXPECT_EQ(items[kY].rawValue, 50u);
    EXPECT_EQ(items[kY].scaledValue, 50); // no physical range: the logical one

    // Outside the logical range: the null state is reported, parsing goes on.
    ASSERT_TRUE(unpack("01 00 00 81 ff"));
    EXPECT_EQ(items[kX].scaledValue, -1270);
    EXPECT_EQ(items[kY].status, kStatusNull);
    EXPECT_TRUE(items[kY].isSet);
    EXPECT_EQ(items[kY].rawValue, 0xffu);
}

TEST_F(HidReportTest, ArraysAndRepeatedUsagesReadTheirOwnFields)
{
    ASSERT_TRUE(unpack("02 04 00 05 11 22"));
    EXPECT_EQ(items[kKeys].usages, (std::vector<std::uint16_t>{4, 5, 0}));
    EXPECT_EQ(items[kVendorFirst].rawValue, 0x11u);
    EXPECT_EQ(items[kVendorSecond].rawValue, 0x22u);
    EXPECT_FALSE(items[kX].isSet);

    // Three keys fill the list: no room for, and no need of, a 0 entry.
    ASSERT_TRUE(unpack("02 04 06 05 00 00"));
    EXPECT_EQ(items[kKeys].usages, (std::vector<std::uint16_t>{4, 6, 5}));

    ASSERT_TRUE(unpack("03 0a 0b 0c"));
    EXPECT_EQ(items[kRange10].rawValue, 0x0au);
    EXPECT_EQ(items[kRange10 + 1].rawValue, 0x0bu);
    EXPECT_EQ(items[kRange10 + 2].rawValue, 0x0cu);
}

TEST_F(HidReportTest, UnreadableValueStopsButEarlierItemsKeepTheirs)
{
    // Long enough for the buttons, too short for X.
    EXPECT_FALSE(unpack("01 02 00"));
    EXPECT_TRUE(items[kButtons1to8].isSet);
    EXPECT_EQ(items[kButtons1to8].usages[0], 2);
    EXPECT_FALSE(items[kX].isSet);
    EXPECT_EQ(items[kX].status, kStatusInvalidReportLength);
    EXPECT_FALSE(items[kY].isSet);
}

TEST_F(HidReportTest, ButtonsBeyondTheReportAreReportedNotRead)
{
    EXPECT_FALSE(unpack("01"));
    EXPECT_TRUE(items[kButtons1to8].isSet);
    EXPECT_EQ(items[kButtons1to8].status, kStatusInvalidReportLength);
    EXPECT_EQ(items[kButtons1to8].usages[0], 0);
}

} // namespace
} // namespace vantorix
