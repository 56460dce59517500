/*
 * Checks the shipped default data against the code that reads it. The first test confirms each
 * default file is byte for byte what the JSON writer would produce. The device tests load each
 * default through its profile data class into a fresh p1.Json in a per-test folder, then check the
 * sections that class reads for type and range. The last test checks the built-in light effect
 * lists in default_light.json. Each helper call sets both paths before LoadDeviceObject, and later
 * checks compare the in-memory object with what was written to p1.Json.
 */
#include <algorithm>
#include <memory>
#include <set>

#include <gtest/gtest.h>

#include "profiles/json_file.h"
#include "profiles/json_get.h"
#include "profiles/keyboard_profiledata.h"
#include "profiles/light_names.h"
#include "profiles/mouse_profiledata.h"
#include "profiles/za6533_profiledata.h"
#include "test_folder.h"
#include "test_locations.h"

namespace vantorix {
namespace {

using testing::readBytes;
using testing::TestFolder;

// Folder of the shipped defaults, set by the build through the macro; every default file below is
// found under it.
const std::filesystem::path kDefaultData = VANTORIX_DEFAULT_DATA_SOURCE;

// Loads a default profile the way a device does on first start: through its
// profile data class, into a new profile file.
class DefaultProfileTest : public ::testing::Test {
protected:
    // Sets the default path and the profile path before LoadDeviceObject, which is given the same
    // p1.Json. EXPECT rather than ASSERT is used because gtest's ASSERT macros only work in
    // functions returning void. On failure the folder name is printed and the object is still
    // returned.
    template <class Profiledata>
    std::unique_ptr<Profiledata> load(std::string_view folderName)
    {
        auto data = std::make_unique<Profiledata>();
        data->setDefaultPath(kDefaultData / (std::string(folderName) + ".Json"));
        data->setProfilePath(m_folder / "p1.Json");
        EXPECT_TRUE(data->LoadDeviceObject(m_folder / "p1.Json").isObject()) << folderName;
        return data;
    }

    // Every key is present and holds an integer.
    static void expectIntegers(const Json::Value& section, std::initializer_list<const char*> keys)
    {
        // A failed ASSERT here returns only from this helper, so the calling test goes on to its
        // later checks.
        ASSERT_TRUE(section.isObject());
        for (const char* key : keys)
            EXPECT_TRUE(section[key].isInt()) << key;
    }

