#pragma once

#include <cstddef>
#include <cstdint>

#include "device_catalogue.h"

namespace vantorix {

// The 37-byte device information block (command 0x03):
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

// Macro and recoil memory are counted in these.
constexpr std::size_t kMemoryUnit = 128;
// A hardware revision byte never written at the factory.
constexpr std::uint8_t kRevisionUnset = 0xFF;
} // namespace device_info

// Keyboards whose command interface is not interface 1 (the first
// generation, on its cable or its receiver) answer only the older reads of
// four data bytes a reply (ReadDeviceInfoLegacy, ReadSettingsLegacy).
constexpr bool UsesLegacyReads(DeviceKind interfaceKind, std::uint16_t interfaceNumber)
{
    return DeviceObjectKind(interfaceKind) == DeviceKind::Keyboard && interfaceNumber != 1;
}

} // namespace vantorix
