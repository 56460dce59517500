/*
 * Tests CZa6533Profiledata, which loads the device object from a profile's "Device" array and
 * offers typed access to it. Eight headset settings live under "SystemSetStages". Preset equaliser
 * curves live under "EQHzValueInfo" and are chosen through eqPresetIndex. Custom curves under
 * "CustomEQHzValueInfo" are indexed directly, and their names sit under "CustomEQNameInfo". Each
 * fixture test writes a document with load, then checks both the returned values and the edited
 * JSON through currentObject; curves always come back as ten band values.
 */
#include "profiles/za6533_profiledata.h"

#include <gtest/gtest.h>

#include "profiles/json_file.h"
#include "test_folder.h"

namespace vantorix {
namespace {

using testing::json;
using testing::TestFolder;

class Za6533ProfiledataTest : public ::testing::Test {
protected:
    // Wraps the device text in {"Device":[...]}, writes it to p1.Json and reloads it, so each call
    // replaces the previous state.
    void load(std::string_view device)
    {
        writejsonFile(m_path, json(std::string(R"({"Device":[)") + std::string(device) + "]}"));
        m_data.LoadDeviceObject(m_path);
    }
    const Json::Value& presets() { return m_data.currentObject()["EQHzValueInfo"]; }

    // Builds bands in the stored form, one {"value": n} object per number. append returns the new
    // element, whose value is then overwritten with n.
    static Json::Value curve(std::initializer_list<int> values)
    {
        Json::Value bands(Json::arrayValue);
        for (int v : values)
            bands.append(json(R"({"value":0})"))["value"] = v;
        return bands;
    }

    TestFolder m_folder;
    const std::filesystem::path m_path = m_folder / "p1.Json";
    CZa6533Profiledata m_data;
};

// Types 1 to 12 map to their own preset, and 13 maps to none. Every other type, including 0,
// negative values and large values, falls back to preset 1.
TEST(EqPresetIndexTest, MapsEqualiserTypesToPresets)
{
    const struct {
        int type;
        std::optional<Json::ArrayIndex> preset;
    } rows[] = {{0, 1}, {1, 1}, {2, 2}, {12, 12}, {13, std::nullopt}, {14, 1}, {200, 1}, {-1, 1}};
    for (const auto& row : rows)
        EXPECT_EQ(eqPresetIndex(row.type), row.preset) << row.type;
}

TEST_F(Za6533ProfiledataTest, SettingsReadAndWriteAllEight)
{
    load(R"({"SystemSetStages":{"MagicEnable":1,"MagicType":3,"EqType":13,"CustomEqSeletIndex":2,
                                "MicInSelect":1,"MicInValue":80,"MicMoniterSelect":0,"MicMoniterValue":55}})");
    // The HeadsetSettings fields follow the key order shown: MagicEnable, MagicType, EqType,
    // CustomEqSeletIndex, MicInSelect, MicInValue, MicMoniterSelect, MicMoniterValue.
    EXPECT_EQ(m_data.headsetSettings(), (HeadsetSettings{1, 3, 13, 2, 1, 80, 0, 55}));

    m_data.setHeadsetSettings({0, 4, 5, -1, 0, 10, 1, 20});
    EXPECT_EQ(m_data.currentObject()["SystemSetStages"],
              json(R"({"MagicEnable":0,"MagicType":4,"EqType":5,"CustomEqSeletIndex":-1,
                       "MicInSelect":0,"MicInValue":10,"MicMoniterSelect":1,"MicMoniterValue":20})"));

    // A device with no "SystemSetStages" gives default-constructed settings.
    load("{}");
    EXPECT_EQ(m_data.headsetSettings(), HeadsetSettings{});
}

