#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <json/value.h>

#include "devices/quillon_mouse_device.h"
#include "lighting/lighting_tables.h"
#include "platform/manual_clock.h"
#include "profiles/json_file.h"
#include "simulator/simulated_backend.h"
#include "test_locations.h"

using namespace std::chrono_literals;
using namespace vantorix;

namespace {

constexpr const char* kMouse = "ms";
constexpr int kMouseLightIndex = 1; // the mouse's element of the effect name lists

using Bytes = std::vector<std::uint8_t>;

struct RecordingObserver : DeviceObserver {
    std::vector<int> readBackDelays;
    int refreshes = 0;
    void readBackRequested(CQuillonUSBDevice&, int delayMs) override { readBackDelays.push_back(delayMs); }
    void refreshRequested(CQuillonUSBDevice&) override { ++refreshes; }
};

void writeText(const std::filesystem::path& path, const std::string& text)
{
    std::ofstream(path, std::ios::binary) << text;
}

// A macro or shoot document with `count` events; event i presses button
// i + 1 after (i + 1) x 10 ms.
std::string eventsDocument(int count)
{
    std::string events;
    for (int i = 0; i < count; ++i) {
        if (i)
            events += ",";
        events += R"({"Action":"down","Button":)" + std::to_string(i + 1) + R"(,"Delay":")"
            + std::to_string((i + 1) * 10) + R"(","Type":1})";
    }
    return R"({"Events":[)" + events + "]}";
}

// The macro list of `count` macros "m0".."m<count-1>".
void writeMacroList(const std::filesystem::path& folder, int count)
{
    std::string entries;
    for (int i = 0; i < count; ++i) {
        if (i)
            entries += ",";
        entries += R"({"Guid":"m)" + std::to_string(i) + R"(","MacroName":"macro )" + std::to_string(i) + "\"}";
    }
    writeText(folder / "macro.config", R"({"MacroInfo":[)" + entries + "]}");
}

Bytes commandCodes(const std::vector<CommandReport>& reports)
{
    Bytes codes;
    for (const CommandReport& report : reports)
        codes.push_back(report[command_report::kCommandAt]);
    return codes;
}

// A mouse whose channel is open on the simulated mouse, with its own data
// folder and the program's default data. Its threads run on the manual clock.
class MouseDeviceTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        folder = std::filesystem::temp_directory_path()
            / (std::string("vantorix-mouse-") + info->test_suite_name() + "-" + info->name());
        std::filesystem::remove_all(folder);
        std::filesystem::create_directories(folder);

        mouse = MakeDevice<CQuillonMouseDevice>(DeviceServices{*sim, clock, {}, lightingClock});
        mouse->setKindName("mouse");
        mouse->SetLightIndex(kMouseLightIndex);
        mouse->setLightConfigName("orbex_light");
        mouse->setLedCount(15);
        mouse->setKeyCount(11);
        mouse->setDataFolder(folder);
        mouse->setDefaultDataFolder(VANTORIX_DEFAULT_DATA_SOURCE);
        mouse->setObserver(&observer);
        ASSERT_TRUE(mouse->channel().Attach(*sim->commandPath(kMouse), kSelectWired));
        mouse->setRandomSource([] { return std::uint8_t{100}; });
    }
    void TearDown() override
    {
        mouse.reset();
        std::filesystem::remove_all(folder);
    }

    sim::FirmwareModel& firmware() { return *sim->firmware(kMouse); }
    Bytes area(sim::FirmwareArea which, std::size_t offset, std::size_t length)
    {
        const Bytes all = firmware().area(which);
        return {all.begin() + offset, all.begin() + offset + length};
    }
    // The capabilities and the profile, as after the mouse arrived, with the
    // report log emptied.
    void ready()
    {
        ASSERT_EQ(mouse->ReadCapabilities(), 1);
        ASSERT_EQ(mouse->LoadProfile(), 1);
        mouse->LoadNameLists();
        sim->clearReceived();
    }
    Json::Value savedProfile() { return readjsonFile(mouse->profileData()->profilePath())["Device"][0]; }

    // Moves manual time on by `span` a millisecond at a time, letting the
    // lighting thread go back to sleep before each move.
    void runLighting(std::chrono::milliseconds span)
    {
        auto asleep = [&] { return clock.hasTimers(); };
        for (auto passed = 0ms; passed < span; passed += 1ms) {
            ASSERT_TRUE(clock.runUntil(asleep)) << "the lighting thread never went to sleep";
            clock.advance(1ms);
        }
        ASSERT_TRUE(clock.runUntil(asleep)) << "the lighting thread never went to sleep";
    }

    ManualClock clock;
    TimerLightingClock lightingClock{clock};
    std::unique_ptr<sim::SimulatedBackend> sim = sim::SimulatedBackend::create("all");
    RecordingObserver observer;
    std::filesystem::path folder;
    std::unique_ptr<CQuillonMouseDevice, DeviceDeleter> mouse;
};

