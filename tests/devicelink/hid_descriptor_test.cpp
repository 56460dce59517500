/*
 * Tests ParseReportDescriptor, which turns HID report descriptor bytes into per-collection
 * capabilities: fixture cases from real devices, a hand-built descriptor whose field positions are
 * checked one by one, usage sharing among fields, the error text for each malformed input, every
 * truncation of a valid descriptor, and random input. Descriptors are written as hex text and
 * turned into bytes by hexBytes.
 */
#include "devicelink/hid_descriptor.h"

#include <filesystem>
#include <fstream>
#include <random>

#include <gtest/gtest.h>
#include <json/json.h>

#include "hex_bytes.h"
#include "test_locations.h"

namespace vantorix {
namespace {

using test::hexBytes;

// Descriptors of real devices with the capabilities the Windows parser
// reports for them.
TEST(HidDescriptorTest, MatchesTheCapabilitiesOfRealDevices)
{
    // Without the fixture file the test is skipped rather than failed.
    const std::filesystem::path file = (std::string(VANTORIX_SHARED_DIR) + "/fixtures/hid-caps.json");
    std::ifstream in(file);
    if (!in)
        GTEST_SKIP() << file << " is not present";
    Json::Value root;
    Json::CharReaderBuilder builder;
    std::string errors;
    ASSERT_TRUE(Json::parseFromStream(builder, in, &root, &errors)) << errors;
    const Json::Value& cases = root["cases"];
    ASSERT_TRUE(cases.isArray());
    ASSERT_FALSE(cases.empty());

    // Pairs each report type with the JSON key that holds its expected length and cap counts.
    static constexpr std::pair<HidReportType, const char*> kTypes[] = {
        {HidReportType::Input, "input"}, {HidReportType::Output, "output"}, {HidReportType::Feature, "feature"}};
    for (const Json::Value& item : cases) {
        SCOPED_TRACE(item["name"].asString());
        std::string error;
        // Each fixture descriptor must parse to exactly one top-level collection.
        const auto collections = ParseReportDescriptor(hexBytes(item["descriptor"].asString()), &error);
        ASSERT_TRUE(collections) << error;
        ASSERT_EQ(collections->size(), 1u);
        const HidCollectionCaps& caps = collections->front();
        EXPECT_EQ(caps.usagePage, item["usage_page"].asUInt());
        EXPECT_EQ(caps.usage, item["usage"].asUInt());
        for (const auto& [type, name] : kTypes) {
            SCOPED_TRACE(name);
            const Json::Value& expected = item[name];
            EXPECT_EQ(caps.length(type), expected["length"].asUInt());
            EXPECT_EQ(caps.buttons(type).size(), expected["buttons"].asUInt());
            EXPECT_EQ(caps.values(type).size(), expected["values"].asUInt());
        }
    }
}

// A vendor collection with ids, a nested collection, push/pop and an
// extended usage, followed by a second top-level collection.
constexpr std::string_view kTwoCollections =
    "06 00 ff 09 01 a1 01"                      // vendor page 0xff00, usage 1, application
    "  85 04 09 02 15 00 26 ff 00 75 08 95 3f 81 02" // report 4: 63-byte input value
    "  09 03 91 02"                                 // report 4: 63-byte output value
    "  09 10 a1 02"                                 // logical collection (link 1)
    "    85 05 05 09 19 01 29 08 15 00 25 01 75 01 95 08 81 02" // report 5: buttons 1..8
    "    75 08 95 01 15 81 25 7f 35 00 45 00"       // 8-bit fields, -127..127
    "    a4 75 10 95 04 b1 03 b4"                   // push, 8 bytes of feature padding, pop
    "    0b 30 00 01 00 81 06"                      // extended usage 1:0x30 with the popped sizes
    "  c0"
    "c0"
    "05 0c 09 01 a1 01 85 06 09 e9 15 00 25 01 75 01 95 01 81 02 75 07 81 03 c0";

TEST(HidDescriptorTest, RecordsWhereEveryFieldSits)
{
    std::string error;
    const auto collections = ParseReportDescriptor(hexBytes(kTwoCollections), &error);
    ASSERT_TRUE(collections) << error;
    ASSERT_EQ(collections->size(), 2u);

    // Input length is the longest input report: report 4 is 63 bytes plus the id byte, 64. Feature
    // report 5 uses the pushed size 16 and count 4, 8 bytes plus the id, 9.
    const HidCollectionCaps& vendor = (*collections)[0];
    EXPECT_EQ(vendor.usagePage, 0xff00);
    EXPECT_EQ(vendor.usage, 1);
    EXPECT_TRUE(vendor.usesReportIds);
    EXPECT_EQ(vendor.length(HidReportType::Input), 64);
    EXPECT_EQ(vendor.length(HidReportType::Output), 64);
    EXPECT_EQ(vendor.length(HidReportType::Feature), 9); // padding still makes the report
    // Ids are listed per report type; report 5 was in effect when the padding feature was
    // declared, so it is the only feature id.
    EXPECT_EQ(vendor.reportIds(HidReportType::Input), (std::vector<std::uint8_t>{4, 5}));
    EXPECT_EQ(vendor.reportIds(HidReportType::Output), (std::vector<std::uint8_t>{4}));
    EXPECT_EQ(vendor.reportIds(HidReportType::Feature), (std::vector<std::uint8_t>{5}));
    EXPECT_TRUE(vendor.buttons(HidReportType::Feature).empty());

    // The eight buttons form one range cap in link collection 1, the nested logical collection;
    // bit offsets count from after the id byte, so they start at 0.
    ASSERT_EQ(vendor.buttons(HidReportType::Input).size(), 1u);
    const HidButtonCaps& buttons = vendor.buttons(HidReportType::Input)[0];
    EXPECT_EQ(buttons.usagePage, 9);
    EXPECT_TRUE(buttons.isRange);
    EXPECT_EQ(buttons.usageMin, 1);
    EXPECT_EQ(buttons.usageMax, 8);
    EXPECT_EQ(buttons.reportId, 5);
    EXPECT_EQ(buttons.linkCollection, 1);
    EXPECT_EQ(buttons.bitOffset, 0u);
    EXPECT_EQ(buttons.reportCount, 8);

    ASSERT_EQ(vendor.values(HidReportType::Input).size(), 2u);
    const HidValueCaps& data = vendor.values(HidReportType::Input)[0];
    EXPECT_EQ(data.usagePage, 0xff00);
    EXPECT_EQ(data.usageMin, 2);
    EXPECT_EQ(data.linkCollection, 0);
    EXPECT_EQ(data.reportCount, 63);
    EXPECT_EQ(data.bitSize, 8);
    // After the pop the size is 8 and count 1 again, so the axis is one 8-bit field right after
    // the eight button bits; its 4-byte usage names page 1, usage 0x30, over the current page 9,
    // and 0x81 reads as -127.
    const HidValueCaps& axis = vendor.values(HidReportType::Input)[1];
    EXPECT_EQ(axis.usagePage, 1);
    EXPECT_EQ(axis.usageMin, 0x30);
    EXPECT_EQ(axis.reportId, 5);
    EXPECT_EQ(axis.bitOffset, 8u);
    EXPECT_EQ(axis.bitSize, 8);
    EXPECT_EQ(axis.reportCount, 1);
    EXPECT_EQ(axis.logicalMin, -127);
    EXPECT_EQ(axis.logicalMax, 127);
    EXPECT_EQ(axis.linkCollection, 1);

    // One button bit plus seven padding bits make a byte, plus id 6 gives 2; with no output items
    // the output length is 0 and no output ids are listed.
    const HidCollectionCaps& consumer = (*collections)[1];
    EXPECT_EQ(consumer.usagePage, 0x0c);
    EXPECT_EQ(consumer.reportIds(HidReportType::Input), (std::vector<std::uint8_t>{6}));
    EXPECT_EQ(consumer.length(HidReportType::Input), 2);
    EXPECT_EQ(consumer.length(HidReportType::Output), 0);
    EXPECT_TRUE(consumer.reportIds(HidReportType::Output).empty());
    ASSERT_EQ(consumer.buttons(HidReportType::Input).size(), 1u);
    EXPECT_EQ(consumer.buttons(HidReportType::Input)[0].linkCollection, 0);
}

TEST(HidDescriptorTest, UsagesAreSharedOutAmongTheFields)
{
    // Variable: two listed usages over three fields (the last takes the rest),
    // a range longer than its fields (cut), usages beyond the fields (dropped).
    // Array: three listed usages over the same two fields.
    const auto collections = ParseReportDescriptor(hexBytes("06 00 ff 09 01 a1 01 15 00 26 ff 00 75 08"
                                                            " 95 03 09 20 09 21 81 02"
                                                            " 95 02 19 40 29 4f 81 02"
                                                            " 95 01 09 50 09 51 09 52 81 02"
                                                            " 95 02 09 60 09 61 09 62 81 00 c0"));
    ASSERT_TRUE(collections);
    // With 8-bit fields: 0x20 covers field 0 and 0x21 fields 1–2 from bit 8; range 0x40..0x4f is
    // cut to the two fields at bit 24; 0x50 takes the single field at bit 40 and 0x51, 0x52 are
    // dropped.
    const auto& values = collections->front().values(HidReportType::Input);
    ASSERT_EQ(values.size(), 4u);
    EXPECT_EQ(values[0].usageMin, 0x20);
    EXPECT_EQ(values[0].reportCount, 1);
    EXPECT_EQ(values[1].usageMin, 0x21);
    EXPECT_EQ(values[1].bitOffset, 8u);
    EXPECT_EQ(values[1].reportCount, 2);
    EXPECT_EQ(values[2].usageMin, 0x40);
    EXPECT_EQ(values[2].usageMax, 0x41);
    EXPECT_EQ(values[2].bitOffset, 24u);
    EXPECT_EQ(values[3].usageMin, 0x50);
    EXPECT_EQ(values[3].bitOffset, 40u);

    const auto& buttons = collections->front().buttons(HidReportType::Input);
    ASSERT_EQ(buttons.size(), 3u);
    // Each array usage gets its own cap over the same two fields at bit 48, and usageIndex counts
    // the listed order.
    for (std::uint16_t i = 0; i < 3; ++i) {
        EXPECT_TRUE(buttons[i].isArray);
        EXPECT_EQ(buttons[i].usageMin, 0x60 + i);
        EXPECT_EQ(buttons[i].usageIndex, i);
        EXPECT_EQ(buttons[i].bitOffset, 48u);
        EXPECT_EQ(buttons[i].reportCount, 2);
    }
    // Eight one-byte fields make 8 bytes, yet the length is 9: the leading id byte is counted even
    // without report ids, and the only id listed is 0.
    EXPECT_EQ(collections->front().length(HidReportType::Input), 9);
    EXPECT_FALSE(collections->front().usesReportIds);
    EXPECT_EQ(collections->front().reportIds(HidReportType::Input), (std::vector<std::uint8_t>{0}));
}

TEST(HidDescriptorTest, RefusesMalformedDescriptors)
{
    // Report size 2 and count 0xffff; two items of 65535 usages each must make the parser refuse
    // with a message about controls.
    std::string manyControls = "06 00 ff 09 01 a1 01 75 02 96 ff ff";
    for (int i = 0; i < 2; ++i)
        manyControls += " 19 00 2a ff ff 81 02"; // each item: 65535 value usages
    manyControls += " c0";
    std::string oversize;
    for (int i = 0; i < 4097; ++i)
        oversize += "00 ";

    // Each row gives hex input and a phrase the error must contain: for example 86 00 01 is the
    // two-byte report id 0x100, and 97 00 00 01 00 a four-byte count of 65536.
    const struct {
        const char* name;
        std::string hex;
        const char* reason;
    } kCases[] = {
        {"empty", "", "empty"},
        {"truncated item", "05 01 09 02 a1 01 26 ff", "truncated item"},
        {"truncated long item", "05 01 09 02 a1 01 fe 05 00 01 02", "truncated long item"},
        {"pop without push", "05 01 09 02 a1 01 b4 c0", "pop without push"},
        {"end without collection", "05 01 09 02 c0", "end collection without collection"},
        {"collection left open", "05 01 09 02 a1 01 a1 00 c0", "collection not ended"},
        {"no collection", "05 01 09 02", "no top-level collection"},
        {"report id 0", "05 01 09 02 a1 01 85 00 c0", "report id"},
        {"report id above 255", "05 01 09 02 a1 01 86 00 01 c0", "report id"},
        {"absurd report size", "05 01 09 02 a1 01 77 ff ff ff 7f c0", "report size"},
        {"absurd report count", "05 01 09 02 a1 01 97 00 00 01 00 c0", "report count"},
        {"report too long", "05 01 09 02 a1 01 76 ff ff 95 10 81 03 c0", "report longer"},
        {"item outside collection", "05 01 09 02 75 08 95 01 81 02", "outside any collection"},
        {"reversed usage range", "05 01 09 02 a1 01 19 08 29 01 75 01 95 08 81 02 c0", "usage minimum above"},
        {"too many controls", manyControls, "controls"},
        {"longer than 4096 bytes", oversize, "longer than"},
    };
    // Errors are matched by substring, so the messages may carry more detail than the listed
    // phrase.
    for (const auto& row : kCases) {
        SCOPED_TRACE(row.name);
        std::string error;
        EXPECT_FALSE(ParseReportDescriptor(hexBytes(row.hex), &error));
        EXPECT_NE(error.find(row.reason), std::string::npos) << error;
    }
}

TEST(HidDescriptorTest, CutDescriptorsAreRefused)
{
    const std::vector<std::uint8_t> full = hexBytes(kTwoCollections);
    // The second collection's items take the last 25 bytes of the descriptor.
    const std::size_t firstEnd = full.size() - 25; // where the first collection ends
    // Every prefix short of the full descriptor is tried; longer cuts may fail or succeed, but a
    // success must hold only the first collection, since the second's end byte is the last one.
    for (std::size_t length = 0; length < full.size(); ++length) {
        SCOPED_TRACE(length);
        const auto result = ParseReportDescriptor(std::span(full).first(length));
        // Cut after the first collection, on an item boundary outside the
        // second, only the first one stands.
        if (length < firstEnd) {
            EXPECT_FALSE(result);
        } else if (result) {
            EXPECT_EQ(result->size(), 1u);
        }
    }
    // Exactly the first collection's bytes must parse.
    EXPECT_TRUE(ParseReportDescriptor(std::span(full).first(firstEnd)));
}

TEST(HidDescriptorTest, RandomBytesNeverCrash)
{
    // A fixed seed keeps the 3000 rounds the same on every run.
    std::mt19937 random(1234);
    std::uniform_int_distribution<int> byte(0, 255);
    std::uniform_int_distribution<int> length(0, 300);
    // The prefix opens a vendor application collection, so the random tail is read as items inside
    // an open collection.
    const std::vector<std::uint8_t> prefix = hexBytes("06 00 ff 09 01 a1 01");
    for (int round = 0; round < 3000; ++round) {
        std::vector<std::uint8_t> bytes = prefix;
        const int extra = length(random);
        for (int i = 0; i < extra; ++i)
            bytes.push_back(static_cast<std::uint8_t>(byte(random)));
        std::string error;
        const auto result = ParseReportDescriptor(bytes, &error);
        // Every refusal must come with a message.
        if (!result) {
            EXPECT_FALSE(error.empty());
            continue;
        }
        // On success, for each report type a zero length must go with an empty id list and a
        // non-zero length with at least one id, since the length includes the id byte.
        for (const HidCollectionCaps& caps : *result) {
            for (std::size_t type = 0; type < kHidReportTypeCount; ++type)
                EXPECT_EQ(caps.reportByteLength[type] == 0, caps.reportIdList[type].empty());
        }
    }
}

} // namespace
} // namespace vantorix
