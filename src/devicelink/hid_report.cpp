#include "hid_report.h"

#include <algorithm>
#include <limits>

namespace vantorix {

namespace {

// Parse results, with the values the Windows HID parser gives them.
constexpr std::uint32_t kHidStatusNull = 0x80110001;
constexpr std::uint32_t kHidStatusInvalidReportLength = 0xC0110003;
constexpr std::uint32_t kHidStatusUsageNotFound = 0xC0110004;
constexpr std::uint32_t kHidStatusValueOutOfRange = 0xC0110005;
constexpr std::uint32_t kHidStatusBadLogPhyValues = 0xC0110006;
constexpr std::uint32_t kHidStatusBufferTooSmall = 0xC0110007;

// No real device reports more usages of one page at once; the bound keeps a
// hostile descriptor from sizing every button item's list to millions.
constexpr std::size_t kMaxUsageListLength = 1024;

constexpr std::size_t kReportIdBits = 8; // field offsets count from after the id byte

std::uint32_t usageCount(const HidButtonCaps& button)
{
    return button.usageMax < button.usageMin ? 1u : static_cast<std::uint32_t>(button.usageMax - button.usageMin) + 1;
}

// Number of usages the button capabilities of a page can report at once
// (page 0: every page): a report count per array, a usage count per group of
// variable bits.
std::size_t maxUsageListLength(const HidCollectionCaps& caps, HidReportType type, std::uint16_t usagePage)
{
    std::size_t length = 0;
    for (const HidButtonCaps& button : caps.buttons(type)) {
        if (usagePage != 0 && button.usagePage != usagePage)
            continue;
        length += button.isArray ? button.reportCount : usageCount(button);
    }
    return std::min(length, kMaxUsageListLength);
}

// `bitSize` bits (at most 32) starting `bitOffset` bits after the id byte;
// nullopt when they run past the end of the report.
std::optional<std::uint32_t> readBits(std::span<const std::uint8_t> report, std::uint64_t bitOffset,
                                      std::uint32_t bitSize)
{
    const std::uint64_t first = bitOffset + kReportIdBits;
    if (bitSize > 32 || first + bitSize > static_cast<std::uint64_t>(report.size()) * 8)
        return std::nullopt;
    std::uint32_t value = 0;
    for (std::uint32_t i = 0; i < bitSize; ++i) {
        const std::uint64_t bit = first + i;
        if ((report[bit / 8] >> (bit % 8)) & 1)
            value |= 1u << i;
    }
    return value;
}

std::int64_t signExtend(std::uint32_t raw, std::uint32_t bitSize)
{
    if (bitSize == 0 || bitSize >= 32)
        return static_cast<std::int32_t>(raw);
    const std::uint32_t sign = 1u << (bitSize - 1);
    return static_cast<std::int64_t>(raw ^ sign) - static_cast<std::int64_t>(sign);
}

// The pressed usages of one button capability, appended to `out`.
// Variable bits beyond the usage range carry the range's last usage, which is
// reported once.
bool collectUsages(const HidButtonCaps& button, std::span<const std::uint8_t> report,
                   std::vector<std::uint16_t>& out)
{
    const std::uint32_t usages = usageCount(button);
    for (std::uint32_t field = 0; field < button.reportCount; ++field) {
        const auto raw = readBits(report, button.bitOffset + static_cast<std::uint64_t>(field) * button.bitSize,
                                  button.bitSize);
        if (!raw)
            return false;
        std::uint32_t usage = 0;
        if (button.isArray) {
            const std::int64_t value = button.logicalMin < 0 ? signExtend(*raw, button.bitSize) : *raw;
            if (value < button.logicalMin || value > button.logicalMax)
                continue; // nothing pressed in this field
            const std::int64_t index = value - button.logicalMin - button.usageIndex;
            if (index < 0 || index >= usages)
                continue; // another capability's usage
            usage = button.usageMin + static_cast<std::uint32_t>(index);
        } else {
            if (*raw == 0)
                continue;
            usage = button.usageMin + std::min(field, usages - 1);
            if (field >= usages && !out.empty() && out.back() == usage)
                continue;
        }
        if (usage != 0)
            out.push_back(static_cast<std::uint16_t>(usage));
    }
    return true;
}

// Every pressed usage of a page in the report, over all capabilities of the
// report's id, as HidP_GetUsages returns them.
std::uint32_t reportUsages(const HidCollectionCaps& caps, HidReportType type, std::uint16_t usagePage,
                           std::span<const std::uint8_t> report, std::size_t limit, std::vector<std::uint16_t>& out)
{
    out.clear();
    for (const HidButtonCaps& button : caps.buttons(type)) {
        if (button.reportId != report[0] || button.usagePage != usagePage)
            continue;
        if (!collectUsages(button, report, out)) {
            out.clear();
            return kHidStatusInvalidReportLength;
        }
    }
    if (out.size() > limit) {
        out.resize(limit);
        return kHidStatusBufferTooSmall;
    }
    return kHidStatusSuccess;
}

void unpackButton(HidData& item, const HidCollectionCaps& caps, HidReportType type,
                  std::span<const std::uint8_t> report)
{
    std::vector<std::uint16_t> pressed;
    item.status = reportUsages(caps, type, item.usagePage, report, item.usages.size(), pressed);
    std::fill(item.usages.begin(), item.usages.end(), std::uint16_t{0});
    std::size_t kept = 0;
    for (std::uint16_t usage : pressed) {
        if (usage >= item.usageMin && usage <= item.usageMax)
            item.usages[kept++] = usage;
    }
    // The list is 0-terminated when it is not full; the fill already wrote it.
    item.isSet = true;
}

const HidValueCaps* valueCapsOf(const HidData& item, const HidCollectionCaps& caps, HidReportType type)
{
    const auto& values = caps.values(type);
    auto matches = [&item](const HidValueCaps& value) {
        return value.reportId == item.reportId && value.usagePage == item.usagePage &&
               item.usage >= value.usageMin && item.usage <= value.usageMax;
    };
    if (item.capIndex < values.size() && matches(values[item.capIndex]))
        return &values[item.capIndex];
    const auto found = std::find_if(values.begin(), values.end(), matches);
    return found == values.end() ? nullptr : &*found;
}

// Scales a logical value into the physical range; a physical range given as
// 0..0 means the logical one.
std::uint32_t scaleValue(const HidValueCaps& value, std::uint32_t raw, std::int32_t& scaled)
{
    scaled = 0;
    const std::int64_t logical = value.logicalMin < 0 ? signExtend(raw, value.bitSize) : raw;
    const std::int64_t logicalMin = value.logicalMin;
    const std::int64_t logicalMax = value.logicalMax;
    std::int64_t physicalMin = value.physicalMin;
    std::int64_t physicalMax = value.physicalMax;
    if (physicalMin == 0 && physicalMax == 0) {
        physicalMin = logicalMin;
        physicalMax = logicalMax;
    }
    if (logicalMin >= logicalMax || physicalMin > physicalMax)
        return kHidStatusBadLogPhyValues;
    if (logical < logicalMin || logical > logicalMax)
        return value.hasNull ? kHidStatusNull : kHidStatusValueOutOfRange;
    const std::int64_t result =
        physicalMin + (logical - logicalMin) * (physicalMax - physicalMin) / (logicalMax - logicalMin);
    scaled = static_cast<std::int32_t>(std::clamp<std::int64_t>(result, std::numeric_limits<std::int32_t>::min(),
                                                                std::numeric_limits<std::int32_t>::max()));
    return kHidStatusSuccess;
}

bool unpackValue(HidData& item, const HidCollectionCaps& caps, HidReportType type,
                 std::span<const std::uint8_t> report)
{
    const HidValueCaps* value = valueCapsOf(item, caps, type);
    if (!value) {
        item.status = kHidStatusUsageNotFound;
        return false;
    }
    const std::uint64_t field = value->isRange ? item.usage - value->usageMin : 0;
    const auto raw = readBits(report, value->bitOffset + field * value->bitSize, value->bitSize);
    if (!raw) {
        item.status = value->bitSize > 32 ? kHidStatusBufferTooSmall : kHidStatusInvalidReportLength;
        return false;
    }
    item.rawValue = *raw;
    item.status = scaleValue(*value, *raw, item.scaledValue);
    item.isSet = true;
    return true;
}

} // namespace

std::vector<HidData> BuildHidItems(const HidCollectionCaps& caps, HidReportType type)
{
    std::vector<HidData> items;
    const auto& buttons = caps.buttons(type);
    for (std::size_t i = 0; i < buttons.size(); ++i) {
        const HidButtonCaps& button = buttons[i];
        HidData item;
        item.isButton = true;
        item.usagePage = button.usagePage;
        item.reportId = button.reportId;
        item.usageMin = button.usageMin;
        item.usageMax = button.isRange ? button.usageMax : button.usageMin;
        item.usages.assign(maxUsageListLength(caps, type, button.usagePage), 0);
        item.capIndex = i;
        items.push_back(std::move(item));
    }
    const auto& values = caps.values(type);
    for (std::size_t i = 0; i < values.size(); ++i) {
        const HidValueCaps& value = values[i];
        const std::uint16_t last = value.isRange ? value.usageMax : value.usageMin;
        for (std::uint32_t usage = value.usageMin; usage <= last; ++usage) {
            HidData item;
            item.usagePage = value.usagePage;
            item.reportId = value.reportId;
            item.usage = static_cast<std::uint16_t>(usage);
            item.capIndex = i;
            items.push_back(std::move(item));
        }
    }
    return items;
}

bool UnpackReport(std::span<const std::uint8_t> report, HidReportType type, std::vector<HidData>& items,
                  const HidCollectionCaps& caps)
{
    if (report.empty())
        return true; // no id byte, so no item's report
    for (HidData& item : items) {
        if (item.reportId != report[0])
            continue;
        if (item.isButton) {
            unpackButton(item, caps, type, report);
            continue;
        }
        if (!unpackValue(item, caps, type, report))
            return false;
    }
    return true;
}

} // namespace vantorix