// --- Capabilities and the DPI scale -------------------------------------------

TEST_F(MouseDeviceTest, CapabilitiesGiveTheTwoRangeScaleAndTheButtonSlots)
{
    ASSERT_EQ(mouse->ReadCapabilities(), 1);
    EXPECT_EQ(commandCodes(sim->receivedCommands(kMouse)), (Bytes{0x01, 0x03, 0x07, 0x02}));

    struct Row {
        int position;
        int dpi;
    };
    // Sensor 0x3325, step 100, lowest 100: the second range starts after 48.
    for (const Row row : {Row{0, 100}, Row{48, 4900}, Row{49, 5100}, Row{73, 9900}}) {
        EXPECT_EQ(mouse->stageDpi(row.position), row.dpi) << row.position;
        EXPECT_EQ(mouse->stagePositionOfText(std::to_string(row.dpi)), row.position) << row.dpi;
    }
    EXPECT_EQ(mouse->stagePositionOfText(""), 0);
    EXPECT_EQ(mouse->stagePositionOfText("50"), 0); // below the lowest DPI

    // The simulated mouse keeps back before forward: the map follows the
    // factory triples, not the order.
    const std::array<std::uint8_t, 11> slots{0, 1, 2, 4, 3, 5, 6, 7, 8, 9, 10};
    EXPECT_EQ(mouse->buttonSlots(), slots);
}

TEST_F(MouseDeviceTest, TooManyKeySlotsStopBeforeTheKeyMap)
{
    firmware().setDeviceInfoByte(device_info::kKeySlotsAt, 171);
    EXPECT_NE(mouse->ReadCapabilities(), 1);
    const Bytes codes = commandCodes(sim->receivedCommands(kMouse));
    EXPECT_EQ(std::count(codes.begin(), codes.end(), 0x07), 0);
    EXPECT_FALSE(mouse->buttonPresent(0));
}

// --- Settings record ------------------------------------------------------------

