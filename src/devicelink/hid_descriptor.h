#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace vantorix {

enum class HidReportType { Input = 0, Output = 1, Feature = 2 };
constexpr std::size_t kHidReportTypeCount = 3;

// Where one main item's fields sit in a report, and what they mean; the
// parser's equivalent of a button capability.
struct HidButtonCaps {
    std::uint16_t usagePage = 0;
    std::uint8_t reportId = 0;
    std::uint16_t linkCollection = 0;
    bool isRange = false;
    std::uint16_t usageMin = 0; // the single usage when not a range
    std::uint16_t usageMax = 0;
    bool isArray = false;         // array item: fields hold usage indices
    std::uint16_t usageIndex = 0; // array item: the index that selects usageMin
    std::uint32_t bitOffset = 0;  // after the report id byte
    std::uint16_t bitSize = 0;
    std::uint16_t reportCount = 0;
    std::int32_t logicalMin = 0;
    std::int32_t logicalMax = 0;
};

// The equivalent of a value capability.
struct HidValueCaps {
    std::uint16_t usagePage = 0;
    std::uint8_t reportId = 0;
    std::uint16_t linkCollection = 0;
    bool isRange = false;
    std::uint16_t usageMin = 0;
    std::uint16_t usageMax = 0;
    std::uint32_t bitOffset = 0; // of the first field, after the report id byte
    std::uint16_t bitSize = 0;
    std::uint16_t reportCount = 0;
    std::int32_t logicalMin = 0;
    std::int32_t logicalMax = 0;
    std::int32_t physicalMin = 0;
    std::int32_t physicalMax = 0;
    bool hasNull = false;
};

// The capabilities of one top-level collection.
struct HidCollectionCaps {
    std::uint16_t usagePage = 0;
    std::uint16_t usage = 0;
    bool usesReportIds = false;
    // Byte length of the longest report of each type plus one byte for the
    // report id; 0 when the collection has no report of that type.
    std::array<std::uint16_t, kHidReportTypeCount> reportByteLength{};
    std::array<std::vector<HidButtonCaps>, kHidReportTypeCount> buttonCaps;
    std::array<std::vector<HidValueCaps>, kHidReportTypeCount> valueCaps;
    // Sorted report ids of each type, padding-only reports included; {0} when
    // the collection uses no ids, empty when it has no report of the type.
    std::array<std::vector<std::uint8_t>, kHidReportTypeCount> reportIdList;

    std::uint16_t length(HidReportType type) const { return reportByteLength[static_cast<int>(type)]; }
    const std::vector<HidButtonCaps>& buttons(HidReportType type) const { return buttonCaps[static_cast<int>(type)]; }
    const std::vector<HidValueCaps>& values(HidReportType type) const { return valueCaps[static_cast<int>(type)]; }
    // Every report id this collection uses for the type (0 when it uses none).
    std::vector<std::uint8_t> reportIds(HidReportType type) const;
};

// Parses a report descriptor into its top-level collections, in order.
// nullopt (and a reason in `error`) when the bytes are not a valid descriptor,
// are longer than 4096 bytes (the kernel's limit) or describe more than 65536
// controls in one collection.
std::optional<std::vector<HidCollectionCaps>> ParseReportDescriptor(std::span<const std::uint8_t> descriptor,
                                                                    std::string* error = nullptr);

} // namespace vantorix
