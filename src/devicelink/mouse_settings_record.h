#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

namespace vantorix {

// The mouse's settings record of one profile slot (commands 0x05 / 0x06):
// 66 bytes written at slot x 128; read back as 71 bytes, of which the last
// five are not used. Byte 0 of slot 0 is the active profile.
using MouseSettingsRecord = std::array<std::uint8_t, 66>;

namespace mouse_record {

constexpr std::size_t kSize = 66;
constexpr std::size_t kReadSize = 71;
constexpr std::size_t kSlotStride = 128;
constexpr std::size_t kActiveProfileAt = 0;
constexpr std::size_t kModeAt = 1;          // device mode code
constexpr std::size_t kBrightnessAt = 2;
constexpr std::size_t kSpeedAt = 3;         // inverted: 4 - speed
constexpr std::size_t kDirectionAt = 4;     // written, never taken back
constexpr std::size_t kMulticolourAt = 5;
constexpr std::size_t kRedAt = 6;
constexpr std::size_t kGreenAt = 7;
constexpr std::size_t kBlueAt = 8;
constexpr std::size_t kPollingRateAt = 11;  // option index 0-4
constexpr std::size_t kActiveStageAt = 12;  // 0-4
constexpr std::size_t kStagesAt = 14;       // five stages of 9 bytes
constexpr std::size_t kStageCount = 5;
constexpr std::size_t kStageSize = 9;
constexpr std::size_t kCallerFlagAt = 59;   // the host always writes 1
constexpr std::size_t kScreenWidthAt = 60;  // u16 LE, pixels
constexpr std::size_t kScreenHeightAt = 62; // u16 LE, pixels
constexpr std::size_t kCorrectMinSqAt = 64;
constexpr std::size_t kCorrectPixThreshAt = 65;

// Within one DPI stage.
constexpr std::size_t kStageActiveAt = 0;
constexpr std::size_t kStageXyAt = 1;
constexpr std::size_t kStageXAt = 2; // u16 LE slider position, not DPI
constexpr std::size_t kStageYAt = 4; // u16 LE
constexpr std::size_t kStageRedAt = 6;
constexpr std::size_t kStageGreenAt = 7;
constexpr std::size_t kStageBlueAt = 8;

// Mode indices from here on are the host's own user lighting; the mouse is
// meanwhile told mode 0.
constexpr std::uint8_t kFirstHostMode = 10;

} // namespace mouse_record

struct MouseDpiStage {
    std::uint8_t active = 0;
    std::uint8_t xy = 0;
    std::uint16_t x = 0; // slider positions; the mouse applies its own step
    std::uint16_t y = 0;
    std::uint8_t red = 0;
    std::uint8_t green = 0;
    std::uint8_t blue = 0;
};

struct MouseSettings {
    std::uint8_t activeProfile = 0;
    std::uint8_t modeIndex = 0;
    std::uint8_t brightness = 0;
    std::uint8_t speed = 0; // 0-4, 4 fastest
    std::uint8_t direction = 0;
    std::uint8_t multicolour = 0;
    std::uint8_t red = 0;
    std::uint8_t green = 0;
    std::uint8_t blue = 0;
    std::uint8_t pollingRate = 0;
    std::uint8_t activeStage = 0;
    // Stages the profile does not have are written as zero bytes.
    std::array<std::optional<MouseDpiStage>, mouse_record::kStageCount> stages{};
    std::uint8_t callerFlag = 1;
    std::uint16_t screenWidth = 0;
    std::uint16_t screenHeight = 0;
    std::uint8_t correctMinSq = 0;
    std::uint8_t correctPixThresh = 0;
};

// The whole record to write; a mode index of the host's user lighting is
// sent as mode 0's code.
MouseSettingsRecord EncodeMouseSettings(const MouseSettings& settings, std::span<const std::uint8_t> modeCodes);

// What a read-back takes: active profile, mode, brightness, speed,
// multicolour, colour and the active DPI stage. The direction and the stage
// values stay the host's.
struct MouseSettingsReadBack {
    std::uint8_t activeProfile = 0;
    std::uint8_t modeIndex = 0;
    std::uint8_t brightness = 0;
    std::uint8_t speed = 0;
    std::uint8_t multicolour = 0;
    std::uint8_t red = 0;
    std::uint8_t green = 0;
    std::uint8_t blue = 0;
    std::uint8_t activeStage = 0;
};
MouseSettingsReadBack DecodeMouseSettings(std::span<const std::uint8_t, mouse_record::kReadSize> record,
                                          std::span<const std::uint8_t> modeCodes);

} // namespace vantorix
