/*
 * Tests for the mouse pad accessory, run against a simulated device and firmware on a manual
 * clock. MousePadTest attaches one pad, and choose() passes it a lighting setting. The tests then
 * check the commands the pad receives, the settings area the firmware stores, the saved profile
 * file and the LED colours the lighting thread produces. The lighting step functions are also
 * tested on their own. MousePadManagerTest plugs the pad in through the device manager and follows
 * a settings event that the firmware raises back into the host's setting.
 */
#include <gtest/gtest.h>

#include "accessory_device_fixture.h"
#include "device_manager_fixture.h"
#include "devicelink/light_record.h"
#include "devices/accessory_lighting_steps.h"
#include "devices/quillon_mousepad_device.h"
#include "lighting/lighting_tables.h"
#include "profiles/profile_list_file.h"

using namespace std::chrono_literals;
using namespace vantorix;
using namespace vantorix::testing;

namespace lr = light_record;

namespace {

// Each test calls attach() before it touches device, and most also call LoadProfile() before
// writing or lighting.
class MousePadTest : public AccessoryDeviceTest<CQuillonMousePadDevice> {
protected:
    MousePadTest() : AccessoryDeviceTest(kPadModel) {}

    // The setting handed to the device as the lighting panel does.
    void choose(const LightSetting& setting)
    {
        // The setting is stored first and applied second, and the later checks of lightSetting()
        // and the settings cache expect both steps to have run.
        device->SetLightSetting(setting);
        device->ApplyLightSetting();
    }
};

// Brightness 3 and colour 10/20/30 are fixed, so the tests can find these exact bytes in the
// written record while only the mode, speed and multicolour flag vary.
LightSetting setting(std::uint8_t mode, std::uint8_t speed, std::uint8_t multiColour = 0)
{
    LightSetting s;
    s.selectItem = mode;
    s.light = 3;
    s.speed = speed;
    s.multiColor = multiColour;
    s.red = 10;
    s.green = 20;
    s.blue = 30;
    return s;
}

// Only the byte at kCommandAt is kept, so a command sequence can be compared without its payloads.
std::vector<CommandCode> codesOf(const std::vector<CommandReport>& reports)
{
    std::vector<CommandCode> codes;
    for (const CommandReport& report : reports)
        codes.push_back(static_cast<CommandCode>(report[command_report::kCommandAt]));
    return codes;
}

} // namespace

TEST_F(MousePadTest, ReadyReadsTheInfoBlockThenCreatesAndShowsTheFirstProfile)
{
    attach();
    device->OnDeviceReady();

    // The 37-byte block comes in the two pieces of 24 the pad's channel uses.
    const std::vector<CommandCode> expected{CommandCode::BeginConfig, CommandCode::ReadDeviceInfo,
                                            CommandCode::ReadDeviceInfo, CommandCode::EndConfig};
    EXPECT_EQ(codesOf(sim->receivedCommands("pad")), expected);
    EXPECT_EQ(device->deviceInfo(), firmware().deviceInfo());
    // The first use makes the profile list and its profile from the factory file.
    const std::optional<std::string> id = SelectedProfileId(dataFolder(), defaultFolder() / "MousePad.Json");
    ASSERT_TRUE(id);
    EXPECT_EQ(device->GetProfileName(), *id);
    EXPECT_EQ(savedLightInfo()["SelectItem"].asInt(), 3);
    EXPECT_EQ(device->lightSetting(), factorySetting());
    EXPECT_EQ(device->settingsCache()[lr::kModeAt], 3);
    EXPECT_EQ(device->nameLists().builtinEffects.size(), static_cast<std::size_t>(kBuiltinEffects));
    EXPECT_TRUE(device->lightingThreadRunning());
    EXPECT_GE(observer.refreshes, 1);
}

TEST_F(MousePadTest, RecordGoesToSlotTimes64WithTheModesCodeAndTheSpeedInverted)
{
    struct Row {
        int slot;
        std::uint8_t mode;
        std::uint8_t speed;
        std::uint8_t wireMode; // past the name list an index travels as it is
    };
    // Worked rows: slot 0, mode 6, speed 1 expects code kCodeBase+6 and speed byte 4-1=3. Slot 1,
    // mode 0, speed 4 expects kCodeBase and speed byte 0. Mode 12 is past the name list, so 12 is
    // written unchanged.
    const Row rows[] = {{0, 6, 1, kCodeBase + 6}, {1, 0, 4, kCodeBase + 0}, {0, 12, 0, 12}};
    attach();
    device->LoadProfile();
    for (const Row& row : rows) {
        SCOPED_TRACE(::testing::Message() << "slot " << row.slot << " mode " << int(row.mode));
        choose(setting(row.mode, row.speed, 1));
        // The counter is taken fresh for each row, so each write must open exactly one config.
        const auto begun = firmware().counters().configsBegun;
        ASSERT_EQ(device->WriteDeviceSettings(row.slot, 0, 1, 1920, 1080), CommandResult::Ok);
        EXPECT_EQ(firmware().counters().configsBegun, begun + 1);
        EXPECT_FALSE(firmware().configOpen()) << "the write ends with EndConfig";

        const std::vector<std::uint8_t> area = settingsArea();
        // Every field is read relative to the record's start for this slot, so each row checks its
        // own record.
        const std::size_t at = lr::WriteOffset(row.slot);
        EXPECT_EQ(area[at + lr::kModeAt], row.wireMode);
        EXPECT_EQ(area[at + lr::kBrightnessAt], 3);
        EXPECT_EQ(area[at + lr::kSpeedAt], 4 - row.speed);
        EXPECT_EQ(area[at + lr::kMulticolourAt], 1);
        EXPECT_EQ(area[at + lr::kRedAt], 10);
        EXPECT_EQ(area[at + lr::kGreenAt], 20);
        EXPECT_EQ(area[at + lr::kBlueAt], 30);
        // The host keeps counting as it does.
        EXPECT_EQ(device->settingsCache()[lr::kModeAt], row.mode);
        EXPECT_EQ(device->settingsCache()[lr::kSpeedAt], row.speed);
    }
}

