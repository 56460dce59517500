/*
 * Pulls lighting effect names and mode codes out of JSON documents. Each function takes one
 * indexed array from a named member and converts its elements in order, so vector positions equal
 * array indices. modeCodes then projects the built-in effects onto their device codes.
 */
#include "light_names.h"

#include "json_get.h"

namespace vantorix {
namespace {

std::vector<std::string> namesOf(const Json::Value& list)
{
    // The vector is sized from the array before filling, so each position matches its array index.
    std::vector<std::string> names(jsonSize(list));
    for (Json::ArrayIndex i = 0; i < names.size(); ++i)
        names[i] = jsonText(list[i], "LightName");
    return names;
}

} // namespace

std::vector<BuiltinEffect> builtinEffects(const Json::Value& defaultLight, Json::ArrayIndex lightIndex)
{
    const Json::Value& list = jsonElement(jsonMember(defaultLight, "DefaultLightName"), lightIndex);
    std::vector<BuiltinEffect> effects(jsonSize(list));
    for (Json::ArrayIndex i = 0; i < effects.size(); ++i)
        effects[i] = {jsonText(list[i], "LightName"), jsonFlag(list[i], "visible"), jsonInt(list[i], "value")};
    return effects;
}

std::vector<std::string> areaLightNames(const Json::Value& defaultLight, Json::ArrayIndex lightIndex)
{
    return namesOf(jsonElement(jsonMember(defaultLight, "AreaLightName"), lightIndex));
}

std::vector<std::string> userEffectNames(const Json::Value& lightConfig, Json::ArrayIndex index)
{
    return namesOf(jsonElement(jsonMember(lightConfig, "LightInfo"), index));
}

std::vector<int> modeCodes(const std::vector<BuiltinEffect>& effects)
{
    std::vector<int> codes;
    codes.reserve(effects.size());
    // codes[i] is effects[i].value: with values {0, 5, 7}, effect index 1 maps to code 5.
    for (const auto& effect : effects)
        codes.push_back(effect.value);
    return codes;
}

} // namespace vantorix
