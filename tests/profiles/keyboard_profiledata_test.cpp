/*
 * Checks how CKeyboardProfiledata reads and writes a keyboard device object inside a profile file:
 * system stages packed into three words, frame interval, custom group index and per-key colour
 * groups. The fixture writes a one-device file, points the data at it and loads the device, so
 * each test works on that device's currentObject. Reading a colour group repairs the tree in
 * memory, and SaveCurrent writes the repair back.
 */
#include "profiles/keyboard_profiledata.h"

#include <gtest/gtest.h>

#include "profiles/json_file.h"
#include "test_folder.h"

namespace vantorix {
namespace {

using testing::json;
using testing::TestFolder;

class KeyboardProfiledataTest : public ::testing::Test {
protected:
    void load(std::string_view device)
    {
        // The device text becomes the only element of the Device array.
        writejsonFile(m_path, json(std::string(R"({"Device":[)") + std::string(device) + "]}"));
        m_data.setProfilePath(m_path);
        m_data.LoadDeviceObject(m_path);
    }
    const Json::Value& group(Json::ArrayIndex g) { return m_data.currentObject()["CustomLightMode"]["LightColorInfo"][g]; }

    TestFolder m_folder;
    // Declared after m_folder, whose constructor must run first because this path is built from
    // it.
    const std::filesystem::path m_path = m_folder / "p1.Json";
    CKeyboardProfiledata m_data;
};

TEST_F(KeyboardProfiledataTest, SystemStagesPackIntoThreeWords)
{
    load(R"({"SystemStages":{"Repeat":20,"RepeatDelay":3,"Key6Flag":1,"PollingRate":2,"WFlag":0,"WinFlag":1,
                             "Other":5}})");
    // Each word holds one field in the high half and one in the low half: RepeatDelay 3 over
    // Repeat 20, PollingRate 2 over Key6Flag 1, and WinFlag 1 over WFlag 0.
    EXPECT_EQ(m_data.systemWords(), (SystemWords{3u << 16 | 20, 2u << 16 | 1, 1u << 16 | 0}));

    // packHalves takes the low half first, so packHalves(30, 0) sets Repeat 30 and RepeatDelay 0;
    // the Other key is left as it was.
    m_data.setSystemWords({packHalves(30, 0), packHalves(0, 3), packHalves(1, 0)});
    EXPECT_EQ(m_data.currentObject()["SystemStages"],
              json(R"({"Repeat":30,"RepeatDelay":0,"Key6Flag":0,"PollingRate":3,"WFlag":1,"WinFlag":0,"Other":5})"));

    load("{}");
    // With no SystemStages object every word reads as zero.
    EXPECT_EQ(m_data.systemWords(), SystemWords{});
}

TEST_F(KeyboardProfiledataTest, FrameIntervalAndGroupIndex)
{
    load(R"({"FrameIntervalTime":120,"CustomLightMode":{"CustomLightModeGroupIndex":2}})");
    EXPECT_EQ(m_data.frameInterval(), 120);
    EXPECT_EQ(m_data.customGroupIndex(), 2);
    m_data.setFrameInterval(40);
    m_data.setCustomGroupIndex(3);
    EXPECT_EQ(m_data.frameInterval(), 40);
    EXPECT_EQ(m_data.customGroupIndex(), 3);

    load(R"({"FrameIntervalTime":"fast"})");
    // A non-numeric value reads as 0, and so does a missing group index.
    EXPECT_EQ(m_data.frameInterval(), 0);
    EXPECT_EQ(m_data.customGroupIndex(), 0);
}

TEST_F(KeyboardProfiledataTest, ReadingAnAbsentGroupRepairsTheTree)
{
    load(R"({"CustomLightMode":{"CustomLightModeGroupIndex":0}})");
    // Reading group 3 of a tree with no LightColorInfo creates that group with 20 zeroed elements.
    const auto colours = m_data.keyColours(3, 20);
    EXPECT_EQ(colours, std::vector<KeyColour>(20));
    ASSERT_EQ(group(3).size(), 20u);
    for (const auto& element : group(3))
        EXPECT_EQ(element, json(R"({"Red":0,"Green":0,"Blue":0,"Alpha":0})"));
    EXPECT_EQ(m_data.currentObject()["CustomLightMode"]["CustomLightModeGroupIndex"].asInt(), 0);

    // The repair reaches the disk with the next save.
    m_data.SaveCurrent();
    EXPECT_EQ(readjsonFile(m_path)["Device"][0]["CustomLightMode"]["LightColorInfo"][3].size(), 20u);
}

TEST_F(KeyboardProfiledataTest, ReadingFillsOnlyTheMissingElements)
{
    load(R"({"CustomLightMode":{"LightColorInfo":[[{"Red":1,"Green":2,"Blue":3,"Alpha":255},null,
                                                   {"Red":9},"bad"]]}})");
    const auto colours = m_data.keyColours(0, 6);
    // null and "bad" read as zero colours, and a partial object fills its absent channels with 0.
    EXPECT_EQ(colours, (std::vector<KeyColour>{{1, 2, 3, 255}, {}, {9, 0, 0, 0}, {}, {}, {}}));
    EXPECT_EQ(group(0).size(), 6u);
    EXPECT_EQ(group(0)[2], json(R"({"Red":9})")); // present elements are not touched
    EXPECT_EQ(group(0)[3], json(R"({"Red":0,"Green":0,"Blue":0,"Alpha":0})"));
}

TEST_F(KeyboardProfiledataTest, WritingAGroupSetsEveryGivenKey)
{
    load(R"({"CustomLightMode":{"LightColorInfo":[[],[{"Red":5,"Extra":1},{},{},{}]]}})");
    // Only two colours are given for a four-element group; the other elements keep their contents
    // and the size stays 4.
    m_data.setKeyColours(1, std::vector<KeyColour>{{10, 20, 30, 40}, {50, 60, 70, 80}});
    EXPECT_EQ(m_data.keyColours(1, 4), (std::vector<KeyColour>{{10, 20, 30, 40}, {50, 60, 70, 80}, {}, {}}));
    EXPECT_EQ(group(1).size(), 4u);
}

TEST_F(KeyboardProfiledataTest, InvalidGroupsAreRefused)
{
    load("{}");
    // Below zero, exactly kMaxColourGroups and far past it are all refused: reads return empty and
    // writes leave the tree as {}.
    for (int g : {-1, CKeyboardProfiledata::kMaxColourGroups, 1000000}) {
        EXPECT_TRUE(m_data.keyColours(g, 170).empty());
        m_data.setKeyColours(g, std::vector<KeyColour>(3));
    }
    EXPECT_EQ(m_data.currentObject(), json("{}"));
}

} // namespace
} // namespace vantorix