TEST_F(MouseDeviceTest, SettingsRecordCarriesLightingStagesRateScreenAndCorrection)
{
    ready();
    // Choose the third correction preset in the saved profile and load it again.
    Json::Value document = readjsonFile(mouse->profileData()->profilePath());
    Json::Value& corrections = document["Device"][0]["CorrectInfo"];
    corrections[0]["CorrectSelect"] = 0;
    corrections[2]["CorrectSelect"] = 1;
    ASSERT_TRUE(writejsonFile(mouse->profileData()->profilePath(), document));
    ASSERT_EQ(mouse->LoadProfile(), 1);

    LightSetting light;
    light.selectItem = 12; // a user effect: the mouse is told mode 0
    light.light = 3;
    light.speed = 1;
    light.fx = 1;
    light.red = 0x11;
    light.green = 0x22;
    light.blue = 0x33;
    mouse->SetLightSetting(light);
    mouse->setDpiStages({{1, 0, 7, 7, 255, 0, 0}, {1, 1, 60, 50, 0, 255, 0}, {0, 0, 73, 73, 1, 2, 3}});
    mouse->setPollingRate(3);
    mouse->setActiveStage(1);

    ASSERT_EQ(mouse->WriteDeviceSettings(0, 0, 1, 1920, 1080), 1);
    EXPECT_EQ(commandCodes(sim->receivedCommands(kMouse)), (Bytes{0x01, 0x06, 0x06, 0x02}));

    Bytes expected(66, 0);
    const Bytes head{0, 0, 3, 3, 1, 0, 0x11, 0x22, 0x33, 0, 0, 3, 1, 0};
    const Bytes stages{1, 0, 7, 0, 7, 0, 255, 0, 0,       //
                       1, 1, 60, 0, 50, 0, 0, 255, 0,     //
                       0, 0, 73, 0, 73, 0, 1, 2, 3};      // the last two stages stay zero
    const Bytes tail{1, 0x80, 0x07, 0x38, 0x04, 4, 8};
    std::copy(head.begin(), head.end(), expected.begin());
    std::copy(stages.begin(), stages.end(), expected.begin() + 14);
    std::copy(tail.begin(), tail.end(), expected.begin() + 59);
    EXPECT_EQ(area(sim::FirmwareArea::Settings, 0, 66), expected);
}

TEST_F(MouseDeviceTest, ReadBackTakesLightingAndActiveStageOnly)
{
    ready();
    const LightSetting before = mouse->lightSetting();
    const std::vector<DpiStage> stagesBefore = mouse->dpiStages();

    struct Row {
        std::uint8_t code;
        std::uint8_t expectedMode;
    };
    // Code 6 is mode 6; a code the mouse's list lacks keeps the host's mode.
    for (const Row row : {Row{6, 6}, Row{0x42, 6}}) {
        Bytes record(71, 0);
        record[0] = 1; // the active profile, as slot 0 says
        record[1] = row.code;
        record[2] = 2;    // brightness
        record[3] = 1;    // speed, inverted
        record[4] = 1 - before.fx; // direction: never taken back
        record[5] = 1;
        record[6] = 9;
        record[7] = 8;
        record[8] = 7;
        record[12] = 3;
        ASSERT_TRUE(firmware().writeArea(sim::FirmwareArea::Settings, 0, Bytes{1}));
        ASSERT_TRUE(firmware().writeArea(sim::FirmwareArea::Settings, 128, record));

        ASSERT_EQ(mouse->ReadSettingsBack(), 1);
        const LightSetting after = mouse->lightSetting();
        EXPECT_EQ(after.selectItem, row.expectedMode);
        EXPECT_EQ(after.light, 2);
        EXPECT_EQ(after.speed, 3);
        EXPECT_EQ(after.fx, before.fx);
        EXPECT_EQ(after.multiColor, 1);
        EXPECT_EQ((std::array{after.red, after.green, after.blue}), (std::array<std::uint8_t, 3>{9, 8, 7}));
        EXPECT_EQ(mouse->settingsCache().activeProfile, 1);
        EXPECT_EQ(mouse->dpiStages(), stagesBefore);

        const Json::Value saved = savedProfile();
        EXPECT_EQ(saved["LightInfo"]["SelectItem"].asInt(), row.expectedMode);
        EXPECT_EQ(saved["LightInfo"]["Speed"].asInt(), 3);
        EXPECT_EQ(saved["DPIStages"]["StageActive"].asInt(), 3);
    }
}

TEST_F(MouseDeviceTest, ReadBackOnAClosedChannelChangesNothing)
{
    ready();
    const LightSetting before = mouse->lightSetting();
    mouse->channel().Detach();
    EXPECT_EQ(mouse->ReadSettingsBack(), 0);
    EXPECT_EQ(mouse->lightSetting(), before);
}

