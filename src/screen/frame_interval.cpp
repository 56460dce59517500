/*
 * Turns a frame-interval field's text into milliseconds between 60 and 65535.
 */
#include "frame_interval.h"

#include <algorithm>

namespace vantorix {

int FrameIntervalFromText(std::string_view text)
{
    if (text.empty())
        return kDefaultFrameInterval;
    long value = 0;
    for (char c : text) {
        if (c < '0' || c > '9')
            break;
        // Capping at each digit keeps the value small, so 99999999 ends at 65535 instead of
        // overflowing.
        value = std::min<long>(value * 10 + (c - '0'), kMaxFrameInterval);
    }
    return std::clamp(static_cast<int>(value), kMinFrameInterval, kMaxFrameInterval);
}

} // namespace vantorix
