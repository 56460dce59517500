/*
 * Drives a keyboard device object against a simulated keyboard, then checks what reaches the
 * simulated firmware areas, the model and the saved profile files. The fixture builds each
 * keyboard with fixed services in a per-process temporary data folder: a manual clock, a local
 * time that always returns kWriteTime, and shortened command timings. attach() brings a keyboard
 * up in a set order: identity, cable attach, key tables, profile. Tests change the model through
 * its setters, call the write methods, and inspect firmware bytes with area() or the sequence of
 * commands with commandsSent(). Calling attach() again replaces the object but keeps the simulated
 * firmware and the data folder, so tests can check what a fresh object recovers.
 */
#include <algorithm>
#include <fstream>

#include <gtest/gtest.h>

#include "devicelink/command_report.h"
#include "devicelink/macro_block.h"
#include "devices/device_light_binding.h"
#include "devices/quillon_keyboard_device.h"
#include "platform/manual_clock.h"
#include "profiles/json_file.h"
#include "profiles/keyboard_factory_keys.h"
#include "profiles/profile_list_file.h"
#include "simulator/simulated_backend.h"
#include "test_locations.h"

using namespace std::chrono_literals;
using namespace vantorix;

namespace {

// Installed default data, set at build time; tests read its keyboard.Json to compare restored and
// first-use settings.
const std::filesystem::path kDefaultData = VANTORIX_DEFAULT_DATA_SOURCE;

constexpr int kKbASlot = 0; // commands on interface 3: legacy reads
constexpr int kKbBSlot = 2; // commands on interface 1: chunked reads

// 14:05:09 on Tuesday 3 March 2026.
constexpr LocalTime kWriteTime{.year = 2026, .month = 3, .day = 3, .weekday = 2, .hour = 14, .minute = 5, .second = 9};

// Builds a macro assignment naming the macro by its index in the macro list. When keys are
// written, that index is replaced in the key map by the macro's upload place, so the map can hold
// a different number.
KeyAssignment macroKey(std::uint8_t macro)
{
    // Only the kind and the macro index are set; the last byte stays zero.
    return {key_block::kMacroKind, macro, 0};
}

// A keyboard object on a simulated keyboard, with its own data folder and
// the installed default data.
class KeyboardDeviceTest : public ::testing::Test {
protected:
    // Wipes whatever a previous run left under m_root, so every test starts with an empty data
    // folder and no profile list.
    KeyboardDeviceTest()
    {
        std::filesystem::remove_all(m_root);
        std::filesystem::create_directories(dataFolder());
        // A zero end-of-config pause keeps writes from waiting on the manual clock, which only
        // moves when a test advances it.
        m_timings.endConfigPause = 0ms;
        m_timings.wiredRead = 500ms;
    }
    ~KeyboardDeviceTest() override
    {
        // The keyboard is released before its data folder is deleted.
        m_keyboard.reset();
        std::filesystem::remove_all(m_root);
    }

    std::filesystem::path dataFolder() const { return m_root / "keyboard"; }

    // Returns an unattached keyboard with 170 keys and 170 LEDs; attach() or the test itself adds
    // the identity and the channel. The local-time callback always returns kWriteTime, which makes
    // the clock bytes of the settings record predictable.
    std::unique_ptr<CQuillonKeyboardDevice, DeviceDeleter> makeKeyboard()
    {
        auto keyboard = MakeDevice<CQuillonKeyboardDevice>(
            DeviceServices{*sim, clock, m_timings, lightingClock, [] { return kWriteTime; }});
        keyboard->setKindName("keyboard");
        keyboard->setKeyCount(170);
        keyboard->setLedCount(170);
        keyboard->setDataFolder(dataFolder());
        keyboard->setDefaultDataFolder(kDefaultData);
        keyboard->setLightConfigName("orbex_light");
        keyboard->SetLightIndex(0);
        return keyboard;
    }

    // The keyboard attached to `product` by cable, its tables read and its
    // profile loaded.
    CQuillonKeyboardDevice& attach(const char* product = "kb-b", int slot = kKbBSlot)
    {
        // Replaces any earlier keyboard object. The simulator and the data folder are kept, so a
        // second call gives a fresh object on the same firmware and profile.
        m_keyboard = makeKeyboard();
        m_keyboard->setIdentity(DeviceIdentity::fromRow(*DeviceCatalogue::matchRow(slot)));
        EXPECT_TRUE(m_keyboard->channel().Attach(*sim->commandPath(product), kSelectWired));
        EXPECT_TRUE(m_keyboard->ReadKeyTables());
        m_keyboard->LoadProfile();
        return *m_keyboard;
    }