// --- Keys and macros ------------------------------------------------------------

TEST_F(MouseDeviceTest, MacroKeysUploadInOrderOfFirstUseAndStaleOnesFallBack)
{
    writeMacroList(folder, 6);
    writeText(folder / "m5.mac", eventsDocument(2));
    writeText(folder / "m2.mac", eventsDocument(1));
    ready();

    std::vector<KeyAssignmentEntry> keys = mouse->keyList();
    ASSERT_EQ(keys.size(), 11u);
    keys[0].assignment = {0x70, 9, 0}; // macro 9 does not exist
    keys[2].assignment = {0x70, 5, 0}; // middle button: macro 5
    keys[9].assignment = {0x71, 2, 3}; // M8: macro 2, repeated
    keys[4].assignment = {0x70, 5, 1}; // back: macro 5 again, shares its number
    mouse->setKeyList(keys);

    EXPECT_EQ(mouse->ListUsedMacros(), (std::vector<int>{5, 2}));
    ASSERT_EQ(mouse->WriteKeys(0), 1);
    const Bytes keyMap = area(sim::FirmwareArea::KeyMap, 0, 33);
    auto slot = [&](int s) { return Bytes(keyMap.begin() + 3 * s, keyMap.begin() + 3 * s + 3); };
    EXPECT_EQ(slot(0), (Bytes{0x10, 0x01, 0x00})); // factory again
    EXPECT_EQ(slot(2), (Bytes{0x70, 0, 0}));
    EXPECT_EQ(slot(3), (Bytes{0x70, 0, 1}));       // back sits in slot 3
    EXPECT_EQ(slot(9), (Bytes{0x71, 1, 3}));
    EXPECT_EQ(slot(1), (Bytes{0x10, 0x02, 0x00}));

    ASSERT_EQ(mouse->WriteMacroBlock(mouse->ListUsedMacros()), 0);
    // 16 + 6 x 2 + 4 x 3 bytes: macro 5 first (offset 20), then macro 2.
    const Bytes expected{0xAA, 0x55, 40, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, // header
                         20, 0, 32, 0,                                           // offsets
                         2, 0, 0, 0, 10, 0, 0x81, 1, 20, 0, 0x81, 2,             // macro 5
                         1, 0, 0, 0, 10, 0, 0x81, 1};                            // macro 2
    EXPECT_EQ(area(sim::FirmwareArea::Macros, 0, expected.size()), expected);

    mouse->DropStaleMacroKeys();
    EXPECT_EQ(mouse->keyList()[0].assignment, (KeyAssignment{0x10, 0x01, 0x00}));
    EXPECT_EQ(mouse->keyList()[2].assignment, (KeyAssignment{0x70, 5, 0}));
    EXPECT_EQ(KeyAssignment::fromPacked(savedProfile()["KeyList"][0]["Assignment"].asInt()),
              (KeyAssignment{0x10, 0x01, 0x00}));
}

TEST_F(MouseDeviceTest, MacroBlockAtCapacityIsSentAndOneEventMoreIsRefused)
{
    writeMacroList(folder, 2);
    firmware().setDeviceInfoByte(device_info::kMacroUnitsAt, 1); // 128 bytes
    ready();
    struct Row {
        int secondEvents;
        int result;
        bool sent;
    };
    // 16 + 12 + 4 x (12 + 13) = 128 bytes; one event more overflows by 4 bytes.
    for (const Row row : {Row{13, 0, true}, Row{14, 2, false}}) {
        writeText(folder / "m0.mac", eventsDocument(12));
        writeText(folder / "m1.mac", eventsDocument(row.secondEvents));
        sim->clearReceived();
        EXPECT_EQ(mouse->WriteMacroBlock({0, 1}), row.result) << row.secondEvents;
        const Bytes codes = commandCodes(sim->receivedCommands(kMouse));
        EXPECT_EQ(std::count(codes.begin(), codes.end(), 0x15) > 0, row.sent) << row.secondEvents;
    }
}

