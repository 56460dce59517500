#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "hid_descriptor.h"

namespace vantorix {

constexpr std::uint32_t kHidStatusSuccess = 0x110000;

// One parsed usage item of a report: a button capability (its usages in a
// 0-terminated list) or one usage of a value capability.
struct HidData {
    bool isButton = false;
    std::uint16_t usagePage = 0;
    std::uint32_t status = kHidStatusSuccess;
    std::uint32_t reportId = 0;
    bool isSet = false;
    // Button items.
    std::uint16_t usageMin = 0;
    std::uint16_t usageMax = 0;
    std::vector<std::uint16_t> usages; // sized to the maximum usage-list length
    // Value items.
    std::uint16_t usage = 0;
    std::uint32_t rawValue = 0;
    std::int32_t scaledValue = 0;
    // The capability the item was built from, so that a usage listed twice
    // reads its own field rather than the first one's.
    std::size_t capIndex = 0;
};

// The items of one report type: one per button capability, then one per
// usage of each value capability (ranges in ascending order).
std::vector<HidData> BuildHidItems(const HidCollectionCaps& caps, HidReportType type);

// Fills the items whose report id equals report[0]: button items get the
// pressed usages within their range, packed and 0-terminated; value items get
// raw and scaled values. False when a value cannot be read; items parsed
// before it keep their values.
bool UnpackReport(std::span<const std::uint8_t> report, HidReportType type, std::vector<HidData>& items,
                  const HidCollectionCaps& caps);

} // namespace vantorix