    // Copies bytes [from, from + count) of one firmware area; callers keep from + count within the
    // area's size.
    std::vector<std::uint8_t> area(sim::FirmwareArea which, std::size_t from, std::size_t count, const char* product = "kb-b")
    {
        const std::vector<std::uint8_t> all = sim->firmware(product)->area(which);
        return {all.begin() + static_cast<std::ptrdiff_t>(from), all.begin() + static_cast<std::ptrdiff_t>(from + count)};
    }

    // Lists the command code of each received report, folding adjacent repeats into one entry. For
    // example WriteSettings, WriteSettings, WriteKeyMap becomes WriteSettings, WriteKeyMap, so a
    // chunked write counts once. Codes that repeat but are not adjacent are kept.
    std::vector<CommandCode> commandsSent(const char* product = "kb-b")
    {
        std::vector<CommandCode> codes;
        for (const CommandReport& report : sim->receivedCommands(product)) {
            const auto code = static_cast<CommandCode>(report[command_report::kCommandAt]);
            if (codes.empty() || codes.back() != code)
                codes.push_back(code);
        }
        return codes;
    }

    // "macro.config" with `eventCounts.size()` macros, macro i having
    // eventCounts[i] events whose button is i.
    void writeMacros(const std::vector<int>& eventCounts)
    {
        // Macro i gets guid "macro<i>", its own .mac file and an entry at position i of MacroInfo;
        // that position is the number macroKey() uses. A failed ASSERT here only returns from this
        // helper, not from the calling test.
        Json::Value list(Json::objectValue);
        for (std::size_t i = 0; i < eventCounts.size(); ++i) {
            const std::string guid = "macro" + std::to_string(i);
            Json::Value entry(Json::objectValue);
            entry["MacroName"] = "m" + std::to_string(i);
            entry["Guid"] = guid;
            list["MacroInfo"].append(entry);
            Json::Value macro(Json::objectValue);
            macro["Guid"] = guid;
            macro["Version"] = 64;
            macro["Events"] = Json::Value(Json::arrayValue);
            for (int e = 0; e < eventCounts[i]; ++e) {
                Json::Value event(Json::objectValue);
                // Events alternate down, up, starting with down, each with delay "7". Type 10
                // shows up in the uploaded block with 0x80 set, as checked further down.
                event["Action"] = e % 2 ? "up" : "down";
                event["Button"] = static_cast<int>(i);
                event["Type"] = 10;
                event["Delay"] = "7";
                macro["Events"].append(event);
            }
            ASSERT_TRUE(writejsonFile(dataFolder() / (guid + ".mac"), macro));
        }
        ASSERT_TRUE(writejsonFile(dataFolder() / "macro.config", list));
    }

    // Reads the whole current list, changes the given indices and sets the list back, so untouched
    // keys keep their assignments. Each index must be below the list size (170 here).
    void setKeys(CQuillonKeyboardDevice& keyboard, const std::vector<std::pair<std::size_t, KeyAssignment>>& changes)
    {
        std::vector<KeyAssignmentEntry> keys = keyboard.keyList();
        for (const auto& [key, assignment] : changes)
            keys[key].assignment = assignment;
        keyboard.SetKeyList(keys);
    }

    // Timers and the device threads only move when a test calls runUntil or advance on this clock.
    ManualClock clock;
    TimerLightingClock lightingClock{clock};
    // The backend is created with "all", so both kb-a and kb-b are present for the tests that
    // switch between them.
    std::unique_ptr<sim::SimulatedBackend> sim = sim::SimulatedBackend::create("all");
    CommandTimings m_timings;
    // The process id in the folder name keeps test processes running at the same time from sharing
    // one data folder.
    std::filesystem::path m_root =
        std::filesystem::temp_directory_path() / ("vantorix-keyboard-test-" + std::to_string(::getpid()));
    std::unique_ptr<CQuillonKeyboardDevice, DeviceDeleter> m_keyboard;
};

} // namespace

