/*
 * Tests the headset device model against its simulated firmware: how an LED frame is split into
 * twelve brightness-scaled reports, when a frame is sent or held back, how the light record is
 * written and read back, and how the profile loads the sound state and equaliser curves. The
 * HeadsetTest fixture reads what the simulated product hs received through two filters. One keeps
 * LED reports by their report id; the other keeps settings commands by code, with their offset and
 * payload. In the record, the mode is stored as kCodeBase plus its index and the speed as 4 minus
 * the speed, and a read maps both back. The last test but one drives AccessoryLightingSteps alone,
 * with no device.
 */
#include <gtest/gtest.h>

#include "accessory_device_fixture.h"
#include "devicelink/headset_led_report.h"
#include "devicelink/light_record.h"
#include "devices/accessory_lighting_steps.h"
#include "audio/simulated_conf_lib.h"
#include "devices/quillon_za6533_device.h"
#include "lighting/lighting_tables.h"

using namespace std::chrono_literals;
using namespace vantorix;
using namespace vantorix::testing;

namespace lr = light_record;
namespace hr = headset_led_report;

namespace {

class HeadsetTest : public AccessoryDeviceTest<CQuillonZA6533Device> {
protected:
    HeadsetTest() : AccessoryDeviceTest(kHeadsetModel) {}

    // The LED reports the headset received, in order.
    std::vector<std::vector<std::uint8_t>> ledReports() const
    {
        std::vector<std::vector<std::uint8_t>> reports;
        for (const sim::ReceivedReport& report : sim->received("hs")) {
            // Only reports whose first byte is the LED report id count. Empty reports are skipped
            // before that byte is read.
            if (!report.bytes.empty() && report.bytes[0] == hr::kReportId)
                reports.push_back(report.bytes);
        }
        return reports;
    }

    // The settings writes (command 0x06) the headset received: their offsets and payloads.
    std::vector<std::pair<int, std::vector<std::uint8_t>>> settingsCommands(CommandCode code) const
    {
        namespace cr = command_report;
        std::vector<std::pair<int, std::vector<std::uint8_t>>> found;
        for (const CommandReport& report : sim->receivedCommands("hs")) {
            if (report[cr::kCommandAt] != static_cast<std::uint8_t>(code))
                continue;
            // The offset is two bytes, low byte first, so low 98 and high 0 give 98. The payload
            // is as many bytes from kPayloadAt as the report's length byte gives.
            const int offset = report[cr::kOffsetLowAt] | report[cr::kOffsetHighAt] << 8;
            found.emplace_back(offset, std::vector<std::uint8_t>(report.begin() + cr::kPayloadAt,
                                                                 report.begin() + cr::kPayloadAt + report[cr::kLengthAt]));
        }
        return found;
    }
};

} // namespace

TEST_F(HeadsetTest, LedValuesAreScaledByBrightnessAndHeldAt247InTwelveReports)
{
    struct Row {
        std::uint8_t channel;
        std::uint8_t brightness;
        std::uint8_t sent;
    };
    // One row per LED (rows past the table leave their LED dark).
    const Row rows[] = {{255, 255, 247}, {255, 128, 127}, {100, 255, 99}, {255, 0, 0},
                        {248, 255, 247}, {10, 10, 0},     {0, 255, 0},   {255, 255, 247}, {200, 200, 156}};
    attach();
    for (std::size_t i = 0; i < std::size(rows); ++i)
        device->leds().setLed(static_cast<int>(i), {rows[i].channel, 0, rows[i].channel, rows[i].brightness});
    ASSERT_EQ(device->PushLedFrame(), CommandResult::Ok);

    const std::vector<std::vector<std::uint8_t>> reports = ledReports();
    ASSERT_EQ(reports.size(), hr::kReportsPerFrame);
    // Red, green, blue; each bank to target 0x22, then both to 0x44.
    const std::uint8_t order[12][2] = {{0x22, 0xAA}, {0x22, 0xAD}, {0x44, 0xAA}, {0x44, 0xAD},
                                       {0x22, 0xAB}, {0x22, 0xAE}, {0x44, 0xAB}, {0x44, 0xAE},
                                       {0x22, 0xAC}, {0x22, 0xAF}, {0x44, 0xAC}, {0x44, 0xAF}};
    for (std::size_t r = 0; r < reports.size(); ++r) {
        SCOPED_TRACE(r);
        ASSERT_EQ(reports[r].size(), hr::kSize);
        EXPECT_EQ(reports[r][0], 0xFF);
        EXPECT_EQ(reports[r][1], order[r][0]);
        EXPECT_EQ(reports[r][2], order[r][1]);
        // Reports 4 to 7 are green, and odd reports go to the second bank.
        const bool green = r >= 4 && r < 8;
        const bool secondBank = r % 2 == 1;
        // The first bank carries LEDs 0 to 6 in seven slots and the second carries LEDs 7 to 12 in
        // six, both starting at byte 4. LEDs past row 8 stay dark.
        for (std::size_t v = 0; v < (secondBank ? 6u : 7u); ++v) {
            const std::size_t led = (secondBank ? 7 : 0) + v;
            const std::uint8_t expected = green || led >= std::size(rows) ? 0 : rows[led].sent;
            EXPECT_EQ(reports[r][4 + v], expected) << "LED " << led;
        }
    }
    // The device shows what it was sent.
    const std::vector<std::uint8_t> shown = firmware().area(sim::FirmwareArea::LiveFrame);
    // The live frame is three bytes per LED: shown[6] is LED 2's red (99), and shown[26] is LED
    // 8's blue (156).
    EXPECT_EQ(shown[0], 247);
    EXPECT_EQ(shown[3 * 2], 99);
    EXPECT_EQ(shown[3 * 8 + 2], 156);
}

