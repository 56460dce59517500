/*
 * Tests CBasicProfiledata, which loads the first "Device" object of a profile JSON file and edits
 * it in memory through typed getters and setters. SaveCurrent writes it back while keeping the
 * file's other keys. A missing or device-less profile is filled from the default file's device. An
 * unreadable profile is copied aside, reported through FileProblemRecorder, and then replaced. The
 * EffectSteps fixture adds a light config whose entries name .light files beside it; effectSteps
 * reads the selected effect's steps from them. Each test works inside its own TestFolder.
 */
#include "profiles/basic_profiledata.h"

#include <unistd.h>

#include <gtest/gtest.h>

#include "file_problem_recorder.h"
#include "profiles/json_file.h"
#include "test_folder.h"

namespace vantorix {
namespace {

using testing::FileProblemRecorder;
using testing::json;
using testing::readBytes;
using testing::TestFolder;
using testing::writeBytes;

class BasicProfiledataTest : public ::testing::Test {
protected:
    // The default file has to exist and both paths be set before any load, since loads fall back
    // to the default device.
    void SetUp() override
    {
        std::filesystem::create_directory(m_defaults);
        writejsonFile(m_defaultPath, m_defaultDocument);
        m_data.setDefaultPath(m_defaultPath);
        m_data.setProfilePath(m_profilePath);
    }

    // Reads straight from disk, so it shows what was saved rather than the object in memory.
    Json::Value deviceOf(const std::filesystem::path& path) { return readjsonFile(path)["Device"][0]; }
    // The file a repaired profile is expected to hold: a Device array with one entry and nothing
    // else.
    static Json::Value onlyDevice(const Json::Value& device)
    {
        Json::Value document;
        document["Device"].append(device);
        return document;
    }

    TestFolder m_folder;
    const std::filesystem::path m_defaults = m_folder / "DefaultData";
    const std::filesystem::path m_defaultPath = m_defaults / "keyboard.Json";
    const std::filesystem::path m_profilePath = m_folder / "p1.Json";
    // The default light values differ from one another, so LightSetting reads later can show which
    // key fed which field.
    const Json::Value m_defaultDocument = json(R"({"profilename":"Default","Device":[{
        "LightInfo":{"SelectItem":3,"Light":4,"Speed":2,"Fx":1,"MultiColor":1,"Red":10,"Green":20,"Blue":30,
                     "ZZCCLedMode":5,"CustomGroup":2,"OldLedmode":6}}]})");
    // The device every fallback load is expected to return.
    const Json::Value m_defaultDevice = m_defaultDocument["Device"][0];
    CBasicProfiledata m_data;
};

TEST_F(BasicProfiledataTest, AMissingProfileIsCreatedFromTheDefault)
{
    // The profile file does not exist yet.
    EXPECT_EQ(m_data.LoadDeviceObject(m_profilePath), m_defaultDevice);
    // Only "Device" is taken over; the name belongs to the profile list.
    EXPECT_EQ(readjsonFile(m_profilePath), onlyDevice(m_defaultDevice));
}

TEST_F(BasicProfiledataTest, AnAbsentDeviceObjectIsFilledFromTheDefaultAndRewritten)
{
    // Each file lacks a usable "Device"[0]; what else it holds is kept.
    const char* files[] = {
        R"({"profilename":"Game","profileUUID":"p1","Device":[]})",
        R"({"profilename":"Game","profileUUID":"p1"})",
        R"({"profilename":"Game","profileUUID":"p1","Device":[null]})",
        R"({"profilename":"Game","profileUUID":"p1","Device":[7]})",
        R"({"profilename":"Game","profileUUID":"p1","Device":"x"})",
    };
    for (const char* file : files) {
        // Every case carries the same profile name and checks that it survives, so only the Device
        // repair varies.
        SCOPED_TRACE(file);
        writejsonFile(m_profilePath, json(file));
        EXPECT_EQ(m_data.LoadDeviceObject(m_profilePath), m_defaultDevice);
        const Json::Value written = readjsonFile(m_profilePath);
        EXPECT_EQ(written["profilename"].asString(), "Game");
        // The whole Device array becomes one default entry, replacing the empty array, missing
        // key, null, number or string that was there.
        EXPECT_EQ(written["Device"], onlyDevice(m_defaultDevice)["Device"]);
    }
}

