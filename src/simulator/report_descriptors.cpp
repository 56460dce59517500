#include "report_descriptors.h"

#include <algorithm>
#include <array>

namespace vantorix::sim {

namespace {

// Item prefixes used below: 05/06 usage page, 09 usage, 19 usage minimum,
// 29/2A usage maximum, 15 logical minimum, 25/26 logical maximum, 75 report
// size, 85 report id, 95 report count, A1 01 application collection, C0 end
// collection, 81 input, 91 output, B1 feature (data 02 variable, 00 array,
// 01 constant).

template <std::size_t... N>
constexpr auto concat(const std::array<std::uint8_t, N>&... parts)
{
    std::array<std::uint8_t, (N + ...)> joined{};
    std::size_t at = 0;
    ((std::copy(parts.begin(), parts.end(), joined.begin() + at), at += parts.size()), ...);
    return joined;
}

constexpr auto kVendorCommandCollection = std::to_array<std::uint8_t>({
    0x06, 0x1C, 0xFF,       // usage page 0xFF1C
    0x09, 0x92,             // usage 0x92
    0xA1, 0x01,             // collection (application)
    0x85, 0x04,             //   report id 4
    0x15, 0x00,             //   logical 0 ..
    0x26, 0xFF, 0x00,       //   .. 255
    0x75, 0x08, 0x95, 0x3F, //   63 bytes
    0x09, 0x01, 0x81, 0x02, //   input: the reply
    0x09, 0x01, 0x91, 0x02, //   output: the request
    0xC0,
});

constexpr auto kSystemControlCollection = std::to_array<std::uint8_t>({
    0x05, 0x01,             // usage page generic desktop
    0x09, 0x80,             // usage system control
    0xA1, 0x01,             // collection (application)
    0x85, 0x01,             //   report id 1
    0x19, 0x81, 0x29, 0x83, //   power down, sleep, wake up
    0x15, 0x00, 0x25, 0x01, 0x75, 0x01, 0x95, 0x03, 0x81, 0x02,
    0x95, 0x05, 0x81, 0x01, //   padding to a byte
    0xC0,
});

// Two 16-bit consumer usages per report; the first is the event code.
constexpr auto kConsumerEventItems = std::to_array<std::uint8_t>({
    0x85, 0x03,                   // report id 3
    // The mouse reports profile and DPI changes as codes 0x10xx and 0x11xx,
    // so the whole 16 bits are event codes.
    0x19, 0x00, 0x2A, 0xFF, 0xFF,             // usages 0 .. 0xFFFF
    0x15, 0x00, 0x27, 0xFF, 0xFF, 0x00, 0x00, // logical 0 .. 0xFFFF
    0x75, 0x10, 0x95, 0x02,       // two fields of 16 bits
    0x81, 0x00,                   // input (array)
});

constexpr auto kConsumerCollectionStart = std::to_array<std::uint8_t>({
    0x05, 0x0C, // usage page consumer
    0x09, 0x01, // usage consumer control
    0xA1, 0x01, // collection (application)
});

constexpr auto kEndCollection = std::to_array<std::uint8_t>({0xC0});

constexpr auto kVendorStatusCollection = std::to_array<std::uint8_t>({
    0x06, 0x00, 0xFF, 0x09, 0x01, 0xA1, 0x01, // usage page 0xFF00, usage 1
    0x85, 0x02,                               //   report id 2
    0x15, 0x00, 0x26, 0xFF, 0x00, 0x75, 0x08, 0x95, 0x07,
    0x09, 0x01, 0xB1, 0x02,                   //   feature: 7 bytes
    0xC0,
});

// The headset's data items inside its consumer collection.
constexpr auto kHeadsetDataItems = std::to_array<std::uint8_t>({
    0x06, 0x1C, 0xFF,                                           // vendor page
    0x85, 0x04, 0x15, 0x00, 0x26, 0xFF, 0x00, 0x75, 0x08, 0x95, 0x3F, // report 4, 63 bytes
    0x09, 0x01, 0x81, 0x02,                                     // input: command reply
    0x09, 0x01, 0x91, 0x02,                                     // output: command request
    0x85, 0xFF, 0x95, 0x10,                                     // report 0xFF, 16 bytes
    0x09, 0x02, 0x91, 0x02,                                     // output: lighting registers
});

constexpr auto kConsumerEventCollection = concat(kConsumerCollectionStart, kConsumerEventItems, kEndCollection);

constexpr auto kCommandSystemConsumer =
    concat(kVendorCommandCollection, kSystemControlCollection, kConsumerEventCollection);

constexpr auto kSystemVendorConsumerCommand =
    concat(kSystemControlCollection, kVendorStatusCollection, kConsumerEventCollection, kVendorCommandCollection);

constexpr auto kHeadsetConsumer =
    concat(kConsumerCollectionStart, kConsumerEventItems, kHeadsetDataItems, kEndCollection);

} // namespace

std::span<const std::uint8_t> ReportDescriptor(DescriptorLayout layout)
{
    switch (layout) {
    case DescriptorLayout::CommandSystemConsumer:
        return kCommandSystemConsumer;
    case DescriptorLayout::SystemVendorConsumerCommand:
        return kSystemVendorConsumerCommand;
    case DescriptorLayout::HeadsetConsumer:
        return kHeadsetConsumer;
    }
    return {};
}

} // namespace vantorix::sim
