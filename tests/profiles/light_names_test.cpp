/*
 * Checks that reading light names from JSON keeps one result per array slot. A malformed entry
 * gives an empty name, false and 0. A device that is not a list, or lies past the end, gives an
 * empty result.
 */
#include "profiles/light_names.h"

#include <gtest/gtest.h>

#include "test_folder.h"

namespace vantorix {
namespace {

using testing::json;

TEST(LightNamesTest, MalformedEntriesKeepTheirPlace)
{
    const Json::Value doc = json(R"({
        "DefaultLightName":[[{"LightName":"light_mode_wave","visible":1,"value":4},
                             null,
                             {"LightName":7,"visible":"yes","value":"2"},
                             {"LightName":"light_mode_off","visible":true,"value":9}],
                            "not a list"],
        "AreaLightName":[[{"LightName":"light_area_all"},{}]]})");

    // The null entry and the entry with wrongly typed members both become the default. The string
    // "2" is not read as a number. Both 1 and true read as visible.
    const std::vector<BuiltinEffect> expected{
        {"light_mode_wave", true, 4}, {"", false, 0}, {"", false, 0}, {"light_mode_off", true, 9}};
    EXPECT_EQ(builtinEffects(doc, 0), expected);
    EXPECT_EQ(modeCodes(expected), (std::vector<int>{4, 0, 0, 9}));
    // Device 1 is a string, not a list, and device 5 lies past the two devices. Both give nothing.
    EXPECT_TRUE(builtinEffects(doc, 1).empty());
    EXPECT_TRUE(builtinEffects(doc, 5).empty());
    EXPECT_EQ(areaLightNames(doc, 0), (std::vector<std::string>{"light_area_all", ""}));
    EXPECT_TRUE(areaLightNames(json("[]"), 0).empty());
}

TEST(LightNamesTest, UserEffectsComeFromTheLightingConfig)
{
    const Json::Value config = json(R"({"LightInfo":[[{"LightName":"Fire","Guid":"a"}],
                                                    [{"LightName":"Ice","Guid":"b"},{"Guid":"c"}]]})");
    EXPECT_EQ(userEffectNames(config, 0), std::vector<std::string>{"Fire"});
    // The entry without "LightName" still takes a place, as an empty name.
    EXPECT_EQ(userEffectNames(config, 1), (std::vector<std::string>{"Ice", ""}));
    EXPECT_TRUE(userEffectNames(Json::Value(), 0).empty());
}

} // namespace
} // namespace vantorix