// Profiles that hold a user's settings next to one thing the reader refuses.
const char* const kUnreadableProfiles[] = {
    R"({"profilename":"Game","Big":1e400,"Device":[{"LightInfo":{"Light":1}}]})",
    R"({"profilename":"Game \ud800","Device":[{"LightInfo":{"Light":1}}]})",
    "{\"profilename\":\"Game \xe9\",\"Device\":[{\"LightInfo\":{\"Light\":1}}]}",
    R"({"profilename":"Game","Device":[{"LightInfo":{"Light":1}}]} {"Device":[]})",
    "garbage",
};

TEST_F(BasicProfiledataTest, AnUnreadableProfileIsSetAsideNotOverwritten)
{
    // The cases are a number too large for a double, a lone UTF-16 surrogate escape, a byte that
    // is not valid UTF-8, a second document after the first, and text that is not JSON; the reader
    // refuses each.
    for (const char* broken : kUnreadableProfiles) {
        SCOPED_TRACE(broken);
        FileProblemRecorder problems;
        writeBytes(m_profilePath, broken);
        // Traced: the load returns the default device and makes one SetAside report. The copy at
        // setAsideAs holds the broken bytes unchanged, and the profile path now holds a fresh
        // default file.
        EXPECT_EQ(m_data.LoadDeviceObject(m_profilePath), m_defaultDevice);

        const auto reports = problems.take();
        ASSERT_EQ(reports.size(), 1u);
        EXPECT_EQ(reports[0].problem, FileProblem::SetAside);
        EXPECT_EQ(readBytes(reports[0].setAsideAs), broken);
        EXPECT_EQ(readjsonFile(m_profilePath), onlyDevice(m_defaultDevice));

        // The fresh file loads quietly.
        EXPECT_EQ(m_data.LoadDeviceObject(m_profilePath), m_defaultDevice);
        // Loading the rewritten file raises no further report.
        EXPECT_TRUE(problems.take().empty());
        std::filesystem::remove(reports[0].setAsideAs);
    }
}

TEST_F(BasicProfiledataTest, SavingOverAnUnreadableProfileSetsItAsideFirst)
{
    FileProblemRecorder problems;
    // This load reads a good file, and the bad bytes arrive only afterwards, so the save's own
    // read has to find them and set them aside before writing.
    m_data.LoadDeviceObject(m_profilePath);
    writeBytes(m_profilePath, kUnreadableProfiles[0]);
    m_data.SaveCurrent();

    const auto reports = problems.take();
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_EQ(readBytes(reports[0].setAsideAs), kUnreadableProfiles[0]);
    EXPECT_EQ(readjsonFile(m_profilePath), onlyDevice(m_defaultDevice));
}

TEST_F(BasicProfiledataTest, AProfileThatCannotBeSetAsideIsNeverWritten)
{
    FileProblemRecorder problems;
    // Its set-aside name would pass the longest name a folder can hold.
    const auto profile = m_folder / (std::string(245, 'p').append(".Json"));
    writeBytes(profile, kUnreadableProfiles[0]);
    m_data.setProfilePath(profile);

    EXPECT_EQ(m_data.LoadDeviceObject(profile), m_defaultDevice);
    // A change is made so the save has something to write.
    m_data.setLightSetting({.light = 2});
    m_data.SaveCurrent();
    // The file could not be set aside, so the save leaves the unreadable bytes untouched.
    EXPECT_EQ(readBytes(profile), kUnreadableProfiles[0]);

    const auto reports = problems.take();
    // Three reports in order: the load and the save's re-read each find the file unreadable and
    // report Unreadable, then the save reports SaveFailed for the profile path.
    ASSERT_EQ(reports.size(), 3u);
    EXPECT_EQ(reports[0].problem, FileProblem::Unreadable); // load
    EXPECT_EQ(reports[1].problem, FileProblem::Unreadable); // the save's read
    EXPECT_EQ(reports[2].problem, FileProblem::SaveFailed);
    EXPECT_EQ(reports[2].file, profile);
}