TEST_F(MouseDeviceTest, WritesToAnAbsentMouseReportFailure)
{
    ready();
    mouse->channel().Detach();
    EXPECT_EQ(mouse->WriteKeys(0), 0);
    EXPECT_EQ(mouse->WriteMacroBlock({}), -1);
    EXPECT_NE(mouse->WriteDeviceSettings(0, 0, 1, 800, 600), 1);
    EXPECT_NE(mouse->UploadRecoil(), 1);
}

TEST_F(MouseDeviceTest, RecoilPatternsUploadInPiecesOf56)
{
    const int counts[4] = {1, 2, 0, 3};
    for (int gun = 0; gun < 4; ++gun)
        writeText(folder / ("ShootData_" + std::to_string(gun) + ".Shoot"), eventsDocument(counts[gun]));
    ready();

    ASSERT_EQ(mouse->UploadRecoil(), 1);
    std::vector<int> pieces;
    for (const CommandReport& report : sim->receivedCommands(kMouse))
        if (report[command_report::kCommandAt] == 0x17)
            pieces.push_back(report[command_report::kLengthAt]);
    // 16 + 6 x 4 + 4 x 6 = 64 bytes.
    EXPECT_EQ(pieces, (std::vector<int>{56, 8}));
    const Bytes header{0xAA, 0x55, 64, 0, 4, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 24, 0, 32, 0, 44, 0, 48, 0};
    EXPECT_EQ(area(sim::FirmwareArea::Recoil, 0, header.size()), header);
    EXPECT_EQ(area(sim::FirmwareArea::Recoil, 24, 8), (Bytes{1, 0, 0, 0, 10, 0, 0x81, 1}));
}

// --- Lighting steps -------------------------------------------------------------

EffectSetting setting(bool multiColour, std::uint8_t direction)
{
    return {4, 0, direction, multiColour, {10, 20, 30}};
}

TEST(MouseLightingStepsTest, WaveRunsAlongTheColumns)
{
    LedState leds(15);
    MouseLightingSteps steps;
    steps.StepWave(setting(true, 1), leds);
    // Phase 1: column i shows wheel position 2 + 7i; column 6 is LEDs 6, 14 and 7.
    EXPECT_EQ(leds.led(0), (LedColour{255, 5, 0, 255}));
    EXPECT_EQ(leds.led(13), (LedColour{255, 5, 0, 255}));
    for (int led : {6, 14, 7})
        EXPECT_EQ(leds.led(led), (LedColour{104, 255, 0, 255})) << led;

    MouseLightingSteps single;
    single.StepWave(setting(false, 1), leds);
    // The short curve: position 2 is 27, position 44 is 234, scaled by 255/256.
    EXPECT_EQ(leds.led(0), (LedColour{10, 20, 30, 26}));
    EXPECT_EQ(leds.led(14), (LedColour{10, 20, 30, 233}));
    // Backwards the phase wraps below 0 to the end of the curve.
    MouseLightingSteps backwards;
    backwards.StepWave(setting(false, 0), leds);
    EXPECT_EQ(backwards.wavePhase(), 95);
}

TEST(MouseLightingStepsTest, ColumnsLightFromTheMarqueeAndFade)
{
    LedState leds(15);
    ReactiveKeys reactive;
    reactive.setMarquee(0, 1);
    MouseLightingSteps steps;
    steps.StepColumns(setting(false, 0), 5, reactive, leds);
    // Column 0 triggered to 255 and faded once by 40.
    EXPECT_EQ(leds.led(0), (LedColour{10, 20, 30, 214}));
    EXPECT_EQ(leds.led(13), (LedColour{10, 20, 30, 214}));
    EXPECT_EQ(leds.led(1).brightness, 0);
    // The marquee moved left: byte 0 went to the end.
    EXPECT_EQ(reactive.marquee(0), 0);
    EXPECT_EQ(reactive.marquee(ReactiveKeys::kMarqueeSize - 1), 1);
}

