#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace vantorix {

// The headset's LEDs are set with output reports of their own (report id
// 0xFF, 17 bytes), one colour channel of one LED bank a report:
//   0     report id 0xFF
//   1     target, 0x22 or 0x44; every frame goes to both
//   2     register: channel and bank
//   3     0
//   4-10  the channel of LEDs 0-6, or of LEDs 7-12 and a 0
//   11-16 0
using HeadsetLedReport = std::array<std::uint8_t, 17>;

namespace headset_led_report {

constexpr std::size_t kSize = 17;
constexpr std::uint8_t kReportId = 0xFF;
constexpr std::size_t kReportIdAt = 0;
constexpr std::size_t kTargetAt = 1;
constexpr std::size_t kRegisterAt = 2;
constexpr std::size_t kValuesAt = 4;

constexpr std::uint8_t kTargetA = 0x22;
constexpr std::uint8_t kTargetB = 0x44;

constexpr std::size_t kLedCount = 13;
constexpr std::size_t kFirstBankSize = 7;   // LEDs 0-6
constexpr std::size_t kSecondBankSize = 6;  // LEDs 7-12

// Registers by channel (red, green, blue) for each bank.
constexpr std::size_t kChannels = 3;
constexpr std::uint8_t kFirstBankRegister[kChannels] = {0xAA, 0xAB, 0xAC};
constexpr std::uint8_t kSecondBankRegister[kChannels] = {0xAD, 0xAE, 0xAF};

// The LEDs take no value above this.
constexpr std::uint8_t kMaxValue = 247;

constexpr std::size_t kReportsPerFrame = 12;

} // namespace headset_led_report

// One channel as sent: scaled by the LED's brightness (out of 256) and held
// at 247.
constexpr std::uint8_t HeadsetLedValue(std::uint8_t channel, std::uint8_t brightness)
{
    const unsigned scaled = channel * brightness / 256u;
    return static_cast<std::uint8_t>(scaled > headset_led_report::kMaxValue ? headset_led_report::kMaxValue : scaled);
}

// The values of one frame, already made with HeadsetLedValue.
struct HeadsetLedFrame {
    std::array<std::uint8_t, headset_led_report::kLedCount> red{};
    std::array<std::uint8_t, headset_led_report::kLedCount> green{};
    std::array<std::uint8_t, headset_led_report::kLedCount> blue{};
};

// The twelve reports of a frame in sending order: for red, then green, then
// blue, the first bank and the second bank to target 0x22, then the same to
// target 0x44.
std::array<HeadsetLedReport, headset_led_report::kReportsPerFrame> BuildHeadsetLedReports(const HeadsetLedFrame& frame);

} // namespace vantorix