TEST_F(KeyboardDeviceTest, BothGenerationsMapLogicalKeysToTheirSlotsAndLeds)
{
    struct Row {
        std::size_t key;
        std::uint8_t slot;
        std::uint8_t led; // the simulated chain runs slot * 5 mod 126
    };
    // Each LED follows from key * 5 mod 126. Key 110 gives 550 - 504 = 46, and key 18 gives 90.
    // Key 150 is past the keyboard's keys, so it takes slot 18 and therefore LED 90.
    const Row rows[] = {
        {0, 0, 0}, {1, 1, 5}, {110, 110, 46}, {125, 125, 121},
        // Keys the keyboard lacks share the first slot that sends nothing.
        {18, 18, 90}, {150, 18, 90},
    };
    // Each pass calls attach(), so kb-b is checked with a new object and not with the one built
    // for kb-a.
    for (const auto& [product, slot] : {std::pair{"kb-a", kKbASlot}, std::pair{"kb-b", kKbBSlot}}) {
        CQuillonKeyboardDevice& keyboard = attach(product, slot);
        for (const Row& row : rows) {
            EXPECT_EQ(keyboard.keySlotOf(row.key), row.slot) << product << " key " << row.key;
            EXPECT_EQ(keyboard.ledIndexOf(row.key), row.led) << product << " key " << row.key;
        }
    }
}

TEST_F(KeyboardDeviceTest, SettingsRecordCarriesTheClockTheSettingsAndTheHostDrivenCode)
{
    CQuillonKeyboardDevice& keyboard = attach();
    LightSetting setting = keyboard.lightSetting();
    setting.selectItem = 29; // host-driven
    setting.light = 3;
    setting.speed = 1;
    setting.red = 0x11;
    keyboard.SetLightSetting(setting);
    // The three system words supply the values that the six-key, polling-rate and lock bytes are
    // checked against below.
    keyboard.SetSystemWords({packHalves(20, 1), packHalves(1, 2), packHalves(1, 0)});
    // WriteDeviceSettings reports success as 1.
    ASSERT_EQ(keyboard.WriteDeviceSettings(0, 0, 1, 0, 0), 1);

    const std::vector<std::uint8_t> record = area(sim::FirmwareArea::Settings, 0, keyboard_record::kSize);
    // The clock bytes come from kWriteTime. Each field is written as two decimal digits in one
    // byte, so hour 14 becomes 0x14. The order is second, minute, hour, weekday, day, month, year.
    EXPECT_EQ(std::vector<std::uint8_t>(record.begin() + 35, record.begin() + 42),
              (std::vector<std::uint8_t>{0x09, 0x05, 0x14, 0x02, 0x03, 0x03, 0x26}));
    // Mode 29 is host-driven, and the record carries it as 0xFE, not as 29.
    EXPECT_EQ(record[keyboard_record::kModeAt], 0xFE);
    EXPECT_EQ(record[keyboard_record::kBrightnessAt], 3);
    EXPECT_EQ(record[keyboard_record::kSpeedAt], 3) << "speed travels inverted";
    EXPECT_EQ(record[keyboard_record::kRedAt], 0x11);
    EXPECT_EQ(record[keyboard_record::kSixKeyAt], 1);
    EXPECT_EQ(record[keyboard_record::kPollingRateAt], 2);
    EXPECT_EQ(record[keyboard_record::kWLockAt], 1);

    // The keyboard says 0xFE: the host's own mode stays whatever it is now.
    setting.selectItem = 30;
    keyboard.SetLightSetting(setting);
    ASSERT_EQ(keyboard.ReadSettingsRecord(), 1);
    EXPECT_EQ(keyboard.lightSetting().selectItem, 30);
    EXPECT_EQ(keyboard.lightSetting().speed, 1);

    // Any other mode comes back as itself, and the read lands in the profile.
    setting.selectItem = 6;
    // The 6 is written to the keyboard. The 2 that follows stays in the host only, so the read
    // below must bring back 6.
    keyboard.SetLightSetting(setting);
    ASSERT_EQ(keyboard.WriteDeviceSettings(0, 0, 1, 0, 0), 1);
    setting.selectItem = 2;
    keyboard.SetLightSetting(setting);
    ASSERT_EQ(keyboard.ReadSettingsRecord(), 1);
    EXPECT_EQ(keyboard.lightSetting().selectItem, 6);
    // The read updates both the device model and the profile data.
    EXPECT_EQ(keyboard.profileData()->lightSetting().selectItem, 6);
}