TEST(MouseLightingStepsTest, RippleRisesThenFades)
{
    LedState leds(15);
    MouseLightingSteps steps;
    steps.StepRipple(setting(true, 0), leds);
    EXPECT_EQ(leds.led(3).brightness, 0); // nothing flashed yet
    steps.StartRipple([] { return std::uint8_t{100}; });
    steps.StepRipple(setting(true, 0), leds);
    EXPECT_EQ(leds.led(3), ledColour(wheelColour(100), 254));
    steps.StepRipple(setting(true, 0), leds);
    EXPECT_EQ(leds.led(3), ledColour(wheelColour(100), 239));
}

// --- Lighting thread and notifications ------------------------------------------

TEST_F(MouseDeviceTest, UserEffectListedAtModeTenIsTheOnePlayed)
{
    // The mouse lists the effects of its own element (1) of the config; the
    // first of them is mode 10.
    writeText(folder / "orbex_light.config",
              R"({"LightInfo":[[{"Guid":"other","LightName":"Other"}],[{"Guid":"mine","LightName":"Mine"}]]})");
    const std::string step = R"({"LEDREGMode":1,"LEDBrightness":4,"LEDSpeed":4,"LEDDirection":0,)"
                             R"("LEDMultiColor":0,"Time":1000,"Cyle":0,)";
    writeText(folder / "mine.light", R"({"LEDEffectList":[)" + step + R"("red":1,"green":2,"blue":3}]})");
    writeText(folder / "other.light", R"({"LEDEffectList":[)" + step + R"("red":200,"green":0,"blue":0}]})");
    ready();
    LightSetting light = mouse->lightSetting();
    light.selectItem = CQuillonMouseDevice::kBuiltinEffectCount;
    mouse->SetLightSetting(light);
    mouse->SaveProfile();
    ASSERT_EQ(mouse->LoadProfile(), 1);
    mouse->LoadNameLists();
    EXPECT_EQ(mouse->currentEffectName(), "Mine");

    mouse->StartLightingThread();
    runLighting(40ms); // a steady step at speed 4 shows after 7 passes
    EXPECT_EQ(mouse->leds().led(0), (LedColour{1, 2, 3, 255}));
    EXPECT_EQ(mouse->leds().led(14), (LedColour{1, 2, 3, 255}));
    mouse->StopLightingThread();
}

TEST_F(MouseDeviceTest, LightingThreadRunsTheWaveAtItsSpeed)
{
    ready();
    LightSetting light = mouse->lightSetting();
    light.selectItem = 0; // the wave
    light.speed = 4;      // a step every 7 passes
    light.fx = 1;
    light.multiColor = 1;
    light.light = 4;
    mouse->SetLightSetting(light);
    mouse->StartLightingThread();
    const int passes = static_cast<int>(LightingSchedule::kPass.count()) * 7;
    runLighting(std::chrono::milliseconds(2 * passes));
    EXPECT_EQ(mouse->steps().wavePhase(), 2);
    EXPECT_EQ(mouse->leds().led(0), (LedColour{255, 7, 0, 255})); // wheel position 3
    mouse->StopLightingThread();
}

