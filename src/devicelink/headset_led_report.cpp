/*
 * Splits one headset LED frame into twelve output reports. Each colour channel's 13 values are cut
 * into a 7-LED bank and a 6-LED bank, and every bank report is built once for each of the two
 * targets.
 */
#include "headset_led_report.h"

#include <algorithm>

namespace vantorix {

namespace hr = headset_led_report;

namespace {

// The report starts zeroed, so byte 3, the unused seventh value slot of the second bank and bytes
// 11-16 stay 0. Callers keep first + count within 13 (0+7, 7+6).
HeadsetLedReport bankReport(std::uint8_t target, std::uint8_t registerCode,
                            const std::array<std::uint8_t, hr::kLedCount>& channel, std::size_t first,
                            std::size_t count)
{
    HeadsetLedReport report{};
    report[hr::kReportIdAt] = hr::kReportId;
    report[hr::kTargetAt] = target;
    report[hr::kRegisterAt] = registerCode;
    std::copy_n(channel.begin() + static_cast<std::ptrdiff_t>(first), count, report.begin() + hr::kValuesAt);
    return report;
}

} // namespace

std::array<HeadsetLedReport, headset_led_report::kReportsPerFrame> BuildHeadsetLedReports(const HeadsetLedFrame& frame)
{
    // Index c selects both the channel and its registers: green's second bank, for example, uses
    // kSecondBankRegister[1].
    const std::array<const std::array<std::uint8_t, hr::kLedCount>*, hr::kChannels> channels{&frame.red, &frame.green,
                                                                                 &frame.blue};
    std::array<HeadsetLedReport, hr::kReportsPerFrame> reports{};
    // next reaches 3 channels × 2 targets × 2 banks = 12, which fills the reports exactly.
    std::size_t next = 0;
    for (std::size_t c = 0; c < channels.size(); ++c) {
        for (const std::uint8_t target : {hr::kTargetA, hr::kTargetB}) {
            reports[next++] = bankReport(target, hr::kFirstBankRegister[c], *channels[c], 0, hr::kFirstBankSize);
            reports[next++] = bankReport(target, hr::kSecondBankRegister[c], *channels[c], hr::kFirstBankSize,
                                         hr::kSecondBankSize);
        }
    }
    return reports;
}

} // namespace vantorix