TEST_F(HeadsetTest, NoReportsWithoutHostLightingOrAnOpenChannel)
{
    attach();
    device->setSoftwareLighting(false);
    EXPECT_EQ(device->PushLedFrame(), CommandResult::Ok);
    EXPECT_TRUE(ledReports().empty());

    device->setSoftwareLighting(true);
    device->channel().Detach();
    // The frame stays marked changed, so the next push tries again.
    EXPECT_EQ(device->PushLedFrame(), CommandResult::NoReply) << "a frame that did not go out is not a success";
    EXPECT_TRUE(ledReports().empty());
    EXPECT_TRUE(device->LedFrameChanged()) << "the next frame is sent again";
}

TEST_F(HeadsetTest, ASentFrameIsNotSentAgainUntilTheLedsChange)
{
    attach();
    device->leds().setLed(0, {1, 2, 3, 255});
    ASSERT_EQ(device->PushLedFrame(), CommandResult::Ok);
    // The sent frame is remembered, and a change to one LED's blue marks it changed again.
    EXPECT_FALSE(device->LedFrameChanged());
    device->leds().setLed(0, {1, 2, 4, 255});
    EXPECT_TRUE(device->LedFrameChanged());
}

TEST_F(HeadsetTest, ModeIndexThreeIsWrittenAsTheFourthCodeEveryTime)
{
    attach();
    device->LoadProfile(); // the factory setting: mode 3
    sim->clearReceived();
    ASSERT_EQ(device->WriteDeviceSettings(0, 0, 1, 0, 0), CommandResult::Ok);
    ASSERT_EQ(device->WriteDeviceSettings(0, 0, 1, 0, 0), CommandResult::Ok);
    const auto writes = settingsCommands(CommandCode::WriteSettings);
    ASSERT_EQ(writes.size(), 2u);
    for (const auto& [offset, payload] : writes) {
        EXPECT_EQ(offset, 0);
        ASSERT_EQ(payload.size(), lr::kSize);
        // Mode index 3 goes out as kCodeBase + 3, and the speed byte is 4 minus the setting's
        // speed, 2 here.
        EXPECT_EQ(payload[lr::kModeAt], kCodeBase + 3);
        EXPECT_EQ(payload[lr::kSpeedAt], 4 - 2);
    }
}