    // Fresh per test; load writes p1.Json here, and tests read that file back to compare with the
    // loaded object.
    TestFolder m_folder;
};

// Reading each file and rewriting it with jsonFileText must give its exact bytes. A hand edit in
// any other layout or line ending fails here.
TEST_F(DefaultProfileTest, FilesAreInTheWritersForm)
{
    for (const char* name : {"keyboard.Json", "mouse.Json", "MousePad.Json", "HD.Json", "default_light.json"}) {
        SCOPED_TRACE(name);
        const Json::Value doc = readjsonFile(kDefaultData / name);
        ASSERT_TRUE(doc.isObject());
        EXPECT_EQ(jsonFileText(doc), readBytes(kDefaultData / name));
    }
}

TEST_F(DefaultProfileTest, EveryDeviceHasItsLighting)
{
    // Rows are indexed by the same light index as the devices table below.
    const Json::Value names = readjsonFile(kDefaultData / "default_light.json")["DefaultLightName"];
    // Folder names with their light index.
    const std::pair<const char*, int> devices[] = {{"keyboard", 0}, {"mouse", 1}, {"MousePad", 2}, {"HD", 3}};
    for (const auto& [folderName, lightIndex] : devices) {
        SCOPED_TRACE(folderName);
        auto data = load<CBasicProfiledata>(folderName);
        expectIntegers(data->currentObject()["LightInfo"], {"SelectItem", "Light", "Speed", "Fx", "MultiColor", "Red",
                                                            "Green", "Blue", "ZZCCLedMode", "CustomGroup", "OldLedmode"});
        // SelectItem indexes this device's row of names, so it must be below that row's length;
        // for the keyboard, row 0.
        EXPECT_LT(data->lightSetting().selectItem, names[lightIndex].size());
        EXPECT_LE(data->lightSetting().light, 4);
        EXPECT_LE(data->lightSetting().speed, 4);
        EXPECT_TRUE(data->currentObject()["LightList"].isArray());
        // The first Device entry saved in p1.Json equals the loaded object, so loading wrote
        // exactly what the class holds.
        EXPECT_EQ(readjsonFile(m_folder / "p1.Json")["Device"][0], data->currentObject());
    }
}

TEST_F(DefaultProfileTest, KeyboardProfileIsComplete)
{
    auto data = load<CKeyboardProfiledata>("keyboard");
    const Json::Value& device = data->currentObject();

    const auto keys = data->keyList();
    // The keyboard default defines 170 keys; the indices spot-checked below all fall within that
    // range.
    ASSERT_EQ(keys.size(), 170u);
    // A default profile has no remapped keys: each current assignment equals its default.
    for (const auto& key : keys)
        EXPECT_EQ(key.assignment, key.defaultAssignment) << key.keyIndex;
    // These pin a few rows of the default key table by value; each triple is compared as a whole.
    EXPECT_EQ(keys[0].defaultAssignment, (KeyAssignment{0x20, 0x00, 0x29}));
    EXPECT_EQ(keys[16].defaultAssignment, (KeyAssignment{0xA0, 0x1B, 0x00}));
    EXPECT_EQ(keys[84].defaultAssignment, (KeyAssignment{0x20, 0x02, 0x00}));
    EXPECT_EQ(keys[120].defaultAssignment, (KeyAssignment{0xD0, 0xA2, 0x01}));
    EXPECT_EQ(keys[125].defaultAssignment, (KeyAssignment{0x20, 0x80, 0x00}));
    EXPECT_EQ(keys[169].defaultAssignment, (KeyAssignment{0x20, 0x00, 0x00}));

    expectIntegers(device["AudioLightInfo"], {"AudioMode", "BkColorR", "BkColorG", "BkColorB", "FgColorR", "FgColorG",
                                              "FgColorB", "7ColorFlags", "ColorTypeFlags"});
    expectIntegers(device["SystemStages"], {"Repeat", "RepeatDelay", "Key6Flag", "PollingRate", "WFlag", "WinFlag"});
    EXPECT_LE(highHalf(data->systemWords()[1]), 3); // polling rate option 0-3
    EXPECT_TRUE(device["FrameIntervalTime"].isInt());
    // A frame interval of zero is rejected as well as a negative one.
    EXPECT_GT(data->frameInterval(), 0);

    // Every group is complete: reading it repairs nothing.
    const Json::Value groups = device["CustomLightMode"]["LightColorInfo"];
    ASSERT_GE(groups.size(), 1u);
    // The selected custom group must name one of the stored groups.
    EXPECT_LT(static_cast<Json::ArrayIndex>(data->customGroupIndex()), groups.size());
    for (Json::ArrayIndex g = 0; g < groups.size(); ++g) {
        // keyColours is asked for all 170 keys of each group; only the first colour's alpha is
        // checked.
        const auto colours = data->keyColours(static_cast<int>(g), 170);
        EXPECT_NE(colours[0].alpha, 0);
    }
    EXPECT_EQ(data->currentObject(), device);
}

TEST_F(DefaultProfileTest, MouseProfileIsComplete)
{
    auto data = load<CMouseProfiledata>("mouse");
    const Json::Value& device = data->currentObject();

    // The factory triples by which the mouse finds its logical buttons.
    const KeyAssignment buttons[] = {{0x10, 0x01, 0x00}, {0x10, 0x02, 0x00}, {0x10, 0x04, 0x00}, {0x10, 0x10, 0x00},
                                     {0x10, 0x08, 0x00}, {0x13, 0x01, 0x00}, {0x13, 0x02, 0x00}, {0x13, 0x03, 0x00},
                                     {0xA0, 0x1B, 0x00}, {0x16, 0x90, 0x01}, {0x14, 0x78, 0x02}};
    const auto keys = data->keyList();
    // The default mouse must list exactly as many keys as the table has triples, in the same
    // order.
    ASSERT_EQ(keys.size(), std::size(buttons));
    for (std::size_t i = 0; i < keys.size(); ++i) {
        EXPECT_EQ(keys[i].defaultAssignment, buttons[i]) << i;
        EXPECT_EQ(keys[i].assignment, buttons[i]) << i;
    }

    const auto stages = data->dpiStages();
    ASSERT_EQ(stages.size(), 5u);
    // The stages are checked in the raw JSON as well, independently of what dpiStages parsed.
    for (const auto& stage : device["DPIStages"]["StageDPIs"])
        expectIntegers(stage, {"StageActive", "StageXY", "StageDPIX", "StageDPIY", "StageColorR", "StageColorG",
                               "StageColorB"});
    EXPECT_LT(data->activeStage(), 5);
    // activeStage is first bounded below 5 so it can index the five parsed stages; the stage it
    // picks must be marked active.
    EXPECT_EQ(stages[static_cast<std::size_t>(data->activeStage())].active, 1);

    expectIntegers(device["SystemStages"],
                   {"DoubleClickTime", "MouseSpeed", "PointerPrecision", "ScorllPage", "WheelScorlllinse"});
    expectIntegers(device["ReportStages"], {"StageActive"});
    EXPECT_LE(highHalf(data->systemWords()[2]), 4); // report rate option 0-4

    const auto corrections = data->corrections();
    ASSERT_FALSE(corrections.empty());
    // Exactly one correction is selected; none and two both fail.
    EXPECT_EQ(std::count_if(corrections.begin(), corrections.end(), [](const auto& c) { return c.select != 0; }), 1);
    for (const auto& correction : corrections)
        EXPECT_FALSE(correction.name.empty());
}

TEST_F(DefaultProfileTest, HeadsetProfileHoldsTheTwelvePresets)
{
    auto data = load<CZa6533Profiledata>("HD");
    // A copy taken before presetCurve runs, so the comparison after the loop shows whether reading
    // the presets changed the object.
    const Json::Value device = data->currentObject();

    expectIntegers(device["SystemSetStages"], {"MagicEnable", "MagicType", "EqType", "CustomEqSeletIndex",
                                               "MicInSelect", "MicInValue", "MicMoniterSelect", "MicMoniterValue"});
    const HeadsetSettings settings = data->headsetSettings();
    // eqType is a 1-based preset number, 1 to 12, matching the loop's range.
    EXPECT_GE(settings.eqType, 1);
    EXPECT_LE(settings.eqType, 12);

    const std::vector<int> presets[12] = {
        {7, 11, 2, -3, -1, 4, 9, 12, 9, 5},     {7, 11, 6, -3, -11, -1, 6, 13, 6, 13},
        {10, 4, 0, -3, -4, -3, -2, -1, 0, 0},   {2, 1, -2, -3, -5, -7, 0, 4, 9, 8},
        {0, 0, 0, 0, 0, 0, 0, 0, 0, 0},         {7, 14, -13, -6, -1, 8, 13, 7, 2, 6},
        {14, 10, 4, 0, -4, -3, -1, 1, 2, 3},    {2, 1, -2, -3, -5, -1, 7, 11, 15, 13},
        {8, 2, -4, -8, 1, 3, 8, 11, 14, 16},    {-3, 4, 10, 0, -11, 3, 9, 13, 6, 0},
        {18, 14, 8, 2, -3, -6, -1, 2, 5, 6},    {2, 1, -2, -4, -8, 4, 12, 16, 18, 15},
    };
    // Types are 1-based while the array is 0-based, so type 1 checks presets[0].
    for (int type = 1; type <= 12; ++type)
        EXPECT_EQ(data->presetCurve(type), presets[type - 1]) << type;
    EXPECT_EQ(data->currentObject(), device); // nothing needed repair

    EXPECT_TRUE(device["CustomEQHzValueInfo"].isArray());
    // The default headset has a custom curve array but no named custom curves.
    EXPECT_TRUE(data->customCurveNames().empty());
}

TEST(DefaultLightNamesTest, ListsTheBuiltInEffectsOfEachDevice)
{
    const Json::Value doc = readjsonFile(kDefaultData / "default_light.json");
    // By light index: keyboard, mouse, mouse pad, headset.
    const std::size_t counts[] = {31, 10, 9, 9};
    for (Json::ArrayIndex light = 0; light < 4; ++light) {
        SCOPED_TRACE(light);
        const auto effects = builtinEffects(doc, light);
        ASSERT_EQ(effects.size(), counts[light]);
        for (Json::ArrayIndex i = 0; i < effects.size(); ++i) {
            EXPECT_FALSE(effects[i].name.empty()) << i;
            // Checks the raw entry rather than the parsed effect, since the flag must be stored as
            // an integer.
            EXPECT_TRUE(doc["DefaultLightName"][light][i]["visible"].isInt()) << i; // flags are 0 or 1
        }
        const auto codes = modeCodes(effects);
        // Putting the codes in a set removes duplicates, so equal sizes mean every code is
        // distinct.
        EXPECT_EQ(std::set<int>(codes.begin(), codes.end()).size(), codes.size()) << "device codes must be distinct";

        const auto areas = areaLightNames(doc, light);
        ASSERT_FALSE(areas.empty());
        // Area names must all be non-empty.
        EXPECT_EQ(std::count(areas.begin(), areas.end(), std::string()), 0);
    }

    // The keyboard's per-key mode and its two host-driven modes.
    const auto keyboard = modeCodes(builtinEffects(doc, 0));
    EXPECT_EQ(keyboard[20], 20);
    // Codes 29 and 30 must appear at indices 29 and 30 and nowhere else. For example, code 29 at
    // index 5 makes the left side true and the right side false.
    for (std::size_t i = 0; i < keyboard.size(); ++i)
        EXPECT_EQ(keyboard[i] == 29 || keyboard[i] == 30, i == 29 || i == 30) << i;
}

} // namespace
} // namespace vantorix
