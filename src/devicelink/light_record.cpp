/*
 * Translates the 21-byte light record between the host's copy, which holds the mode index and host
 * speed, and the wire form, which holds the device mode code and inverted speed. Every other byte
 * passes through unchanged.
 */
#include "light_record.h"

#include <algorithm>

#include "light_mode_codes.h"

namespace vantorix {

namespace lr = light_record;

LightRecord EncodeLightRecord(const LightRecord& cache, std::span<const std::uint8_t> modeCodes)
{
    LightRecord wire = cache;
    wire[lr::kModeAt] = DeviceModeCode(modeCodes, cache[lr::kModeAt]);
    wire[lr::kSpeedAt] = InvertSpeed(cache[lr::kSpeedAt]);
    return wire;
}

LightRecord DecodeLightRecord(std::span<const std::uint8_t, light_record::kReadSize> read,
                              std::span<const std::uint8_t> modeCodes)
{
    LightRecord cache{};
    // Only the first 21 of the 48 bytes read are copied.
    std::copy_n(read.begin(), cache.size(), cache.begin());
    cache[lr::kModeAt] = ModeIndexOfCode(modeCodes, cache[lr::kModeAt]);
    cache[lr::kSpeedAt] = InvertSpeed(cache[lr::kSpeedAt]);
    return cache;
}

} // namespace vantorix
