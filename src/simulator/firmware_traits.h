#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

#include "devicelink/device_catalogue.h"

namespace vantorix::sim {

// One key slot of a key map: kind, first code, second code.
struct KeyTriple {
    std::uint8_t kind;
    std::uint8_t first;
    std::uint8_t second;
};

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

// The 37-byte device information block:
//   0-1   firmware version, u16 little-endian (also the USB version number)
//   2     device kind code
//   3     hardware revision (0xFF: never programmed, as on the first keyboards)
//   4     profile slots
//   5     key slots K (the key map holds 3K bytes)
//   6     macro memory in units of 128 bytes
//   7     LED count
//   8     recoil memory in units of 128 bytes
//   9-10  sensor code, u16 LE (mouse)
//   11    DPI per slider step (mouse)
//   12-13 highest DPI slider position, u16 LE (mouse)
//   14-15 lowest DPI, u16 LE (mouse)
//   16-17 product id, u16 LE
//   18-19 vendor id, u16 LE
//   20    per-key colour pages of 512 bytes
//   21-30 0
//   31    screen width in pixels
//   32    screen height in pixels
//   33-34 0
//   35    screen frame capacity
//   36    screen orientation flag
namespace device_info {
constexpr std::size_t kSize = 37;
constexpr std::size_t kFirmwareVersionAt = 0;
constexpr std::size_t kKindAt = 2;
constexpr std::size_t kHardwareRevisionAt = 3;
constexpr std::size_t kProfileSlotsAt = 4;
constexpr std::size_t kKeySlotsAt = 5;
constexpr std::size_t kMacroUnitsAt = 6;
constexpr std::size_t kLedCountAt = 7;
constexpr std::size_t kRecoilUnitsAt = 8;
constexpr std::size_t kSensorCodeAt = 9;
constexpr std::size_t kDpiStepAt = 11;
constexpr std::size_t kDpiMaxPositionAt = 12;
constexpr std::size_t kDpiMinimumAt = 14;
constexpr std::size_t kProductIdAt = 16;
constexpr std::size_t kVendorIdAt = 18;
constexpr std::size_t kKeyColourPagesAt = 20;
constexpr std::size_t kScreenWidthAt = 31;
constexpr std::size_t kScreenHeightAt = 32;
constexpr std::size_t kScreenFramesAt = 35;
constexpr std::size_t kScreenOrientationAt = 36;
} // namespace device_info

// Memory sizes shared by every model.
constexpr std::size_t kSettingsSize = 1024;
constexpr std::size_t kKeyMapSize = 512;       // the largest key map the protocol moves
constexpr std::size_t kLedMapSize = kKeyMapSize / 3;
constexpr std::size_t kLiveFrameSize = 512;
constexpr std::size_t kKeyColourPageSize = 512;
constexpr std::size_t kMemoryUnit = 128;       // macro and recoil sizes count these
constexpr std::size_t kScreenSlotSize = 32768; // one frame slot
constexpr std::size_t kStatusSize = 6;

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