TEST_F(KeyboardDeviceTest, LegacyKeyboardReadsItsRecordInFourByteReplies)
{
    CQuillonKeyboardDevice& keyboard = attach("kb-a", kKbASlot);
    LightSetting setting = keyboard.lightSetting();
    setting.selectItem = 11;
    setting.green = 0x42;
    keyboard.SetLightSetting(setting);
    ASSERT_EQ(keyboard.WriteDeviceSettings(0, 0, 1, 0, 0), 1);
    // Resets the model to a default LightSetting, so the values checked next can only come from
    // the record that was read.
    keyboard.SetLightSetting(LightSetting{});
    ASSERT_EQ(keyboard.ReadSettingsRecord(), 1);
    EXPECT_EQ(keyboard.lightSetting().selectItem, 11);
    EXPECT_EQ(keyboard.lightSetting().green, 0x42);

    // Writing keys reads the information block again, in the form this
    // keyboard answers.
    setKeys(keyboard, {{1, KeyAssignment{0x20, 0x00, 0x04}}});
    // Key 1 lives in slot 1, so its triple lands at bytes 3 to 5 of the kb-a key map.
    ASSERT_EQ(keyboard.WriteKeys(0), 1);
    EXPECT_EQ(area(sim::FirmwareArea::KeyMap, 3, 3, "kb-a"), (std::vector<std::uint8_t>{0x20, 0x00, 0x04}));
}

TEST_F(KeyboardDeviceTest, MacroKeysUploadTheirMacrosInKeyOrder)
{
    writeMacros({1, 1, 2, 1, 1, 3}); // macro 5 has three events, macro 2 two
    CQuillonKeyboardDevice& keyboard = attach();
    // Keys 0 and 2 share macro 5. Macro 9 is past the six macros written, so it does not exist.
    setKeys(keyboard, {{0, macroKey(5)}, {1, macroKey(2)}, {2, macroKey(5)}, {3, macroKey(9)}});

    // Macros are listed in order of first use by key, each once, and only those that exist.
    EXPECT_EQ(keyboard.ListUsedMacros(), (std::vector<int>{5, 2}));
    ASSERT_EQ(keyboard.WriteKeys(0), 1);
    const std::vector<std::uint8_t> keys = area(sim::FirmwareArea::KeyMap, 0, 12);
    // Both macro-5 keys hold upload place 0 and the macro-2 key holds place 1. Key 3 gets 0x20,
    // 0x00, 0x3C in place of the missing macro.
    EXPECT_EQ(keys, (std::vector<std::uint8_t>{0x70, 0, 0, 0x70, 1, 0, 0x70, 0, 0, 0x20, 0x00, 0x3C}))
        << "macro 5 is uploaded first, macro 2 second; macro 9 does not exist and the key is reset";

    // WriteMacroBlock reports success as 0, unlike WriteKeys and WriteDeviceSettings, which use 1.
    ASSERT_EQ(keyboard.WriteMacroBlock(keyboard.ListUsedMacros()), 0);
    // The block is a 16-byte header, then 6 bytes per macro and 4 per event. Two macros with 3 + 2
    // events give 16 + 12 + 20 = 48 bytes.
    const std::vector<std::uint8_t> block = area(sim::FirmwareArea::Macros, 0, 16 + 2 * 6 + 5 * 4);
    EXPECT_EQ(block[0] | block[1] << 8, macro_block::kSignature);
    EXPECT_EQ(block[4], 2);
    // Bytes 16 and 17 hold the first record's offset, low byte first; the record starts with its
    // event count, and its first event follows 4 bytes later.
    const std::size_t first = block[16] | block[17] << 8;
    EXPECT_EQ(block[first], 3) << "the first record is macro 5's";
    EXPECT_EQ(block[first + 4 + macro_block::kEventButtonAt], 5);
    // The event type keeps its value 10 with the top bit set, giving 0x8A.
    EXPECT_EQ(block[first + 4 + macro_block::kEventTypeAt], 0x80 | 10);
}

TEST_F(KeyboardDeviceTest, MacroBlockAtCapacityIsSentAndOneEventMoreIsRefused)
{
    sim->firmware("kb-b")->setDeviceInfoByte(device_info::kMacroUnitsAt, 1); // 128 bytes
    writeMacros({10, 15, 16});
    CQuillonKeyboardDevice& keyboard = attach();

    // 16 + 2 * 6 + 25 * 4 = 128 bytes.
    sim->clearReceived();
    EXPECT_EQ(keyboard.WriteMacroBlock({0, 1}), 0);
    // Byte 2 of the header holds the block's total length, here exactly the 128-byte capacity.
    EXPECT_EQ(area(sim::FirmwareArea::Macros, 2, 1)[0], 128);

    sim->clearReceived();
    // Macros 0 and 2 have 26 events, which makes 16 + 12 + 104 = 132 bytes. That is one event past
    // capacity, so the result is 2 and no WriteMacros command is sent.
    EXPECT_EQ(keyboard.WriteMacroBlock({0, 2}), 2) << "one event too many: 1 + the excess";
    const std::vector<CommandCode> sent = commandsSent();
    EXPECT_EQ(std::count(sent.begin(), sent.end(), CommandCode::WriteMacros), 0);

    // An empty list sends nothing and counts as success.
    EXPECT_EQ(keyboard.WriteMacroBlock({}), 0) << "nothing to send";
}

