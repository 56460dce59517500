/*
 * Tests headset LED colour scaling, the split of one LED frame into a fixed order of twelve
 * 17-byte reports, and the simulated headset that rebuilds its live frame from those reports.
 * Values go through HeadsetLedValue, then BuildHeadsetLedReports, then HidDevice::Write, and the
 * simulated firmware area is read back.
 */
#include "devicelink/headset_led_report.h"

#include <gtest/gtest.h>

#include "devicelink/hid_device.h"
#include "hex_bytes.h"
#include "simulator/simulated_backend.h"

namespace vantorix {
namespace {

using test::hexBytes;

TEST(HeadsetLedReport, ValuesAreScaledByBrightnessAndHeldAt247)
{
    // The expected values agree with channel·brightness/256 rounded down, capped at 247:
    // 255·247/256 = 246.03 gives 246, and 200·128/256 = 100.
    struct Row {
        std::uint8_t channel;
        std::uint8_t brightness;
        std::uint8_t sent;
    };
    const Row rows[] = {{255, 255, 247}, {255, 250, 247}, {255, 248, 247}, {255, 247, 246},
                        {200, 128, 100}, {0, 255, 0},     {255, 0, 0}};
    for (const Row& row : rows)
        EXPECT_EQ(HeadsetLedValue(row.channel, row.brightness), row.sent) << int(row.channel) << "@" << int(row.brightness);
}

TEST(HeadsetLedReport, AFrameIsTwelveReportsInTheirOrder)
{
    // Each colour gets distinct bytes (red 0x10+i, green 0x20+i, blue 0x30+i) so every byte in the
    // reports shows where it came from.
    HeadsetLedFrame frame;
    for (std::uint8_t i = 0; i < headset_led_report::kLedCount; ++i) {
        frame.red[i] = static_cast<std::uint8_t>(0x10 + i);
        frame.green[i] = static_cast<std::uint8_t>(0x20 + i);
        frame.blue[i] = static_cast<std::uint8_t>(0x30 + i);
    }
    const auto reports = BuildHeadsetLedReports(frame);

    // Per colour come four reports: the same data under second byte 22 and 44, LEDs 0..6 with
    // third byte AA/AB/AC and LEDs 7..12 with AD/AE/AF, zero-padded to 17 bytes.
    const char* const expected[] = {
        "FF 22 AA 00 10 11 12 13 14 15 16 00 00 00 00 00 00",
        "FF 22 AD 00 17 18 19 1A 1B 1C 00 00 00 00 00 00 00",
        "FF 44 AA 00 10 11 12 13 14 15 16 00 00 00 00 00 00",
        "FF 44 AD 00 17 18 19 1A 1B 1C 00 00 00 00 00 00 00",
        "FF 22 AB 00 20 21 22 23 24 25 26 00 00 00 00 00 00",
        "FF 22 AE 00 27 28 29 2A 2B 2C 00 00 00 00 00 00 00",
        "FF 44 AB 00 20 21 22 23 24 25 26 00 00 00 00 00 00",
        "FF 44 AE 00 27 28 29 2A 2B 2C 00 00 00 00 00 00 00",
        "FF 22 AC 00 30 31 32 33 34 35 36 00 00 00 00 00 00",
        "FF 22 AF 00 37 38 39 3A 3B 3C 00 00 00 00 00 00 00",
        "FF 44 AC 00 30 31 32 33 34 35 36 00 00 00 00 00 00",
        "FF 44 AF 00 37 38 39 3A 3B 3C 00 00 00 00 00 00 00",
    };
    ASSERT_EQ(reports.size(), std::size(expected));
    for (std::size_t i = 0; i < reports.size(); ++i) {
        // The report is copied into a vector so it compares directly with hexBytes' result.
        const std::vector<std::uint8_t> bytes(reports[i].begin(), reports[i].end());
        EXPECT_EQ(bytes, hexBytes(expected[i])) << "report " << i;
    }
}

TEST(HeadsetLedReport, TheSimulatedHeadsetShowsTheFrameItWasSent)
{
    // The backend holds one device named "hs"; commandPath is dereferenced, so that device must
    // have a command path.
    auto backend = sim::SimulatedBackend::create("hs");
    HidDevice headset(*backend);
    ASSERT_TRUE(headset.Open(*backend->commandPath("hs"), HidAccess::ReadWrite, HidSharing::ReadWrite));

    HeadsetLedFrame frame;
    for (std::size_t i = 0; i < headset_led_report::kLedCount; ++i) {
        frame.red[i] = HeadsetLedValue(255, 255);
        frame.green[i] = HeadsetLedValue(static_cast<std::uint8_t>(20 * i), 128);
        frame.blue[i] = HeadsetLedValue(static_cast<std::uint8_t>(i), 255);
    }
    for (const HeadsetLedReport& report : BuildHeadsetLedReports(frame)) {
        std::size_t written = 0;
        ASSERT_TRUE(headset.Write(report, written, 100));
    }

    // The simulated firmware keeps the live frame as red, green, blue triples, one per LED.
    const std::vector<std::uint8_t> leds = backend->firmware("hs")->area(sim::FirmwareArea::LiveFrame);
    for (std::size_t i = 0; i < headset_led_report::kLedCount; ++i) {
        // Red 255 at 255 hits the 247 cap; green 20i at 128 gives 10i; blue i at 255 gives 0 for
        // LED 0 and i−1 after.
        EXPECT_EQ(leds[3 * i], 247) << "LED " << i;
        EXPECT_EQ(leds[3 * i + 1], 10 * i) << "LED " << i;
        EXPECT_EQ(leds[3 * i + 2], i == 0 ? 0 : i - 1) << "LED " << i;
    }
    // The byte after the last LED triple stays zero, so the reports write nothing past the
    // thirteenth LED.
    EXPECT_EQ(leds[3 * headset_led_report::kLedCount], 0);
}

} // namespace
} // namespace vantorix