TEST_F(HeadsetTest, ReadBackOfProfileTwoReadsAt98AndTheHostFollowsTheDevice)
{
    attach();
    device->LoadProfile();
    // The device's own change: profile 2 active, pairs at speed 3 in colour.
    std::array<std::uint8_t, lr::kSize> record{};
    // The record is in device form: mode code kCodeBase + 7, and a speed byte of 1 that stands for
    // speed 3. Bytes from kDeviceBytesAt on get 0x40 plus their index, so they can be recognised
    // when they come back.
    record[lr::kModeAt] = kCodeBase + 7;
    record[lr::kBrightnessAt] = 1;
    record[lr::kSpeedAt] = 4 - 3;
    record[lr::kDirectionAt] = 1;
    record[lr::kMulticolourAt] = 1;
    record[lr::kRedAt] = 7;
    record[lr::kGreenAt] = 8;
    record[lr::kBlueAt] = 9;
    for (std::size_t i = lr::kDeviceBytesAt; i < lr::kSize; ++i)
        record[i] = static_cast<std::uint8_t>(0x40 + i);
    // Byte 0 of the settings area names the active profile, and the record sits at profile 2's
    // read offset.
    const std::uint8_t active = 2;
    ASSERT_TRUE(firmware().writeArea(sim::FirmwareArea::Settings, 0, std::span(&active, 1)));
    ASSERT_TRUE(firmware().writeArea(sim::FirmwareArea::Settings, lr::ReadOffset(2), record));
    const LightRecord before = device->settingsCache();
    sim->clearReceived();

    // Reads offset 0 first to learn the profile, then that profile's record at 98. The cache from
    // before the read moves to previousCache.
    device->ReadBackSettings();

    const auto reads = settingsCommands(CommandCode::ReadSettings);
    ASSERT_GE(reads.size(), 2u);
    EXPECT_EQ(reads[0].first, 0);
    EXPECT_EQ(reads[1].first, 98);
    EXPECT_EQ(device->previousCache(), before);
    const LightRecord& cache = device->settingsCache();
    EXPECT_EQ(cache[lr::kModeAt], 7) << "the code is mapped back to its index";
    EXPECT_EQ(cache[lr::kSpeedAt], 3);
    EXPECT_EQ(cache[lr::kDeviceBytesAt], 0x40 + lr::kDeviceBytesAt);

    LightSetting expected = factorySetting();
    expected.selectItem = 7;
    expected.light = 1;
    expected.speed = 3;
    expected.multiColor = 1;
    expected.red = 7;
    expected.green = 8;
    expected.blue = 9;
    // Every field in the record is taken into the host setting except the direction, which keeps
    // the factory value.
    EXPECT_EQ(device->lightSetting(), expected) << "the direction stays the host's";
    EXPECT_EQ(savedLightInfo()["SelectItem"].asInt(), 7);
    EXPECT_EQ(savedLightInfo()["Blue"].asInt(), 9);
    // Running the pending work delivers SettingsReadBack with the profile number 2.
    clock.runPending();
    ASSERT_FALSE(observer.messages.empty());
    EXPECT_EQ(observer.messages.back(), std::make_pair(DeviceMessage::SettingsReadBack, 2));

    // The device's own bytes go back unchanged with the next write.
    ASSERT_EQ(device->WriteDeviceSettings(0, 0, 1, 0, 0), CommandResult::Ok);
    const std::vector<std::uint8_t> area = settingsArea();
    EXPECT_EQ(area[lr::kModeAt], kCodeBase + 7);
    EXPECT_EQ(area[lr::kSpeedAt], 1);
    EXPECT_EQ(area[lr::kDeviceBytesAt + 3], 0x40 + lr::kDeviceBytesAt + 3);
}

TEST_F(HeadsetTest, ReadBackOnAClosedChannelKeepsEverything)
{
    attach();
    device->LoadProfile();
    device->channel().setSynchronisedLighting(true);
    device->channel().Detach();
    const LightRecord before = device->settingsCache();
    // On a closed channel the cache is kept, synchronised lighting is off afterwards and no
    // message is posted.
    device->ReadBackSettings();
    EXPECT_EQ(device->settingsCache(), before);
    EXPECT_FALSE(device->channel().synchronisedLighting());
    clock.runPending();
    EXPECT_TRUE(observer.messages.empty());
}

TEST_F(HeadsetTest, StatusTellsTheWindowByteFour)
{
    attach();
    // The extra byte's 4 becomes the parameter of PowerStatusRead.
    firmware().setStatusByte(kStatusExtra, 4);
    device->ReadPowerStatus();
    clock.runPending();
    ASSERT_EQ(observer.messages.size(), 1u);
    EXPECT_EQ(observer.messages[0], std::make_pair(DeviceMessage::PowerStatusRead, 4));
}