TEST_F(MousePadTest, AClosedChannelWritesNothingAndSaysSo)
{
    attach();
    device->LoadProfile();
    // The channel is detached, and the received log is cleared after it, so any command seen
    // afterwards could only come from the write.
    device->channel().Detach();
    sim->clearReceived();
    EXPECT_EQ(device->WriteDeviceSettings(0, 0, 1, 0, 0), CommandResult::NoReply);
    EXPECT_TRUE(sim->receivedCommands("pad").empty());
}

TEST_F(MousePadTest, RestoringDefaultsSavesTheFactoryLightingAndWritesIt)
{
    attach();
    device->LoadProfile();
    // A non-factory mode is saved first, so the restore's change to the file is visible as 6 going
    // back to 3.
    choose(setting(6, 0));
    device->SaveProfile();
    ASSERT_EQ(savedLightInfo()["SelectItem"].asInt(), 6);

    const ProfileWriteResult written = device->RestoreDefaultsAndWrite({1920, 1080});
    EXPECT_TRUE(written.ok());
    EXPECT_FALSE(written.keys) << "the pad has no keys";
    EXPECT_EQ(savedLightInfo()["SelectItem"].asInt(), 3);
    EXPECT_EQ(device->lightSetting(), factorySetting());
    const std::vector<std::uint8_t> area = settingsArea();
    // The factory mode 3 travels as kCodeBase+3, the factory speed 2 inverts to 4-2=2, and the
    // factory red is 255.
    EXPECT_EQ(area[lr::kModeAt], kCodeBase + 3);
    EXPECT_EQ(area[lr::kSpeedAt], 4 - 2);
    EXPECT_EQ(area[lr::kRedAt], 255);
}

TEST_F(MousePadTest, WaveStepRunsAtTheSpeedsIntervalOnTheManualClock)
{
    attach();
    device->LoadProfile();
    LightSetting wave = setting(0, 4); // 7 passes of 2 ms
    wave.fx = 1;
    wave.light = 4;
    choose(wave);
    device->StartLightingThread();

    // 12 ms on the manual clock is six 2 ms passes, one short of the seven this speed needs.
    runLighting(12ms);
    EXPECT_EQ(device->leds().led(0), LedColour{}) << "not due before the seventh pass";
    runLighting(2ms);
    // Forward, phase 1: LED i breathes at (1 + 1 + 7i) of the 96-level curve.
    for (int i = 0; i < 15; ++i) {
        SCOPED_TRACE(i);
        // Example: LED 14 reads curve index (2+98)%96 = 4, and its brightness is 255*curve/256.
        const int curve = kShortBreathingCurve[(2 + 7 * i) % 96];
        EXPECT_EQ(device->leds().led(i), (LedColour{10, 20, 30, static_cast<std::uint8_t>(255 * curve / 256)}));
    }
    device->StopLightingThread();
}

TEST_F(MousePadTest, UserEffectsFollowTheBuiltInsAndModeFiveKeepsPlayingThem)
{
    Json::Value steps;
    steps[0]["LEDREGMode"] = 1; // steady
    steps[0]["LEDBrightness"] = 4;
    steps[0]["LEDSpeed"] = 4; // every 7 passes
    steps[0]["red"] = 200;
    steps[0]["Time"] = 100000;
    // A single steady step in red 200 at brightness 4 and speed 4, stored as the user effect named
    // "glow".
    writeUserEffect("glow", "fx-glow", steps);
    attach();
    device->LoadProfile();
    EXPECT_EQ(device->nameLists().userEffectNames, std::vector<std::string>{"glow"});

    // User effects are listed after the built-ins, so index kBuiltinEffects selects "glow".
    choose(setting(kBuiltinEffects, 4)); // the first user effect
    device->StartLightingThread();
    // 20 ms gives ten 2 ms passes, which covers the seven the step's speed waits for.
    runLighting(20ms);
    EXPECT_EQ(device->leds().led(7), (LedColour{200, 0, 0, 255}));

    // The hidden "user" mode has no effect of its own: the player goes on
    // with the steps it has, on every pass.
    device->leds().clear();
    choose(setting(5, 4));
    runLighting(20ms);
    EXPECT_EQ(device->leds().led(7), (LedColour{200, 0, 0, 255}));
    device->StopLightingThread();
}

