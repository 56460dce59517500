#pragma once

#include <cstdint>

namespace vantorix {

// Moves an effect phase by `step` within [0, limit), in byte arithmetic as the
// effects keep their phases in bytes. Forward (direction non-zero) wraps to 0
// once the limit is reached; backward wraps from below 0 to limit - step.
constexpr std::uint8_t Advance(std::uint8_t direction, std::uint8_t limit, std::uint8_t value, std::uint8_t step)
{
    if (direction != 0) {
        const auto next = static_cast<std::uint8_t>(value + step);
        return next >= limit ? 0 : next;
    }
    const auto next = static_cast<std::uint8_t>(value - step);
    return next < limit ? next : static_cast<std::uint8_t>(limit - step);
}

} // namespace vantorix
