#pragma once

#include <cstdint>
#include <span>

namespace vantorix::sim {

// The report descriptors of the simulated USB interfaces.
enum class DescriptorLayout : std::uint8_t {
    // Interface 3 of the keyboard (first generation), its receiver, the mouse,
    // its receiver and the pad: command, system control, consumer events.
    CommandSystemConsumer,
    // Interface 1 of the keyboard (second generation): system control, vendor
    // status, consumer events, command.
    SystemVendorConsumerCommand,
    // The headset: one consumer collection carrying commands, events and its
    // lighting output report.
    HeadsetConsumer,
};

// The whole interface's report descriptor.
std::span<const std::uint8_t> ReportDescriptor(DescriptorLayout layout);

// Report ids the collections use.
constexpr std::uint8_t kSystemControlReportId = 1;
constexpr std::uint8_t kVendorStatusReportId = 2;
constexpr std::uint8_t kEventReportId = 3;   // two 16-bit consumer usages
constexpr std::uint8_t kCommandReportId = 4; // 63 bytes each way
constexpr std::uint8_t kHeadsetLightReportId = 0xFF; // 16-byte output

constexpr std::size_t kEventReportSize = 5; // id and two 16-bit usages

} // namespace vantorix::sim