TEST_F(KeyboardDeviceTest, KeysOnMacrosThatNoLongerExistGetTheirDefaultBack)
{
    writeMacros({1, 1, 1, 1});
    CQuillonKeyboardDevice& keyboard = attach();
    // Four macros exist (0 to 3), so key 4's macro 9 is stale and key 5's macro 3 is valid.
    setKeys(keyboard, {{4, macroKey(9)}, {5, macroKey(3)}});
    keyboard.DropStaleMacroKeys();
    EXPECT_EQ(keyboard.keyList()[4].assignment, keyboard.keyList()[4].defaultAssignment);
    EXPECT_EQ(keyboard.keyList()[5].assignment, macroKey(3));

    // A macro list that cannot be read says nothing about which macros exist.
    setKeys(keyboard, {{4, macroKey(9)}});
    // Makes the macro list unreadable; after this, a key naming macro 9 must keep its assignment.
    std::ofstream(dataFolder() / "macro.config") << "{ broken";
    keyboard.DropStaleMacroKeys();
    EXPECT_EQ(keyboard.keyList()[4].assignment, macroKey(9));
}

TEST_F(KeyboardDeviceTest, RestoreDefaultsWritesTheSettingsRecordThenTheKeys)
{
    CQuillonKeyboardDevice& keyboard = attach();
    LightSetting changed = keyboard.lightSetting();
    changed.red = 1;
    changed.selectItem = 7;
    keyboard.SetLightSetting(changed);
    setKeys(keyboard, {{0, KeyAssignment{0x20, 0x00, 0x04}}});

    sim->clearReceived();
    // The restore is given a changed light setting and a changed key 0, so the writes below must
    // show the defaults and not these changes.
    const ProfileWriteResult result = keyboard.RestoreDefaultsAndWrite({1920, 1080});
    EXPECT_TRUE(result.ok());
    const std::vector<CommandCode> sent = commandsSent();
    // Only the first occurrence of each command is compared: the settings record goes out before
    // the key map.
    const auto settings = std::find(sent.begin(), sent.end(), CommandCode::WriteSettings);
    const auto keys = std::find(sent.begin(), sent.end(), CommandCode::WriteKeyMap);
    ASSERT_NE(settings, sent.end());
    ASSERT_NE(keys, sent.end());
    EXPECT_LT(settings, keys);

    const Json::Value defaults = readjsonFile(kDefaultData / "keyboard.Json")["Device"][0];
    EXPECT_EQ(keyboard.lightSetting().selectItem, defaults["LightInfo"]["SelectItem"].asInt());
    EXPECT_EQ(area(sim::FirmwareArea::Settings, keyboard_record::kRedAt, 1)[0], defaults["LightInfo"]["Red"].asInt());
    // Key 0 is back to its default triple, replacing the 0x20, 0x00, 0x04 set above.
    EXPECT_EQ(area(sim::FirmwareArea::KeyMap, 0, 3), (std::vector<std::uint8_t>{0x20, 0x00, 0x29}));
    const Json::Value saved = readjsonFile(keyboard.profileData()->profilePath())["Device"][0];
    EXPECT_EQ(saved["LightInfo"], defaults["LightInfo"]) << "the restored profile is saved";
}

TEST_F(KeyboardDeviceTest, AProfileChangeIsSavedAndSurvivesANewDeviceObject)
{
    CQuillonKeyboardDevice& keyboard = attach();
    // Loading a profile in an empty data folder creates the profile list.
    ASSERT_TRUE(std::filesystem::exists(dataFolder() / kProfileListFileName)) << "first use makes the list";
    const std::string profile = keyboard.GetProfileName();
    ASSERT_FALSE(profile.empty());
    LightSetting changed = keyboard.lightSetting();
    changed.selectItem = 12;
    changed.blue = 0x77;
    keyboard.SetLightSetting(changed);
    keyboard.SaveProfile();
    // Destroying the object forces the next one to get everything from the files in the data
    // folder.
    m_keyboard.reset();

    auto again = makeKeyboard();
    // Only the data folder is shared; the new object is never attached, so its values can only
    // come from the saved profile.
    again->LoadProfile();
    EXPECT_EQ(again->GetProfileName(), profile);
    EXPECT_EQ(again->lightSetting().selectItem, 12);
    EXPECT_EQ(again->lightSetting().blue, 0x77);
}

