/*
 * Tests how CMouseProfiledata reads and writes the DPI stages, the packed system words and the
 * correction presets of a device object. The fixture's load writes the given object into a
 * one-element "Device" array in a temporary file and loads it. Loading again reads over the state
 * that earlier setters left. The setters then write into currentObject, which the tests inspect.
 */
#include "profiles/mouse_profiledata.h"

#include <gtest/gtest.h>

#include "profiles/json_file.h"
#include "test_folder.h"

namespace vantorix {
namespace {

using testing::json;
using testing::TestFolder;

class MouseProfiledataTest : public ::testing::Test {
protected:
    void load(std::string_view device)
    {
        // Each call rewrites the same file before loading it, so a test can load several documents
        // one after another.
        writejsonFile(m_path, json(std::string(R"({"Device":[)") + std::string(device) + "]}"));
        m_data.LoadDeviceObject(m_path);
    }

    TestFolder m_folder;
    const std::filesystem::path m_path = m_folder / "p1.Json";
    CMouseProfiledata m_data;
};

// Stage i is active, has DPI 10*i on both axes and has 255 as its last value. The members follow
// the order StageActive, StageXY, StageDPIX, StageDPIY, StageColorR, StageColorG, StageColorB, as
// the expected values below show.
std::vector<DpiStage> fiveStages()
{
    std::vector<DpiStage> stages;
    for (std::uint16_t i = 0; i < 5; ++i)
        stages.push_back({1, 0, static_cast<std::uint16_t>(10 * i), static_cast<std::uint16_t>(10 * i), 0, 0, 255});
    return stages;
}

TEST_F(MouseProfiledataTest, LoadingFewerStagesMergesIntoTheList)
{
    load("{}");
    m_data.setDpiStages(fiveStages());

    // The file lists two stages, so only the first two of the five set before are replaced, and
    // stages 2 to 4 keep their values.
    load(R"({"DPIStages":{"StageActive":1,"StageDPIs":[
        {"StageActive":0,"StageXY":1,"StageDPIX":70000,"StageDPIY":48,"StageColorR":255,"StageColorG":1,"StageColorB":2},
        {"StageActive":7}]}})");
    auto expected = fiveStages();
    // 70000 does not fit in 16 bits, so the low half is kept: 70000 - 65536 = 4464.
    expected[0] = {0, 1, 70000 & 0xFFFF, 48, 255, 1, 2};
    // A member that is absent reads as 0, and StageActive 7 is stored as 1.
    expected[1] = {1, 0, 0, 0, 0, 0, 0};
    EXPECT_EQ(m_data.dpiStages(), expected);
    EXPECT_EQ(m_data.activeStage(), 1);
}

TEST_F(MouseProfiledataTest, WritingStagesWritesAllSevenMembers)
{
    // The file holds six stage entries. Setting two stages overwrites only the first two, so the
    // sixth keeps its StageDPIX of 9.
    load(R"({"DPIStages":{"StageActive":2,"StageDPIs":[{},{},{},{},{},{"StageDPIX":9}]}})");
    const std::vector<DpiStage> stages{{1, 1, 300, 400, 1, 2, 3}, {0, 0, 65535, 0, 0, 0, 0}};
    m_data.setDpiStages(stages);
    m_data.setActiveStage(4);

    const Json::Value& list = m_data.currentObject()["DPIStages"]["StageDPIs"];
    EXPECT_EQ(list[0], json(R"({"StageActive":1,"StageXY":1,"StageDPIX":300,"StageDPIY":400,
                               "StageColorR":1,"StageColorG":2,"StageColorB":3})"));
    EXPECT_EQ(list[1]["StageDPIX"].asInt(), 65535);
    EXPECT_EQ(list[5]["StageDPIX"].asInt(), 9);
    EXPECT_EQ(m_data.currentObject()["DPIStages"]["StageActive"].asInt(), 4);
}

TEST_F(MouseProfiledataTest, SystemWordsIncludeTheReportRate)
{
    load(R"({"SystemStages":{"DoubleClickTime":500,"MouseSpeed":10,"PointerPrecision":1,"ScorllPage":1,
                             "WheelScorlllinse":3},"ReportStages":{"StageActive":4}})");
    // Each word puts one setting in the high 16 bits and another in the low 16 bits. MouseSpeed 10
    // over DoubleClickTime 500 gives 655860. The third word pairs the report rate's StageActive
    // with WheelScorlllinse.
    EXPECT_EQ(m_data.systemWords(), (SystemWords{10u << 16 | 500, 1u << 16 | 1, 4u << 16 | 3}));

    // packHalves takes the low half first: packHalves(400, 12) writes DoubleClickTime 400 and
    // MouseSpeed 12.
    m_data.setSystemWords({packHalves(400, 12), packHalves(0, 0), packHalves(5, 2)});
    EXPECT_EQ(m_data.currentObject()["SystemStages"],
              json(R"({"DoubleClickTime":400,"MouseSpeed":12,"PointerPrecision":0,"ScorllPage":0,"WheelScorlllinse":5})"));
    // The high half of the third word goes to its own "ReportStages" section.
    EXPECT_EQ(m_data.currentObject()["ReportStages"], json(R"({"StageActive":2})"));
}

TEST_F(MouseProfiledataTest, MissingSectionsReadAsZeroWords)
{
    load(R"({"SystemStages":{"WheelScorlllinse":3}})");
    // The members that are absent read as 0, so only the low half of the third word is set.
    EXPECT_EQ(m_data.systemWords(), (SystemWords{0, 0, 3}));
    // Without "SystemStages" the report rate is not read either.
    load(R"({"ReportStages":{"StageActive":4}})");
    EXPECT_EQ(m_data.systemWords(), SystemWords{});
}

TEST_F(MouseProfiledataTest, CorrectionPresetsAreReadAsTheyStand)
{
    load(R"({"CorrectInfo":[{"CorrectName":"Low","CorrectPixThresh":4,"CorrectMinSq":2,"CorrectSelect":1},
                            {"CorrectName":5}]})");
    // The numeric members come first and the name last. The non-string name 5 reads as "", and the
    // missing numbers read as 0.
    EXPECT_EQ(m_data.corrections(), (std::vector<CorrectionEntry>{{4, 2, 1, "Low"}, {0, 0, 0, ""}}));
}

} // namespace
} // namespace vantorix