TEST_F(BasicProfiledataTest, AFailedSaveIsReported)
{
    FileProblemRecorder problems;
    m_data.LoadDeviceObject(m_profilePath);
    // A clean load of a missing profile reports nothing, so any report below comes from the save.
    EXPECT_TRUE(problems.take().empty());

    // The "removed" folder does not exist, so writing p1.Json into it fails.
    const auto gone = m_folder / "removed" / "p1.Json";
    m_data.setProfilePath(gone);
    m_data.SaveCurrent();
    const auto reports = problems.take();
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_EQ(reports[0].problem, FileProblem::SaveFailed);
    EXPECT_EQ(reports[0].file, gone);
}

TEST_F(BasicProfiledataTest, APresentDeviceObjectIsTakenAsItIsAndTheFileLeftAlone)
{
    const Json::Value profile = json(R"({"profilename":"Game","Device":[{"LightInfo":{"Light":1}}]})");
    writejsonFile(m_profilePath, profile);
    // Comparing bytes rather than JSON shows the load did not rewrite the file, not even its
    // formatting.
    const std::string before = readBytes(m_profilePath);
    EXPECT_EQ(m_data.LoadDeviceObject(m_profilePath), profile["Device"][0]);
    EXPECT_EQ(readBytes(m_profilePath), before);
    EXPECT_EQ(m_data.lightSetting().light, 1);
}

TEST_F(BasicProfiledataTest, WithoutADefaultEverythingReadsZeroAndTheDefaultIsNeverWritten)
{
    // A default with an empty Device array leaves loads nothing to fall back on.
    writeBytes(m_defaultPath, R"({"Device":[]})");
    const std::string defaultBytes = readBytes(m_defaultPath);

    // Restoring defaults loads the default file itself.
    EXPECT_TRUE(m_data.LoadDeviceObject(m_defaultPath).isNull());
    EXPECT_EQ(readBytes(m_defaultPath), defaultBytes);

    // With no default device, every typed getter below reads zero or empty.
    EXPECT_TRUE(m_data.LoadDeviceObject(m_profilePath).isNull());
    EXPECT_EQ(m_data.lightSetting(), LightSetting{});
    EXPECT_EQ(m_data.audioLightSetting(), AudioLightSetting{});
    EXPECT_TRUE(m_data.lightList().empty());
    EXPECT_TRUE(m_data.keyList().empty());
}

TEST_F(BasicProfiledataTest, SaveCurrentKeepsTheRestOfTheProfileFile)
{
    // "Old" is a device key no typed setter knows; it has to survive the save next to the
    // rewritten LightInfo.
    writejsonFile(m_profilePath, json(R"({"profilename":"Game","profileUUID":"p1","Device":[{"Old":1}]})"));
    m_data.LoadDeviceObject(m_profilePath);
    m_data.setLightSetting({.selectItem = 9});
    EXPECT_EQ(deviceOf(m_profilePath), json(R"({"Old":1})")); // nothing reaches the disk before a save

    m_data.SaveCurrent();
    const Json::Value saved = readjsonFile(m_profilePath);
    EXPECT_EQ(saved["profilename"].asString(), "Game");
    EXPECT_EQ(saved["Device"][0]["Old"].asInt(), 1);
    EXPECT_EQ(saved["Device"][0]["LightInfo"]["SelectItem"].asInt(), 9);
}