TEST_F(MouseDeviceTest, NotificationCodesReachTheModel)
{
    ready();
    LightSetting light = mouse->lightSetting();
    light.selectItem = CQuillonMouseDevice::kRippleMode;
    mouse->SetLightSetting(light);
    ASSERT_TRUE(mouse->AttachEventInterface(Link::Cable, *sim->eventPath(kMouse)));

    // Profile 3 and DPI stage 2 chosen on the mouse.
    ASSERT_TRUE(sim->pushEvent(kMouse, 0x1123));
    ASSERT_TRUE(clock.runUntil([&] { return mouse->settingsCache().activeStage == 2; }));
    EXPECT_EQ(mouse->settingsCache().activeProfile, 3);
    ASSERT_TRUE(clock.runUntil([&] { return observer.refreshes > 0; }));

    ASSERT_TRUE(sim->pushEvent(kMouse, 0x1005));
    ASSERT_TRUE(clock.runUntil([&] { return mouse->settingsCache().activeProfile == 5; }));
    EXPECT_EQ(mouse->settingsCache().activeStage, 2);

    // A key press flashes the ripple.
    ASSERT_TRUE(sim->pushEvent(kMouse, 0x0403));
    ASSERT_TRUE(clock.runUntil([&] {
        // The steps belong to the lighting lock, which the event thread takes.
        std::lock_guard lock(mouse->lightingLock());
        return mouse->steps().ripplePhase(0) == 255;
    }));

    // The mouse changed its settings: read them back after 50 ms.
    ASSERT_TRUE(sim->pushEvent(kMouse, 0x0401));
    ASSERT_TRUE(clock.runUntil([&] { return !observer.readBackDelays.empty(); }));
    EXPECT_EQ(observer.readBackDelays.front(), 50);
    mouse->DetachEventInterface(Link::Cable);
}

TEST_F(MouseDeviceTest, AProfileFilesValuesBeyondTheMouseAreHeldToItsRanges)
{
    ready();
    // A profile file edited by hand, or by an older program.
    Json::Value profile = readjsonFile(mouse->profileData()->profilePath());
    Json::Value& device = profile["Device"][0];
    device["DPIStages"]["StageDPIs"][0]["StageDPIX"] = 523;
    device["DPIStages"]["StageDPIs"][0]["StageDPIY"] = 60000;
    device["DPIStages"]["StageActive"] = 9;
    ASSERT_TRUE(writejsonFile(mouse->profileData()->profilePath(), profile));
    ASSERT_EQ(mouse->LoadProfile(), 1);

    const int highest = mouse->dpiScale().highestPosition;
    ASSERT_EQ(highest, 73);
    EXPECT_EQ(mouse->dpiStages()[0].dpiX, highest) << "shown beyond the slider";
    EXPECT_EQ(mouse->dpiStages()[0].dpiY, highest);
    EXPECT_EQ(mouse->activeStage(), 4);
    ASSERT_EQ(mouse->WriteDeviceSettings(0, 0, 1, 0, 0), 1);
    namespace mr = mouse_record;
    const Bytes stage = area(sim::FirmwareArea::Settings, mr::kStagesAt + mr::kStageXAt, 2);
    EXPECT_EQ(stage[0] | stage[1] << 8, highest) << "the mouse got a position beyond its highest";
    EXPECT_EQ(area(sim::FirmwareArea::Settings, mr::kActiveStageAt, 1)[0], 4);
    mouse->SaveProfile();
    EXPECT_EQ(savedProfile()["DPIStages"]["StageDPIs"][0]["StageDPIX"].asInt(), highest);
}

TEST_F(MouseDeviceTest, PageChangesReachTheProfileUnderItsKeys)
{
    ready();
    mouse->setDpiStages({{1, 0, 7, 7, 255, 0, 0}});
    mouse->setStagePosition(3, 60); // the list grows to four stages
    mouse->setStageEnabled(3, true);
    mouse->setStageColour(3, 1, 2, 3);
    mouse->setStagePosition(7, 10);  // there are five stages only
    mouse->setPollingRate(9);        // shown as the first option
    mouse->setPointerSpeed(12);
    mouse->setDoubleClickTime(450);
    mouse->setPointerPrecision(true);
    mouse->setScrolling(true, 5);
    mouse->SaveProfile();

    ASSERT_EQ(mouse->dpiStages().size(), 4u);
    EXPECT_EQ(mouse->dpiStages()[3], (DpiStage{1, 0, 60, 0, 1, 2, 3}));
    const Json::Value saved = savedProfile();
    const Json::Value& stage = saved["DPIStages"]["StageDPIs"][3];
    EXPECT_EQ(stage["StageDPIX"].asInt(), 60);
    EXPECT_EQ(stage["StageActive"].asInt(), 1);
    EXPECT_EQ(stage["StageColorB"].asInt(), 3);
    struct Row {
        const char* section;
        const char* key;
        int value;
    };
    for (const Row row : {Row{"ReportStages", "StageActive", 0}, Row{"SystemStages", "MouseSpeed", 12},
                          Row{"SystemStages", "DoubleClickTime", 450}, Row{"SystemStages", "PointerPrecision", 1},
                          Row{"SystemStages", "ScorllPage", 1}, Row{"SystemStages", "WheelScorlllinse", 5}})
        EXPECT_EQ(saved[row.section][row.key].asInt(), row.value) << row.key;
}

