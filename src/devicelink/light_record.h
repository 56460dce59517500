#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

namespace vantorix {

// The 21-byte settings record of the mouse pad and the headset (commands
// 0x05 / 0x06). Written at slot x 64, read back as 48 bytes at slot x 49 of
// which the first 21 count; the two strides agree only for slot 0, the one
// the host writes.
namespace light_record {

constexpr std::size_t kSize = 21;
constexpr std::size_t kWriteStride = 64;
constexpr std::size_t kReadStride = 49;
constexpr std::size_t kReadSize = 48;
constexpr std::size_t kActiveProfileAt = 0;
constexpr std::size_t kModeAt = 1;      // mode index in the host, device code on the wire
constexpr std::size_t kBrightnessAt = 2;
constexpr std::size_t kSpeedAt = 3;     // speed in the host, 4 - speed on the wire
constexpr std::size_t kDirectionAt = 4;
constexpr std::size_t kMulticolourAt = 5;
constexpr std::size_t kRedAt = 6;
constexpr std::size_t kGreenAt = 7;
constexpr std::size_t kBlueAt = 8;
constexpr std::size_t kDeviceBytesAt = 9; // 9-20: the device's own, sent back as read

constexpr std::size_t WriteOffset(std::size_t slot) { return slot * kWriteStride; }
constexpr std::size_t ReadOffset(std::size_t activeProfile) { return activeProfile * kReadStride; }

} // namespace light_record

// The host's copy of the record: the same 21 bytes with the mode as its
// index and the speed as the host counts it.
using LightRecord = std::array<std::uint8_t, light_record::kSize>;

// The bytes to write: the mode's device code and the inverted speed.
LightRecord EncodeLightRecord(const LightRecord& cache, std::span<const std::uint8_t> modeCodes);

// The host's copy of what was read; bytes past the 21st are not used.
// A code the list lacks is kept as it is.
LightRecord DecodeLightRecord(std::span<const std::uint8_t, light_record::kReadSize> read,
                              std::span<const std::uint8_t> modeCodes);

} // namespace vantorix