TEST_F(BasicProfiledataTest, ASaveKeepsWhatAnotherProgramChangedInTheFile)
{
    // Each change lands between the load (or the last save) and the next save.
    const struct {
        const char* what;
        void (*change)(const std::filesystem::path&);
    } changes[] = {
        {"replaced by another writer",
         [](const std::filesystem::path& p) {
             writejsonFile(p, json(R"({"profilename":"Renamed","Device":[{"Old":1}]})"));
         }},
        {"rewritten in place, same size",
         [](const std::filesystem::path& p) {
             std::string text = readBytes(p);
             // The replacement has the same length, so the file size does not change and only its
             // content and time stamp show the edit.
             text.replace(text.find("Game"), 4, "Gone");
             ::usleep(10'000); // past the file system's time stamp granularity
             writeBytes(p, text);
         }},
    };
    for (const auto& c : changes) {
        writejsonFile(m_profilePath, json(R"({"profilename":"Game","Device":[{"Old":1}]})"));
        CBasicProfiledata data;
        data.setDefaultPath(m_defaultPath);
        data.setProfilePath(m_profilePath);
        data.LoadDeviceObject(m_profilePath);
        data.SaveCurrent(); // the file as this object last wrote it
        c.change(m_profilePath);
        const std::string changedName = readjsonFile(m_profilePath)["profilename"].asString();

        // Only LightInfo changes in memory; the profile name has to come from disk.
        data.setLightSetting({.selectItem = 9});
        data.SaveCurrent();
        const Json::Value saved = readjsonFile(m_profilePath);
        EXPECT_EQ(saved["profilename"].asString(), changedName) << c.what;
        EXPECT_EQ(saved["Device"][0]["LightInfo"]["SelectItem"].asInt(), 9) << c.what;
    }
}

TEST_F(BasicProfiledataTest, LightSettingReadsAndWritesItsElevenKeys)
{
    m_data.LoadDeviceObject(m_profilePath);
    // Field order is selectItem, light, speed, fx, multiColor, red, green, blue, three unstored
    // bytes, then the last three stored keys. The values match the default file's.
    const LightSetting expected{3, 4, 2, 1, 1, 10, 20, 30, {0, 0, 0}, 5, 2, 6};
    EXPECT_EQ(m_data.lightSetting(), expected);

    LightSetting changed = expected;
    changed.multiColor = 7; // a flag: stored as 1
    // unstored has no JSON key, so it is dropped on write and reads back as zeros.
    changed.unstored = {1, 2, 3};
    changed.red = 255;
    m_data.setLightSetting(changed);
    EXPECT_EQ(m_data.currentObject()["LightInfo"],
              json(R"({"SelectItem":3,"Light":4,"Speed":2,"Fx":1,"MultiColor":1,"Red":255,"Green":20,"Blue":30,
                       "ZZCCLedMode":5,"CustomGroup":2,"OldLedmode":6})"));
    const LightSetting reread = m_data.lightSetting();
    EXPECT_EQ(reread.multiColor, 1);
    EXPECT_EQ(reread.unstored, (std::array<std::uint8_t, 3>{0, 0, 0}));
}

TEST_F(BasicProfiledataTest, LightSettingFieldsTruncateAndWrongTypesReadZero)
{
    // Each value tests one conversion. 300 is kept modulo 256, giving 44. A string or an array
    // reads 0, and so does a string where a flag belongs. -1 wraps to 255.
    writejsonFile(m_profilePath, json(R"({"Device":[{"LightInfo":{"SelectItem":300,"Light":"4","Speed":[2],
        "MultiColor":"yes","Red":-1,"Extra":1}}]})"));
    m_data.LoadDeviceObject(m_profilePath);
    const LightSetting setting = m_data.lightSetting();
    EXPECT_EQ(setting.selectItem, 44);
    EXPECT_EQ(setting.light, 0);
    EXPECT_EQ(setting.speed, 0);
    EXPECT_EQ(setting.multiColor, 0);
    EXPECT_EQ(setting.red, 255);

    // Writing rebuilds LightInfo from the eleven known keys only, so "Extra" is dropped.
    m_data.setLightSetting(setting);
    EXPECT_FALSE(m_data.currentObject()["LightInfo"].isMember("Extra"));
    EXPECT_EQ(m_data.currentObject()["LightInfo"].size(), 11u);
}

