/*
 * Packs a MouseSettings into the 66-byte record written to the mouse, and unpacks the part the
 * host takes back from a 71-byte read-back. Both directions convert between the host's mode index
 * and the device's mode code through the given modeCodes table. Both also pass the speed through
 * InvertSpeed, so encoding then decoding gives back the host's speed and mode index.
 */
#include "mouse_settings_record.h"

#include "light_mode_codes.h"

namespace vantorix {

namespace mr = mouse_record;

namespace {

// Little-endian: 1920 (0x0780) puts 0x80 at `at` and 0x07 at `at + 1`.
void putU16(MouseSettingsRecord& record, std::size_t at, std::uint16_t value)
{
    record[at] = static_cast<std::uint8_t>(value & 0xFF);
    record[at + 1] = static_cast<std::uint8_t>(value >> 8);
}

} // namespace

MouseSettingsRecord EncodeMouseSettings(const MouseSettings& settings, std::span<const std::uint8_t> modeCodes)
{
    // Zero-initialised, so stages without a value and the unwritten bytes 9, 10 and 13 go out as
    // zero.
    MouseSettingsRecord record{};
    const std::uint8_t index = settings.modeIndex >= mr::kFirstHostMode ? 0 : settings.modeIndex;
    record[mr::kActiveProfileAt] = settings.activeProfile;
    record[mr::kModeAt] = DeviceModeCode(modeCodes, index);
    record[mr::kBrightnessAt] = settings.brightness;
    record[mr::kSpeedAt] = InvertSpeed(settings.speed);
    record[mr::kDirectionAt] = settings.direction;
    record[mr::kMulticolourAt] = settings.multicolour;
    record[mr::kRedAt] = settings.red;
    record[mr::kGreenAt] = settings.green;
    record[mr::kBlueAt] = settings.blue;
    record[mr::kPollingRateAt] = settings.pollingRate;
    record[mr::kActiveStageAt] = settings.activeStage;
    for (std::size_t i = 0; i < mr::kStageCount; ++i) {
        if (!settings.stages[i])
            continue;
        const MouseDpiStage& stage = *settings.stages[i];
        // Stage i starts at 14 + 9 * i; the last one, i = 4, ends at byte 58, just before the
        // caller flag.
        const std::size_t at = mr::kStagesAt + i * mr::kStageSize;
        record[at + mr::kStageActiveAt] = stage.active;
        record[at + mr::kStageXyAt] = stage.xy;
        putU16(record, at + mr::kStageXAt, stage.x);
        putU16(record, at + mr::kStageYAt, stage.y);
        record[at + mr::kStageRedAt] = stage.red;
        record[at + mr::kStageGreenAt] = stage.green;
        record[at + mr::kStageBlueAt] = stage.blue;
    }
    record[mr::kCallerFlagAt] = settings.callerFlag;
    putU16(record, mr::kScreenWidthAt, settings.screenWidth);
    putU16(record, mr::kScreenHeightAt, settings.screenHeight);
    record[mr::kCorrectMinSqAt] = settings.correctMinSq;
    record[mr::kCorrectPixThreshAt] = settings.correctPixThresh;
    return record;
}

MouseSettingsReadBack DecodeMouseSettings(std::span<const std::uint8_t, mouse_record::kReadSize> record,
                                          std::span<const std::uint8_t> modeCodes)
{
    MouseSettingsReadBack read;
    read.activeProfile = record[mr::kActiveProfileAt];
    // The mode code is mapped back to an index through the same table used for writing; only bytes
    // 0-3, 5-8 and 12 of the read are looked at.
    read.modeIndex = ModeIndexOfCode(modeCodes, record[mr::kModeAt]);
    read.brightness = record[mr::kBrightnessAt];
    read.speed = InvertSpeed(record[mr::kSpeedAt]);
    read.multicolour = record[mr::kMulticolourAt];
    read.red = record[mr::kRedAt];
    read.green = record[mr::kGreenAt];
    read.blue = record[mr::kBlueAt];
    read.activeStage = record[mr::kActiveStageAt];
    return read;
}

} // namespace vantorix
