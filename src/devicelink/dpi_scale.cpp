#include "dpi_scale.h"

#include <algorithm>

namespace vantorix {

namespace {

std::uint16_t u16At(std::span<const std::uint8_t, device_info::kSize> info, std::size_t at)
{
    return static_cast<std::uint16_t>(info[at] | info[at + 1] << 8);
}

bool hasTwoRanges(const DpiScale& scale)
{
    return scale.sensorCode == DpiScale::kTwoRangeSensor;
}

// The DPI at the top of the first range, where the second range starts.
int firstRangeTop(const DpiScale& scale)
{
    return scale.step * DpiScale::kFirstRangeEnd + scale.lowest;
}

// Larger than any DPI a mouse reports, small enough that no sum overflows.
constexpr int kMaxTypedDpi = 1'000'000;

} // namespace

DpiScale DpiScaleOf(std::span<const std::uint8_t, device_info::kSize> info)
{
    namespace di = device_info;
    return {u16At(info, di::kSensorCodeAt), info[di::kDpiStepAt], u16At(info, di::kDpiMaxPositionAt),
            u16At(info, di::kDpiMinimumAt)};
}

int HeldPosition(const DpiScale& scale, int position)
{
    return std::clamp(position, 0, static_cast<int>(scale.highestPosition));
}

int DpiOfPosition(const DpiScale& scale, int position)
{
    position = HeldPosition(scale, position);
    if (hasTwoRanges(scale) && position > DpiScale::kFirstRangeEnd)
        return firstRangeTop(scale) + (position - DpiScale::kFirstRangeEnd) * DpiScale::kSecondRangeStep;
    return position * scale.step + scale.lowest;
}

int PositionOfDpi(const DpiScale& scale, int dpi)
{
    if (dpi <= scale.lowest)
        return 0;
    // Above the first range the positions are 200 apart from its top; the
    // inverse must start where DpiOfPosition starts the second range, or a
    // typed 5100 would land on the position that shows 4900.
    if (hasTwoRanges(scale) && dpi > firstRangeTop(scale))
        return HeldPosition(scale, (dpi - firstRangeTop(scale)) / DpiScale::kSecondRangeStep + DpiScale::kFirstRangeEnd);
    // A device without a step has only position 0.
    return scale.step == 0 ? 0 : HeldPosition(scale, (dpi - scale.lowest) / scale.step);
}

int PositionOfDpiText(const DpiScale& scale, std::string_view text)
{
    int value = 0;
    for (const char c : text) {
        if (c < '0' || c > '9')
            break;
        value = value * 10 + (c - '0');
        if (value > kMaxTypedDpi) {
            value = kMaxTypedDpi;
            break;
        }
    }
    return PositionOfDpi(scale, value);
}

} // namespace vantorix