TEST_F(BasicProfiledataTest, LightSettingBytesFollowTheRecordOrder)
{
    // The three unstored bytes sit between blue and the last three keys, so the record is 14 bytes
    // in field order, and fromBytes undoes bytes().
    const LightSetting setting{1, 2, 3, 4, 5, 6, 7, 8, {9, 10, 11}, 12, 13, 14};
    const auto bytes = setting.bytes();
    EXPECT_EQ(bytes, (std::array<std::uint8_t, 14>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14}));
    EXPECT_EQ(LightSetting::fromBytes(bytes), setting);
}

TEST_F(BasicProfiledataTest, AudioLightAlwaysLoadsEditingTheForeground)
{
    writejsonFile(m_profilePath, json(R"({"Device":[{"AudioLightInfo":{"AudioMode":2,"BkColorR":1,"BkColorG":2,
        "BkColorB":3,"FgColorR":4,"FgColorG":5,"FgColorB":6,"7ColorFlags":9,"ColorTypeFlags":0}}]})"));
    m_data.LoadDeviceObject(m_profilePath);
    // The nine keys map in order; 7ColorFlags' 9 reads as a flag of 1, and the last field reads 1
    // even though the file holds 0.
    EXPECT_EQ(m_data.audioLightSetting(), (AudioLightSetting{2, 1, 2, 3, 4, 5, 6, 1, 1}));

    m_data.setAudioLightSetting({0, 9, 9, 9, 8, 8, 8, 0, 0});
    // The setter does write 0, so the forced 1 comes from reading, not from the stored value.
    EXPECT_EQ(m_data.currentObject()["AudioLightInfo"]["ColorTypeFlags"].asInt(), 0);
    EXPECT_EQ(m_data.currentObject()["AudioLightInfo"].size(), 9u);
    EXPECT_EQ(m_data.audioLightSetting().editForeground, 1);

    // An AudioLightInfo that is not an object reads as all zeros.
    writejsonFile(m_profilePath, json(R"({"Device":[{"AudioLightInfo":"none"}]})"));
    m_data.LoadDeviceObject(m_profilePath);
    EXPECT_EQ(m_data.audioLightSetting(), AudioLightSetting{});
}

TEST_F(BasicProfiledataTest, LightListHasOneEntryPerElement)
{
    // Every element takes a slot so positions match the JSON array. null and 12 read as all zeros.
    // An empty object reads zeros with valid set to 1. LEDDirection 5 reads as 1.
    writejsonFile(m_profilePath, json(R"({"Device":[{"LightList":[
        {"LEDREGMode":2,"LEDBrightness":4,"LEDSpeed":1,"LEDDirection":5,"LEDMultiColor":0,"red":1,"green":2,"blue":3},
        null, 12, {}]}]})"));
    m_data.LoadDeviceObject(m_profilePath);
    const auto list = m_data.lightList();
    ASSERT_EQ(list.size(), 4u);
    EXPECT_EQ(list[0], (LightListEntry{2, 4, 1, 1, 0, 1, 2, 3, {}, 1, {}}));
    EXPECT_EQ(list[1], LightListEntry{});
    EXPECT_EQ(list[2], LightListEntry{});
    EXPECT_EQ(list[3], (LightListEntry{.valid = 1}));

    // A shorter list replaces the previous one.
    writejsonFile(m_profilePath, json(R"({"Device":[{"LightList":[{}]}]})"));
    m_data.LoadDeviceObject(m_profilePath);
    EXPECT_EQ(m_data.lightList().size(), 1u);
}