TEST_F(KeyboardDeviceTest, CustomColourOfOneKeyGoesToItsLedInTheGroupsPage)
{
    CQuillonKeyboardDevice& keyboard = attach();
    LightSetting setting = keyboard.lightSetting();
    setting.selectItem = CQuillonKeyboardDevice::kCustomColourMode;
    setting.red = 10;
    setting.green = 20;
    setting.blue = 30;
    keyboard.SetLightSetting(setting);
    // Group 2's colours sit on the keyboard at 2 * 512 bytes, three bytes per LED.
    keyboard.UseCustomGroup(2);

    ASSERT_EQ(keyboard.SetKeyCustomColour(1), 1);
    const std::size_t led = keyboard.ledIndexOf(1);
    // Key 1 drives LED 5 (1 * 5 mod 126), so its colour is at 1024 + 15.
    EXPECT_EQ(area(sim::FirmwareArea::KeyColours, 2 * 512 + led * 3, 3), (std::vector<std::uint8_t>{10, 20, 30}));
    const std::vector<KeyColour> stored = keyboard.profileData()->keyColours(2, 2);
    // The stored copy carries the colour with alpha 255.
    EXPECT_EQ(stored[1], (KeyColour{10, 20, 30, 255}));

    // Outside the custom mode nothing is written.
    setting.selectItem = 6;
    keyboard.SetLightSetting(setting);
    // Both the per-key write and the group write return 0 while the mode is not the custom one.
    EXPECT_EQ(keyboard.SetKeyCustomColour(1), 0);
    EXPECT_EQ(keyboard.WriteCustomGroup(), 0);
}

TEST_F(KeyboardDeviceTest, HostDrivenModesStreamFramesPlacedByTheLedTable)
{
    CQuillonKeyboardDevice& keyboard = attach();
    keyboard.leds().setLed(1, {200, 100, 50, 255});
    LightSetting setting = keyboard.lightSetting();
    setting.selectItem = 6;
    keyboard.SetLightSetting(setting);
    sim->clearReceived();
    EXPECT_EQ(keyboard.PushLedFrame(), 1);
    // In a keyboard-run mode, PushLedFrame sends no command and still reports 1.
    EXPECT_TRUE(sim->receivedCommands("kb-b").empty()) << "the keyboard runs its own effects";

    setting.selectItem = CQuillonKeyboardDevice::kHostModeFirst;
    keyboard.SetLightSetting(setting);
    EXPECT_EQ(keyboard.PushLedFrame(), 1);
    const std::size_t led = keyboard.ledIndexOf(1);
    // Each LED's colour is scaled by 255/256 with integer division: 200 becomes 199, 100 becomes
    // 99 and 50 becomes 49.
    EXPECT_EQ(area(sim::FirmwareArea::LiveFrame, led * 3, 3),
              (std::vector<std::uint8_t>{200 * 255 / 256, 100 * 255 / 256, 50 * 255 / 256}));
}

TEST_F(KeyboardDeviceTest, SlotEventsNameTheActiveSlotAndItsValue)
{
    CQuillonKeyboardDevice& keyboard = attach();
    // Events arrive on their own interface and are handled off the test thread, so each check
    // waits with runUntil.
    ASSERT_TRUE(keyboard.AttachEventInterface(Link::Cable, *sim->eventPath("kb-b")));
    ASSERT_TRUE(sim->pushEvent("kb-b", 0x1123));
    ASSERT_TRUE(clock.runUntil([&] { return keyboard.activeSlot() == 3; }));
    // The same event that changed the slot also writes 2 into the settings cache's slot-value
    // byte.
    EXPECT_EQ(keyboard.settingsCache()[keyboard_record::kSlotValueAt], 2);
    ASSERT_TRUE(sim->pushEvent("kb-b", 0x1001));
    ASSERT_TRUE(clock.runUntil([&] { return keyboard.activeSlot() == 1; }));

    // 1026: the keyboard changed its profile too; the read-back comes after 50 ms.
    struct ReadBacks : DeviceObserver {
        std::vector<int> delays;
        void readBackRequested(CQuillonUSBDevice&, int delayMs) override { delays.push_back(delayMs); }
    } readBacks;
    // readBacks is local to this test, so it is removed as observer before it goes out of scope.
    keyboard.setObserver(&readBacks);
    ASSERT_TRUE(sim->pushEvent("kb-b", 0x0402));
    ASSERT_TRUE(clock.runUntil([&] { return !readBacks.delays.empty(); }));
    EXPECT_EQ(readBacks.delays.front(), 50);
    keyboard.DetachEventInterface(Link::Cable);
    keyboard.setObserver(nullptr);
}