TEST_F(MouseDeviceTest, RestoreDefaultsBringsBackTheFactoryProfile)
{
    ready();
    mouse->setDpiStages({{1, 0, 70, 70, 1, 2, 3}});
    mouse->setPollingRate(1);
    mouse->SaveProfile();
    mouse->RestoreDefaults();
    EXPECT_EQ(mouse->dpiStages().front().dpiX, 7);
    EXPECT_EQ(mouse->pollingRate(), 3);
    EXPECT_EQ(savedProfile()["DPIStages"]["StageDPIs"][0]["StageDPIX"].asInt(), 7);
}

// --- User lighting player -------------------------------------------------------

TEST(UserLightingPlayerTest, StepsAnimateAndFollowEachOther)
{
    LedState leds(3);
    UserLightingPlayer player;
    player.pass(0, 0ms, leds);
    EXPECT_EQ(leds.led(0), LedColour{}); // no steps: off

    LedEffectStep steady{1, 4, 4, 0, 0, 1, 2, 3, 100, 0};
    LedEffectStep cycle{5, 2, 4, 0, 0, 0, 0, 0, 100, 0};
    player.restart({steady, cycle});
    for (int pass = 1; pass < 7; ++pass)
        player.pass(0, std::chrono::milliseconds(pass), leds);
    EXPECT_EQ(leds.led(0), LedColour{}); // the interval at speed 4 is 7 passes
    player.pass(0, 7ms, leds);
    EXPECT_EQ(leds.led(2), (LedColour{1, 2, 3, 255}));

    // After its 100 ms the colour cycle follows, one wheel position a pass
    // at speed 4, at brightness level 2. The first pass (1 ms) began the step.
    player.pass(0, 101ms, leds);
    EXPECT_EQ(player.stepIndex(), 0u); // exactly 100 ms is not more than 100
    player.pass(0, 102ms, leds);
    EXPECT_EQ(player.stepIndex(), 1u);
    player.pass(0, 103ms, leds);
    EXPECT_EQ(leds.led(1).brightness, 135);
    EXPECT_EQ(player.stepIndex(), 1u);
    player.pass(0, 203ms, leds);
    EXPECT_EQ(player.stepIndex(), 0u); // back to the first step
}

TEST(UserLightingPlayerTest, BlinkFollowsTheDeviceSpeed)
{
    LedState leds(2);
    UserLightingPlayer player;
    player.restart({LedEffectStep{2, 4, 0, 0, 0, 9, 9, 9, 100000, 0}});
    // Device speed 4: half-period 7 x 200 ms, whatever the step's own speed.
    player.pass(4, 1400ms, leds);
    EXPECT_EQ(leds.led(0), (LedColour{9, 9, 9, 255}));
    player.pass(4, 2000ms, leds);
    EXPECT_EQ(leds.led(0), (LedColour{9, 9, 9, 255}));
    player.pass(4, 2800ms, leds);
    EXPECT_EQ(leds.led(0), LedColour{});
}

} // namespace
