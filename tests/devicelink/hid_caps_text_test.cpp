/*
 * Tests ParseDescriptorBytes, which turns descriptor file contents into bytes from several hex
 * text layouts or passes non-hex input through unchanged, and FormatCollectionCaps, which prints
 * one line summarising a parsed collection.
 */
#include "devicelink/hid_caps_text.h"

#include <gtest/gtest.h>

namespace vantorix {
namespace {

// The bytes of the text exactly, with no terminator added.
std::vector<std::uint8_t> bytesOf(std::string_view text)
{
    return {text.begin(), text.end()};
}

TEST(HidCapsTextTest, ReadsTextOrRawBytes)
{
    const std::vector<std::uint8_t> kExpected = {0x05, 0x01, 0xa1, 0xff};
    // Each row gives file content and the bytes it must yield; content that does not read as hex,
    // raw bytes included, comes back as it is.
    const struct {
        const char* name;
        std::vector<std::uint8_t> content;
        std::vector<std::uint8_t> bytes;
    } kCases[] = {
        {"spaced", bytesOf("05 01 a1 ff"), kExpected},
        {"prefixed with commas", bytesOf("0x05, 0x01,\r\n0xA1,0xFF,\n"), kExpected},
        {"one run", bytesOf("0501a1ff\n"), kExpected},
        {"raw", kExpected, kExpected},
        // Printable, but not hexadecimal bytes: taken as the bytes themselves.
        {"odd digits", bytesOf("05 1"), bytesOf("05 1")},
        {"not hex", bytesOf("hello"), bytesOf("hello")},
    };
    for (const auto& row : kCases) {
        SCOPED_TRACE(row.name);
        std::string error;
        const auto bytes = ParseDescriptorBytes(row.content, &error);
        ASSERT_TRUE(bytes) << error;
        EXPECT_EQ(*bytes, row.bytes);
    }
    std::string error;
    // Empty content is the one input here that fails, and it must leave a message in error.
    EXPECT_FALSE(ParseDescriptorBytes({}, &error));
    EXPECT_FALSE(error.empty());
}

TEST(HidCapsTextTest, FormatsOneLinePerCollection)
{
    // Report 4 carries a 63-byte input and output value, so each is 64 bytes with the id byte; the
    // feature report has three one-bit buttons plus five padding bits, one byte plus the id makes
    // 2.
    const auto bytes = ParseDescriptorBytes(bytesOf(
        "06 00 ff 09 01 a1 01 85 04 09 02 15 00 26 ff 00 75 08 95 3f 81 02 09 03 91 02"
        " 05 09 19 01 29 03 25 01 75 01 95 03 b1 02 95 05 b1 03 c0"));
    ASSERT_TRUE(bytes);
    const auto collections = ParseReportDescriptor(*bytes);
    ASSERT_TRUE(collections);
    // The second argument is the collection index printed as collection=0.
    EXPECT_EQ(FormatCollectionCaps(collections->front(), 0),
              "collection=0 usage=ff00:0001 input=64 output=64 feature=2 input_buttons=0 input_values=1 "
              "output_buttons=0 output_values=1 feature_buttons=1 feature_values=0");
}

} // namespace
} // namespace vantorix
