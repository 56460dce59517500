/*
 * Checks EncodeMouseSettings, which lays MouseSettings out as a 66-byte record. It also checks
 * DecodeMouseSettings, which takes the profile, lighting and active stage back from a longer read.
 * Mode indices go through a code list in both directions, and speed is written as 4 minus its
 * value.
 */
#include "devicelink/mouse_settings_record.h"

#include <gtest/gtest.h>

namespace vantorix {
namespace {

namespace mr = mouse_record;

// Entry 0 is 0x10, so mode 0's code differs from its index.
constexpr std::uint8_t kModeCodes[] = {0x10, 1, 2, 3, 4, 5, 6, 7, 8, 9};

TEST(MouseSettingsRecord, WritesTheWholeRecordAndZeroesForMissingStages)
{
    MouseSettings settings{.activeProfile = 0, .modeIndex = 2, .brightness = 4, .speed = 3, .direction = 1,
                           .multicolour = 0, .red = 0xA1, .green = 0xA2, .blue = 0xA3, .pollingRate = 4,
                           .activeStage = 1};
    settings.stages[0] = MouseDpiStage{1, 0, 0x0102, 0x0304, 0xB1, 0xB2, 0xB3};
    settings.stages[1] = MouseDpiStage{1, 1, 49, 48, 0xC1, 0xC2, 0xC3};
    settings.callerFlag = 1;
    settings.screenWidth = 2560;
    settings.screenHeight = 1440;
    settings.correctMinSq = 7;
    settings.correctPixThresh = 9;

    // Speed 3 is sent as 1, and bytes 9, 10 and 13 stay 0. Each stage takes nine bytes from 14,
    // with its two 16-bit values low byte first. Bytes 60-63 hold 2560 and 1440, also low byte
    // first.
    const MouseSettingsRecord expected{
        0, 2, 4, 1, 1, 0, 0xA1, 0xA2, 0xA3, 0, 0, 4, 1, 0,   // 0-13
        1, 0, 0x02, 0x01, 0x04, 0x03, 0xB1, 0xB2, 0xB3,       // stage 0
        1, 1, 49, 0, 48, 0, 0xC1, 0xC2, 0xC3,                 // stage 1
        0, 0, 0, 0, 0, 0, 0, 0, 0,                            // stages 2-4 are not in the profile
        0, 0, 0, 0, 0, 0, 0, 0, 0,
        0, 0, 0, 0, 0, 0, 0, 0, 0,
        1, 0x00, 0x0A, 0xA0, 0x05, 7, 9,                      // 59-65
    };
    EXPECT_EQ(EncodeMouseSettings(settings, kModeCodes), expected);
}

TEST(MouseSettingsRecord, UserLightingSendsModeZerosCode)
{
    struct Row {
        std::uint8_t modeIndex;
        std::uint8_t code;
    };
    // Any index past the ten entries, up to 255, falls back to entry 0's code 0x10.
    for (const Row row : {Row{0, 0x10}, Row{9, 9}, Row{10, 0x10}, Row{12, 0x10}, Row{255, 0x10}}) {
        MouseSettings settings;
        settings.modeIndex = row.modeIndex;
        EXPECT_EQ(EncodeMouseSettings(settings, kModeCodes)[mr::kModeAt], row.code) << int(row.modeIndex);
    }
}

TEST(MouseSettingsRecord, ReadBackTakesTheLightingAndActiveStageButNotTheDirection)
{
    std::array<std::uint8_t, mr::kReadSize> device{};
    device[mr::kActiveProfileAt] = 2;
    device[mr::kModeAt] = 0x10;
    device[mr::kBrightnessAt] = 3;
    device[mr::kSpeedAt] = 1;
    device[mr::kDirectionAt] = 1;
    device[mr::kMulticolourAt] = 1;
    device[mr::kRedAt] = 0x40;
    device[mr::kGreenAt] = 0x50;
    device[mr::kBlueAt] = 0x60;
    device[mr::kActiveStageAt] = 4;
    device[70] = 0xEE; // past the written record: not used

    // Code 0x10 decodes to index 0 and device speed 1 to host speed 3. The direction byte is set
    // only to show that the read-back does not take it.
    const MouseSettingsReadBack read = DecodeMouseSettings(device, kModeCodes);
    EXPECT_EQ(read.activeProfile, 2);
    EXPECT_EQ(read.modeIndex, 0);
    EXPECT_EQ(read.brightness, 3);
    EXPECT_EQ(read.speed, 3);
    EXPECT_EQ(read.multicolour, 1);
    EXPECT_EQ(read.red, 0x40);
    EXPECT_EQ(read.green, 0x50);
    EXPECT_EQ(read.blue, 0x60);
    EXPECT_EQ(read.activeStage, 4);

    device[mr::kModeAt] = 0x77; // a code the list lacks is kept
    EXPECT_EQ(DecodeMouseSettings(device, kModeCodes).modeIndex, 0x77);
}

} // namespace
} // namespace vantorix