TEST_F(BasicProfiledataTest, WritingAShortKeyListChangesOnlyItsElements)
{
    // The three bytes pack into one int with the kind highest: 0x200000 + i is kind 0x20, no
    // modifiers, key code i.
    Json::Value profile;
    for (int i = 0; i < 100; ++i) {
        profile["Device"][0]["KeyList"][i]["Assignment"] = 0x200000 + i;
        profile["Device"][0]["KeyList"][i]["DefaultAssignment"] = 0x200000 + i;
    }
    writejsonFile(m_profilePath, profile);
    m_data.LoadDeviceObject(m_profilePath);

    auto keys = m_data.keyList();
    ASSERT_EQ(keys.size(), 100u);
    // Entry 42 reads back 0x20002A unpacked as {0x20, 0x00, 42} for both its assignment and its
    // default assignment.
    EXPECT_EQ(keys[42], (KeyAssignmentEntry{42, {0x20, 0x00, 42}, 42, {0x20, 0x00, 42}}));

    keys.resize(10);
    for (auto& key : keys)
        key.assignment = {0x70, 3, 1}; // a macro
    // Only ten entries are passed in; the save has to update those ten by position and leave the
    // other ninety, and every DefaultAssignment, as they were.
    m_data.setKeyList(keys);
    m_data.SaveCurrent();

    const Json::Value list = deviceOf(m_profilePath)["KeyList"];
    ASSERT_EQ(list.size(), 100u);
    for (Json::ArrayIndex i = 0; i < 100; ++i) {
        // {0x70, 3, 1} packs to 0x700301.
        EXPECT_EQ(list[i]["Assignment"].asInt(), i < 10 ? 0x700301 : 0x200000 + static_cast<int>(i));
        EXPECT_EQ(list[i]["DefaultAssignment"].asInt(), 0x200000 + static_cast<int>(i));
    }
}

TEST_F(BasicProfiledataTest, TheSecondObjectIsEditedApartFromTheCurrentOne)
{
    const auto other = m_folder / "p2.Json";
    writejsonFile(other, json(R"({"profilename":"Other","Device":[{"KeyList":[{"Assignment":1,"DefaultAssignment":1}]}]})"));
    m_data.LoadDeviceObject(m_profilePath);

    // The second object has its own load, key list and save, kept apart from the current device.
    m_data.LoadSecondObject(other);
    auto keys = m_data.secondKeyList();
    ASSERT_EQ(keys.size(), 1u);
    keys[0].assignment = {0x70, 0, 0};
    m_data.setSecondKeyList(keys);
    m_data.SaveSecondObject(other);

    EXPECT_EQ(readjsonFile(other)["Device"][0]["KeyList"][0]["Assignment"].asInt(), 0x700000);
    // Saving the second object keeps its other keys, such as its profile name.
    EXPECT_EQ(readjsonFile(other)["profilename"].asString(), "Other");
    // The default device has no KeyList, and the edit went only to the second object, so the
    // current list stays empty.
    EXPECT_TRUE(m_data.keyList().empty());
}