TEST_F(HeadsetTest, LoadingTheProfileTakesTheSoundStateAndTheCurveOfItsType)
{
    struct Row {
        int eqType;
        int customIndex;
        int firstBand;
    };
    // A preset curve by its type; the custom curve (type 13) by the custom index.
    const Row rows[] = {{2, 0, 200}, {13, 1, 301}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.eqType);
        writeDefaults(factorySetting(), [&](Json::Value& device) {
            device["SystemSetStages"]["EqType"] = row.eqType;
            device["SystemSetStages"]["CustomEqSeletIndex"] = row.customIndex;
            device["SystemSetStages"]["MicInValue"] = 55;
            for (int curve = 0; curve < 3; ++curve) {
                for (int band = 0; band < kEqBandCount; ++band) {
                    device["EQHzValueInfo"][curve][band]["value"] = 100 * curve + band;
                    device["CustomEQHzValueInfo"][curve][band]["value"] = 300 + curve + band;
                }
            }
            device["CustomEQNameInfo"][0]["Name"] = "bass";
            device["CustomEQNameInfo"][1]["Name"] = "voice";
        });
        // Emptying the data folder before each attach keeps the previous row's profile from being
        // loaded.
        std::filesystem::remove_all(dataFolder());
        std::filesystem::create_directories(dataFolder());
        attach();
        // LoadProfile returns 1 here. The mic level comes from the sound state, and the custom
        // names come back in their written order.
        EXPECT_EQ(device->LoadProfile(), 1);
        EXPECT_EQ(device->headsetSettings().micInValue, 55);
        ASSERT_EQ(device->equaliserBands().size(), static_cast<std::size_t>(kEqBandCount));
        EXPECT_EQ(device->equaliserBands()[0], row.firstBand);
        EXPECT_EQ(device->customCurveNames(), (std::vector<std::string>{"bass", "voice"}));
    }
}

TEST(HeadsetLightingSteps, WaveSpreadsSixteenApartInColourAndTenApartInBreathing)
{
    LedState leds(13);
    AccessoryLightingSteps steps(kHeadsetWave);
    // Multicolour wave: LED i takes wheel position (phase + 1 + 16i) mod 192, with phase 1. LED 12
    // takes 194 mod 192, which is 2.
    EffectSetting multi{4, 0, 1, true, {}};
    steps.StepWave(multi, leds); // phase 1
    for (int i = 0; i < 13; ++i)
        EXPECT_EQ(leds.led(i), ledColour(wheelColour((1 + 1 + 16 * i) % 192), 255)) << i;

    LedState single(13);
    AccessoryLightingSteps breathing(kHeadsetWave);
    EffectSetting colour{4, 0, 1, false, {10, 20, 30}};
    // Single colour: each LED's brightness is the short breathing curve at (3 + 10i) mod 96,
    // scaled by 255/256. LED 12 reads index 123 mod 96, which is 27.
    breathing.StepWave(colour, single); // the breathing phase moves by 3
    for (int i = 0; i < 13; ++i) {
        const int curve = kShortBreathingCurve[(3 + 10 * i) % 96];
        EXPECT_EQ(single.led(i), (LedColour{10, 20, 30, static_cast<std::uint8_t>(255 * curve / 256)})) << i;
    }
}

TEST_F(HeadsetTest, RestoringDefaultsKeepsTheCustomCurvesAndTheirNames)
{
    // The defaults hold no custom names and a mic level of 80, so any custom curve left after the
    // restore must come from what was saved before it.
    writeDefaults(factorySetting(), [](Json::Value& device) {
        device["SystemSetStages"]["EqType"] = 5;
        device["SystemSetStages"]["MicInValue"] = 80;
        device["CustomEQNameInfo"] = Json::Value(Json::arrayValue);
    });
    attach();
    device->LoadProfile();
    // Gives the sound calls a simulated conf library to run against.
    device->setConfLib(std::make_shared<SimulatedConfLib>());
    device->sound().StartSound();
    device->sound().SetEqualiserBand(2, 6);
    // The custom curve club is saved with band 2 at 6. The mic is set to 30, which the restore
    // replaces with the factory 80.
    ASSERT_EQ(device->sound().SaveCustomEqualiser("club"), 1);
    ASSERT_EQ(device->sound().SetMicInputLevel(30), 1);

    device->RestoreDefaults();

    // Reads the profile file itself, not the device model, to see what was written.
    const Json::Value saved = readjsonFile(device->profileData()->profilePath())["Device"][0];
    EXPECT_EQ(saved["SystemSetStages"]["MicInValue"].asInt(), 80) << "the settings are the factory's";
    EXPECT_EQ(saved["CustomEQNameInfo"][0]["Name"].asString(), "club");
    EXPECT_EQ(saved["CustomEQHzValueInfo"][0][2]["value"].asInt(), 6);
    EXPECT_EQ(device->customCurveNames(), std::vector<std::string>{"club"});
}
