#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

#include "devicelink/device_catalogue.h"
#include "devicelink/device_info.h"
#include "devicelink/key_block.h"
#include "devicelink/power_status.h"

namespace vantorix::sim {

// The firmware builds the simulator models; a device and its receiver reach
// the same one.
enum class FirmwareId : std::uint8_t {
    KeyboardLegacy, // first generation: commands on interface 3, 4-byte reads
    KeyboardScreen, // second generation: commands on interface 1, colour screen
    Mouse,
    MousePad,
    Headset,
};
constexpr std::size_t kFirmwareCount = 5;

// Memory sizes shared by every model.
constexpr std::size_t kSettingsSize = 1024;
constexpr std::size_t kKeyMapSize = 512;       // the largest key map the protocol moves
constexpr std::size_t kLedMapSize = kKeyMapSize / 3;
constexpr std::size_t kLiveFrameSize = 512;
constexpr std::size_t kKeyColourPageSize = 512;
constexpr std::size_t kScreenSlotSize = 32768; // one frame slot

// What one firmware build has and starts with.
struct FirmwareTraits {
    FirmwareId id;
    DeviceKind kind;
    bool legacyReads; // 0x03 and 0x05 answer four data bytes from reply byte 4
    std::uint16_t vendorId;
    std::uint16_t productId;
    std::uint16_t firmwareVersion;
    std::uint8_t hardwareRevision;
    std::uint8_t profileSlots;
    std::uint16_t settingsStride; // distance of the per-profile records
    std::span<const KeyTriple> defaultKeys; // K = its size
    std::uint8_t ledCount;
    std::uint8_t macroUnits;
    std::uint8_t recoilUnits;
    std::uint8_t keyColourPages;
    std::uint16_t sensorCode;
    std::uint8_t dpiStep;
    std::uint16_t dpiMaxPosition;
    std::uint16_t dpiMinimum;
    std::uint8_t screenWidth;
    std::uint8_t screenHeight;
    std::uint8_t screenFrames;
    std::uint8_t screenOrientation;
    std::array<std::uint8_t, kStatusSize> status; // battery %, power state, 0, on receiver, 0, phone
};

const FirmwareTraits& Traits(FirmwareId id);

std::array<std::uint8_t, device_info::kSize> BuildDeviceInfo(const FirmwareTraits& traits);

} // namespace vantorix::sim
