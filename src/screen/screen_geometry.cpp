/*
 * Reads the screen's size, frame capacity and orientation from fixed bytes of the information
 * block. A zero size is refused, and so is one beyond 240 x 135, such as 241 columns.
 */
#include "screen_geometry.h"

namespace vantorix {

std::optional<ScreenGeometry> ScreenGeometryOf(std::span<const std::uint8_t, device_info::kSize> info)
{
    ScreenGeometry geometry;
    geometry.width = info[device_info::kScreenWidthAt];
    geometry.height = info[device_info::kScreenHeightAt];
    geometry.capacity = info[device_info::kScreenFramesAt];
    geometry.turned = info[device_info::kScreenOrientationAt] != 0;
    if (geometry.width <= 0 || geometry.height <= 0 || geometry.width > kMaxScreenColumns ||
        geometry.height > kMaxScreenRows)
        return std::nullopt;
    return geometry;
}

} // namespace vantorix
