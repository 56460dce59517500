#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace vantorix {

// The status bytes a device reports (command 0x1A from offset 0): battery,
// power state, link and phone.
constexpr std::size_t kStatusSize = 6;
constexpr std::size_t kStatusBattery = 0;    // charge in percent, 0-100
constexpr std::size_t kStatusPowerState = 1; // a PowerState
constexpr std::size_t kStatusOnReceiver = 3; // 1 when the reply came through the receiver
constexpr std::size_t kStatusExtra = 4;
constexpr std::size_t kStatusPhone = 5;      // mouse pads: the phone on the charging spot

// Values of the power state byte.
enum class PowerState : std::uint8_t { Powered = 0, Charging = 1, OnBattery = 2 };

using PowerStatusBytes = std::array<std::uint8_t, kStatusSize>;

} // namespace vantorix