TEST(PadLightingSteps, PairsLeaveLedZeroAndLightFromTheThirdCallOnEverySecond)
{
    LedState leds(15);
    ReactiveKeys reactive;
    reactive.setMarquee(0, 1);
    AccessoryLightingSteps steps(kPadWave);
    const LedColour untouched{9, 9, 9, 9};
    leds.setLed(0, untouched);
    EffectSetting single{4, 0, 0, false, {10, 20, 30}};
    // The pairs mode number passed to the step function.
    constexpr std::uint8_t kPairsMode = 7;

    // Calls 1 to 5: the pair freshly lit (at 255 less one fade step of 40),
    // -1 for none; before the third call every pair is dark.
    const int freshPair[] = {-1, -1, 0, -1, 1};
    for (std::size_t call = 0; call < std::size(freshPair); ++call) {
        SCOPED_TRACE(call + 1);
        steps.StepPairs(single, kPairsMode, reactive, leds);
        EXPECT_EQ(leds.led(0), untouched);
        for (int pair = 0; pair < 7; ++pair) {
            // Each pair names two LED indices, and both must always show the same colour.
            const auto [a, b] = AccessoryLightingSteps::kPairs[pair];
            EXPECT_EQ(leds.led(a), leds.led(b)) << "pair " << pair;
            if (pair == freshPair[call]) {
                // 255*215/256 = 214 (integer division), the full 255 less one fade step of 40.
                EXPECT_EQ(leds.led(a), (LedColour{10, 20, 30, 255 * 215 / 256})) << "pair " << pair;
            } else if (call < 2 || pair > 1) {
                EXPECT_EQ(leds.led(a).brightness, 0) << "pair " << pair;
            }
        }
    }
}

TEST(PadLightingSteps, ColumnsLightEverySingleLedTheFirstToo)
{
    LedState leds(15);
    ReactiveKeys reactive;
    reactive.setMarquee(0, 1);
    AccessoryLightingSteps steps(kPadWave);
    EffectSetting single{4, 0, 0, false, {10, 20, 30}};
    // After three calls the first column is lit, LED 0 included, at 214. LED 14 has not been
    // reached yet.
    for (int call = 0; call < 3; ++call)
        steps.StepColumns(single, 6, reactive, leds);
    EXPECT_EQ(leds.led(0), (LedColour{10, 20, 30, 255 * 215 / 256}));
    EXPECT_EQ(leds.led(14).brightness, 0);
}

namespace {

class MousePadManagerTest : public DeviceManagerFixture {
protected:
    // Returns the first managed device of kind MousePad, or nullptr before it appears, which is
    // why each wait checks pad() first.
    CQuillonUSBDevice* pad() const
    {
        for (CQuillonUSBDevice* device : manager->devices())
            if (device->objectKind() == DeviceKind::MousePad)
                return device;
        return nullptr;
    }
};

} // namespace

TEST_F(MousePadManagerTest, ASettingsEventIsReadBackHalfASecondLaterAndTheHostFollows)
{
    manager->Start();
    plugAndWait("pad", kPadSlot);
    clock.advance(600ms); // ready
    ASSERT_TRUE(waitFor([&] { return pad() && pad()->lightingThreadRunning(); })) << "the pad became ready";
    ASSERT_TRUE(waitFor([&] { return pad()->eventInterfaces().isOpen(Link::Cable); }));

    LightSetting before;
    before.selectItem = 3;
    pad()->SetLightSetting(before);
    pad()->ApplyLightSetting();

    // The user switches the pad to its pairs effect at its slowest on the pad itself.
    std::array<std::uint8_t, lr::kSize> record{};
    // With the installed names, mode 7 reads back as host mode 7 unchanged.
    record[lr::kModeAt] = 7; // the installed names give the pad's modes their own index as code
    record[lr::kBrightnessAt] = 2;
    // Speed 4 on the wire reads back inverted as host speed 4-4=0, the slowest.
    record[lr::kSpeedAt] = 4;
    ASSERT_TRUE(sim->firmware("pad")->writeArea(sim::FirmwareArea::Settings, 0, record));
    ASSERT_TRUE(sim->pushEvent("pad", 0x0401));
    const int item = manager->itemOf(pad());
    // The test waits until the read-back timer is armed, so the 499 ms below is measured from that
    // moment.
    ASSERT_TRUE(waitFor([&] { return manager->items()[item].timers.count(ItemTimer::ReadBack) == 1; }));

    clock.advance(499ms);
    EXPECT_EQ(pad()->lightSetting().selectItem, 3) << "the pad's read-back waits 500 ms";
    // The final millisecond completes the 500 ms, and the host then takes the mode, brightness and
    // inverted speed from the record.
    clock.advance(1ms);
    ASSERT_TRUE(waitFor([&] { return pad()->lightSetting().selectItem == 7; }));
    EXPECT_EQ(pad()->lightSetting().light, 2);
    EXPECT_EQ(pad()->lightSetting().speed, 0);
}