TEST_F(Za6533ProfiledataTest, TypeZeroAndTypesAboveThirteenUsePresetOne)
{
    Json::Value device;
    // The preset curves sit at indices 1 and 2, and index 0 of EQHzValueInfo is left null.
    device["EQHzValueInfo"][1] = curve({1, 2, 3, 4, 5, 6, 7, 8, 9, 10});
    device["EQHzValueInfo"][2] = curve({-1, -2, -3, -4, -5, -6, -7, -8, -9, -10});
    load(jsonFileText(device));

    const std::vector<int> first{1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
    EXPECT_EQ(m_data.presetCurve(0), first);
    EXPECT_EQ(m_data.presetCurve(14), first);
    EXPECT_EQ(m_data.presetCurve(2), (std::vector<int>{-1, -2, -3, -4, -5, -6, -7, -8, -9, -10}));

    // Type 20 falls back to preset 1, so the write lands in presets()[1].
    m_data.setPresetCurve(20, std::vector<int>(10, 6));
    EXPECT_EQ(presets()[1], curve({6, 6, 6, 6, 6, 6, 6, 6, 6, 6}));
}

TEST_F(Za6533ProfiledataTest, TheCustomTypeHasNoPresetCurve)
{
    load(R"({"EQHzValueInfo":[]})");
    const Json::Value before = m_data.currentObject();
    // kCustomEqType has no preset curve: reading returns empty, and writing leaves the document
    // unchanged.
    EXPECT_TRUE(m_data.presetCurve(kCustomEqType).empty());
    m_data.setPresetCurve(kCustomEqType, std::vector<int>(10, 3));
    EXPECT_EQ(m_data.currentObject(), before);
}

TEST_F(Za6533ProfiledataTest, ReadingAMissingCurveCreatesItWithZeros)
{
    // Preset 1 has one good band, one null band and one band with a non-numeric value. Reading
    // turns the null band into a zero band and pads the curve to ten bands. It reads "x" as 0 but
    // leaves that band as written.
    load(R"({"EQHzValueInfo":[[],[{"value":4},null,{"value":"x"}]]})");
    EXPECT_EQ(m_data.presetCurve(1), (std::vector<int>{4, 0, 0, 0, 0, 0, 0, 0, 0, 0}));
    EXPECT_EQ(presets()[1][1], json(R"({"value":0})"));
    EXPECT_EQ(presets()[1][2], json(R"({"value":"x"})")); // present bands are not rewritten
    EXPECT_EQ(presets()[1].size(), 10u);

    // Preset 7 is absent, so reading it creates ten zero bands; a read here changes the document.
    EXPECT_EQ(m_data.presetCurve(7), std::vector<int>(10, 0));
    EXPECT_EQ(presets()[7], curve({0, 0, 0, 0, 0, 0, 0, 0, 0, 0}));
}

TEST_F(Za6533ProfiledataTest, CustomCurvesAreIndexedWithoutMapping)
{
    load("{}");
    // The eleven-value curve is cut to ten, and the one-value curve is padded with zeros. Writing
    // index 13 grows the array to fourteen entries.
    m_data.setCustomCurve(0, std::vector<int>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11});
    m_data.setCustomCurve(13, std::vector<int>{5});
    EXPECT_EQ(m_data.customCurve(0), (std::vector<int>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10}));
    EXPECT_EQ(m_data.customCurve(13), (std::vector<int>{5, 0, 0, 0, 0, 0, 0, 0, 0, 0}));
    EXPECT_EQ(m_data.currentObject()["CustomEQHzValueInfo"].size(), 14u);

    // "None selected" and indices no page can make are refused.
    const Json::Value before = m_data.currentObject();
    // -1 means no custom curve is selected, and kMaxCustomCurves is the first index past the
    // range. Two billion checks that a huge index is refused instead of growing the array.
    for (int index : {-1, CZa6533Profiledata::kMaxCustomCurves, 2000000000}) {
        EXPECT_TRUE(m_data.customCurve(index).empty());
        m_data.setCustomCurve(index, std::vector<int>(10, 1));
    }
    EXPECT_EQ(m_data.currentObject(), before);
}

TEST_F(Za6533ProfiledataTest, CustomNamesAreReplacedAsAWhole)
{
    load(R"({"CustomEQNameInfo":[{"Name":"Bass"},{"Name":"Voice"},{"Name":"Old"}]})");
    EXPECT_EQ(m_data.customCurveNames(), (std::vector<std::string>{"Bass", "Voice", "Old"}));

    // The name list is replaced as a whole, so the old third name "Old" is dropped.
    m_data.setCustomCurveNames(std::vector<std::string>{"Voice", "Bass"});
    EXPECT_EQ(m_data.currentObject()["CustomEQNameInfo"], json(R"([{"Name":"Voice"},{"Name":"Bass"}])"));
    EXPECT_EQ(m_data.customCurveNames(), (std::vector<std::string>{"Voice", "Bass"}));
}

} // namespace
} // namespace vantorix