TEST_F(KeyboardDeviceTest, AFailedWriteReachesTheCaller)
{
    writeMacros({1});
    CQuillonKeyboardDevice& keyboard = attach();
    // A macro key makes the profile write include a macro block, so all three parts are tried.
    setKeys(keyboard, {{0, macroKey(0)}});
    struct Row {
        CommandCode command;
        bool settingsOk;
        bool macrosOk;
        bool keysOk;
    };
    // Each row fails one command and expects only that part to fail. The other parts still run and
    // succeed, and the overall result is not ok.
    const Row rows[] = {
        {CommandCode::WriteSettings, false, true, true},
        {CommandCode::WriteMacros, true, false, true},
        {CommandCode::WriteKeyMap, true, true, false},
    };
    for (const Row& row : rows) {
        sim->clearFaults();
        // clearFaults above leaves only this row's fault. A count of 100 keeps the command failing
        // across every try the write makes.
        ASSERT_TRUE(sim->injectFault("kb-b", {.kind = sim::SimFault::StatusFailed, .command = row.command, .count = 100}));
        const ProfileWriteResult result = keyboard.WriteProfileToDevice({});
        EXPECT_FALSE(result.ok()) << static_cast<int>(row.command);
        // Success is 1 for the settings and keys parts and 0 for the macro part.
        EXPECT_EQ(result.settings == 1, row.settingsOk);
        EXPECT_EQ(result.macros == 0, row.macrosOk);
        EXPECT_EQ(result.keys == 1, row.keysOk);
    }
    sim->clearFaults();
    EXPECT_TRUE(keyboard.WriteProfileToDevice({}).ok());
}

TEST_F(KeyboardDeviceTest, ReadyWritesTheProfileAndAReadBackTakesWhatTheKeyboardChanged)
{
    m_keyboard = makeKeyboard();
    m_keyboard->setIdentity(DeviceIdentity::fromRow(*DeviceCatalogue::matchRow(kKbBSlot)));
    ASSERT_TRUE(m_keyboard->channel().Attach(*sim->commandPath("kb-b"), kSelectWired));
    // Runs the full arrival sequence that attach() spells out: the key tables are read, then the
    // profile is written to the keyboard.
    m_keyboard->OnDeviceReady();
    EXPECT_EQ(m_keyboard->keySlotOf(1), 1) << "the tables were read";

    // The keyboard keeps the profile's settings, its clock set with them.
    const Json::Value defaults = readjsonFile(kDefaultData / "keyboard.Json")["Device"][0]["LightInfo"];
    std::vector<std::uint8_t> record = area(sim::FirmwareArea::Settings, 0, keyboard_record::kSize);
    EXPECT_EQ(record[keyboard_record::kModeAt], defaults["SelectItem"].asInt());
    EXPECT_EQ(record[keyboard_record::kBrightnessAt], defaults["Light"].asInt());
    // The settings record's hour is kWriteTime's hour 14, written as 0x14.
    EXPECT_EQ(record[keyboard_record::kHourAt], 0x14);

    // A key combination on the keyboard changes its effect; it asks for a
    // read-back, which lands in the model and the saved profile.
    record[keyboard_record::kModeAt] = 9;
    record[keyboard_record::kBlueAt] = 0x5A;
    // Changes the keyboard's record directly, as the keyboard itself would, without going through
    // the device object.
    ASSERT_TRUE(sim->firmware("kb-b")->writeArea(sim::FirmwareArea::Settings, 0, record));
    m_keyboard->ReadBackSettings();
    EXPECT_EQ(m_keyboard->lightSetting().selectItem, 9);
    EXPECT_EQ(m_keyboard->lightSetting().blue, 0x5A);
    // The read-back values are saved to the profile file, not only set in the model.
    const Json::Value saved = readjsonFile(m_keyboard->profileData()->profilePath())["Device"][0]["LightInfo"];
    EXPECT_EQ(saved["SelectItem"].asInt(), 9);
    EXPECT_EQ(saved["Blue"].asInt(), 0x5A);
}

