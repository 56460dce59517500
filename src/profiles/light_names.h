#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include <json/value.h>

namespace vantorix {

// The effect names a device lists on its lighting panel.

// One built-in effect of "default_light.json".
struct BuiltinEffect {
    std::string name;   // "LightName": a language text key
    bool visible = false; // "visible"
    int value = 0;      // "value": the device's own mode code
    bool operator==(const BuiltinEffect&) const = default;
};

// "DefaultLightName"[lightIndex] of the built-in names document; empty when
// absent. Elements that are not objects give unnamed, hidden entries so that
// indices keep counting.
std::vector<BuiltinEffect> builtinEffects(const Json::Value& defaultLight, Json::ArrayIndex lightIndex);

// The "LightName"s of "AreaLightName"[lightIndex] (lighting zones).
std::vector<std::string> areaLightNames(const Json::Value& defaultLight, Json::ArrayIndex lightIndex);

// The "LightName"s of "LightInfo"[index] of a lighting config document
// ("orbex_light.config"): the user effects.
std::vector<std::string> userEffectNames(const Json::Value& lightConfig, Json::ArrayIndex index);

// The "value"s of the built-in effects: the list that turns an effect index
// into the device's mode code and back.
std::vector<int> modeCodes(const std::vector<BuiltinEffect>& effects);

} // namespace vantorix
