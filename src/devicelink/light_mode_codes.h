#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

namespace vantorix {

// The host numbers lighting modes by their place in the model's lighting name
// list; the device knows them by the "value" of that entry. The records
// translate both ways through the list of those values.

// The device code of mode `index`. An index beyond the list has no code of
// its own and travels as it is, so that the read-back, which keeps a code it
// cannot find, gives the same number again.
constexpr std::uint8_t DeviceModeCode(std::span<const std::uint8_t> codes, std::uint8_t index)
{
    return index < codes.size() ? codes[index] : index;
}

// The mode index of a device code: its first place in the list, or the code
// itself when the list does not hold it.
constexpr std::uint8_t ModeIndexOfCode(std::span<const std::uint8_t> codes, std::uint8_t code)
{
    for (std::size_t i = 0; i < codes.size(); ++i) {
        if (codes[i] == code)
            return static_cast<std::uint8_t>(i);
    }
    return code;
}

// Speed travels inverted: the device counts 0 as its fastest. Speeds beyond
// the five steps are held at the nearest end, so a stray device byte never
// becomes an index past the host's speed tables.
constexpr std::uint8_t kSpeedSteps = 5;
constexpr std::uint8_t kFastestSpeed = kSpeedSteps - 1;

constexpr std::uint8_t InvertSpeed(std::uint8_t speed)
{
    return static_cast<std::uint8_t>(kFastestSpeed - (speed > kFastestSpeed ? kFastestSpeed : speed));
}

} // namespace vantorix