TEST_F(KeyboardDeviceTest, ReassignedKeysKeepTheirSlotsWhenTheTablesAreReadAgain)
{
    // Each key's slot equals its index. Key B (89) lights LED 89 * 5 mod 126 = 67.
    constexpr std::size_t kKeyA = 64, kKeyS = 65, kKeyD = 66, kKeyB = 89;
    const KeyAssignment sendB{0x20, 0x00, 0x05};
    const KeyAssignment switchedOff{0x20, 0x00, 0x00};
    writeMacros({1, 1});
    CQuillonKeyboardDevice& first = attach();
    // A sends B from a slot before B's own; S is switched off like the
    // keyboard's blank slots; D runs macro 1, written as upload place 0.
    setKeys(first, {{kKeyA, sendB}, {kKeyS, switchedOff}, {kKeyD, macroKey(1)}});
    // After this write, slot 64 holds B's triple, slot 65 is blank and slot 66 holds macro place
    // 0. None of them matches its factory triple any more.
    ASSERT_EQ(first.WriteKeys(0), 1);

    auto expectKeysInPlace = [&](CQuillonKeyboardDevice& keyboard, const char* when) {
        for (std::size_t key : {kKeyA, kKeyS, kKeyD, kKeyB}) {
            EXPECT_EQ(keyboard.keySlotOf(key), key) << when << ": key " << key;
            EXPECT_EQ(keyboard.ledIndexOf(key), key * 5 % 126) << when << ": key " << key;
        }
        EXPECT_EQ(keyboard.keyList()[kKeyA].assignment, sendB) << when;
        EXPECT_EQ(keyboard.keyList()[kKeyD].assignment, macroKey(1)) << when;
    };
    // The tables are read again while the key map holds the reassigned triples; the slots must
    // stay where they were.
    ASSERT_TRUE(first.ReadKeyTables());
    expectKeysInPlace(first, "same object");

    // A fresh program on the keyboard's kept memory.
    CQuillonKeyboardDevice& second = attach();
    // The fresh object gets its assignments from the saved profile and its slots from the
    // keyboard's key map.
    expectKeysInPlace(second, "fresh object");

    // Writing again puts each key's assignment in its own slot.
    setKeys(second, {{kKeyA, KeyboardFactoryKeys[kKeyA]}, {kKeyS, KeyboardFactoryKeys[kKeyS]},
                     {kKeyB, KeyAssignment{0x20, 0x00, 0x06}}});
    ASSERT_EQ(second.WriteKeys(0), 1);
    // A is back to 0x04 at slot 64, and S is back to its factory 0x16 at slot 65.
    EXPECT_EQ(area(sim::FirmwareArea::KeyMap, kKeyA * 3, 6),
              (std::vector<std::uint8_t>{0x20, 0x00, 0x04, 0x20, 0x00, 0x16}));
    EXPECT_EQ(area(sim::FirmwareArea::KeyMap, kKeyB * 3, 3), (std::vector<std::uint8_t>{0x20, 0x00, 0x06}));
    // Slots 18 to 20 are among the keyboard's blank slots, which keys it lacks are mapped onto;
    // the write must leave them as 0x20, 0x00, 0x00.
    EXPECT_EQ(area(sim::FirmwareArea::KeyMap, 18 * 3, 9),
              (std::vector<std::uint8_t>{0x20, 0x00, 0x00, 0x20, 0x00, 0x00, 0x20, 0x00, 0x00}))
        << "the blank slots stay blank";
}

TEST_F(KeyboardDeviceTest, TheModelOffersItsZonesAndTheFactoryRepeat)
{
    CQuillonKeyboardDevice& keyboard = attach();
    // The zone names come from the name lists, which are only filled by this call.
    keyboard.LoadNameLists();
    EXPECT_EQ(lightPanelListsOf(keyboard).zones,
              (std::vector<std::string>{"light_area_all", "light_area_letters", "light_area_numbers",
                                        "light_area_function", "light_area_arrows"}));

    // The reset repeat is the factory profile's, and leaves the other
    // settings as they are.
    const Json::Value stages = readjsonFile(kDefaultData / "keyboard.Json")["Device"][0]["SystemStages"];
    // The system words are set to values other than the factory ones, so the repeat values checked
    // below must come from the reset.
    keyboard.SetSystemWords({packHalves(3, 3), packHalves(1, 2), packHalves(1, 1)});
    keyboard.ResetRepeat();
    const SystemWords words = keyboard.systemWords();
    EXPECT_EQ(keyboardSettingValue(words, KeyboardSetting::Repeat), stages["Repeat"].asInt());
    EXPECT_EQ(keyboardSettingValue(words, KeyboardSetting::RepeatDelay), stages["RepeatDelay"].asInt());
    // The polling rate and the lock keep the values set above.
    EXPECT_EQ(keyboardSettingValue(words, KeyboardSetting::PollingRate), 2);
    EXPECT_EQ(keyboardSettingValue(words, KeyboardSetting::WinLock), 1);
}