// Adds a light config for one device whose entries name .light files by Guid, looked up in the
// config's folder.
class EffectStepsTest : public BasicProfiledataTest {
protected:
    void SetUp() override
    {
        BasicProfiledataTest::SetUp();
        std::filesystem::create_directory(m_device);
        // Entries 0 to 4 are, in order, a file that exists, a file that does not, a Guid leading
        // out of the folder, a Guid into a subfolder, and an entry with no Guid.
        writejsonFile(m_configPath, json(R"({"LightInfo":[[
            {"LightName":"Fire","Guid":"fire"},
            {"LightName":"Gone","Guid":"gone"},
            {"LightName":"Up","Guid":"../outside"},
            {"LightName":"Deep","Guid":"sub/fire"},
            {"LightName":"Nameless"}]]})"));
        // The second step has only a mode and a Time of -1, which read back as 4 and 0 in m_fire.
        writejsonFile(m_device / "fire.light", json(R"({"LEDEffectList":[
            {"LEDREGMode":1,"LEDBrightness":4,"LEDSpeed":2,"LEDDirection":0,"LEDMultiColor":1,
             "red":255,"green":10,"blue":0,"Time":1500,"Cyle":3},
            {"LEDREGMode":4,"Time":-1}]})"));
        // Files an unsafe Guid would reach.
        writejsonFile(m_folder / "outside.light", json(R"({"LEDEffectList":[{}]})"));
        // These files exist so that a refused Guid is shown to be refused and not merely missing.
        std::filesystem::create_directory(m_device / "sub");
        writejsonFile(m_device / "sub" / "fire.light", json(R"({"LEDEffectList":[{}]})"));

        // The config has to be set and loaded, and a device loaded, before selectItem can choose
        // an effect.
        m_data.setLightConfigPath(m_configPath);
        m_data.LoadLightConfig(m_configPath);
        m_data.LoadDeviceObject(m_profilePath);
    }
    // Selecting an effect means writing selectItem into the light setting; effectSteps then
    // resolves it through the config.
    std::vector<LedEffectStep> stepsFor(std::uint8_t selectItem)
    {
        LightSetting setting = m_data.lightSetting();
        setting.selectItem = selectItem;
        m_data.setLightSetting(setting);
        return m_data.effectSteps();
    }

    const std::filesystem::path m_device = m_folder / "keyboard";
    const std::filesystem::path m_configPath = m_device / "orbex_light.config";
    const std::vector<LedEffectStep> m_fire{{1, 4, 2, 0, 1, 255, 10, 0, 1500, 3}, {4, 0, 0, 0, 0, 0, 0, 0, 0, 0}};
};

TEST_F(EffectStepsTest, StepsComeFromTheEffectFileBesideTheConfig)
{
    // The process's current folder plays no part.
    const auto previous = std::filesystem::current_path();
    // With the current folder moved to the root, a relative lookup could not reach fire.light, so
    // a match shows the file is found from the config's folder.
    std::filesystem::current_path("/");
    const auto steps = stepsFor(0);
    std::filesystem::current_path(previous);
    EXPECT_EQ(steps, m_fire);
}

TEST_F(EffectStepsTest, AMissingOrUnsafeEffectLeavesThePreviousSteps)
{
    ASSERT_EQ(stepsFor(0), m_fire);
    // Items 1 to 4 are the missing file, the two Guids with path parts and the entry without a
    // Guid; 5 and 200 lie past the list. None of them replaces the fire steps.
    for (std::uint8_t item : {1, 2, 3, 4, 5, 200}) {
        SCOPED_TRACE(int(item));
        EXPECT_EQ(stepsFor(item), m_fire);
    }
}

TEST_F(EffectStepsTest, BuiltInEffectsComeBeforeTheUserEffects)
{
    // Items below the built-in count are built-in effects, and user effects start after them, so
    // item 10 is the config's entry 0.
    m_data.setBuiltinEffectCount(10);
    EXPECT_TRUE(stepsFor(9).empty()); // a built-in effect has no steps
    EXPECT_EQ(stepsFor(10), m_fire);
}

TEST_F(EffectStepsTest, TheConfigIndexSelectsTheDevicesEffects)
{
    // The config holds one effect list per device: list 0's only entry names a missing file, and
    // list 1's names fire.
    writejsonFile(m_configPath, json(R"({"LightInfo":[[{"Guid":"gone"}],[{"Guid":"fire"}]]})"));
    m_data.LoadLightConfig(m_configPath);
    // No steps were read before in this test, so the missing file leaves the list empty.
    EXPECT_TRUE(stepsFor(0).empty());
    m_data.setLightConfigIndex(1);
    EXPECT_EQ(stepsFor(0), m_fire);
}

TEST_F(EffectStepsTest, NoConfigMeansNoSteps)
{
    CBasicProfiledata fresh;
    fresh.setDefaultPath(m_defaultPath);
    // No light config was set, so there is nothing to resolve an effect against.
    fresh.LoadDeviceObject(m_folder / "p3.Json");
    EXPECT_TRUE(fresh.effectSteps().empty());
}

} // namespace
} // namespace vantorix
