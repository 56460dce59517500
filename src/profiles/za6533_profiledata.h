#pragma once

#include <optional>
#include <span>
#include <string>
#include <vector>

#include "basic_profiledata.h"

namespace vantorix {

inline constexpr int kEqBandCount = 10;
// Equaliser type of the custom curve; types 1-12 are the presets.
inline constexpr int kCustomEqType = 13;

// Index into "EQHzValueInfo" of equaliser type `eqType`: 1-12 map to
// themselves, 13 (the custom curve) has none, and every other type (0, above
// 13, negative) uses preset 1.
std::optional<Json::ArrayIndex> eqPresetIndex(int eqType);

// The user's custom equaliser curves and their names, as the profile holds
// them ("CustomEQHzValueInfo", "CustomEQNameInfo").
struct CustomCurveSections {
    Json::Value curves;
    Json::Value names;
};

// The headset's profile data: the common sections plus "SystemSetStages",
// the preset and custom equaliser curves and the custom curve names.
class CZa6533Profiledata : public CBasicProfiledata {
public:
    // Custom curves beyond this index (and negative ones, "none selected")
    // are refused; the page keeps at most twenty.
    static constexpr int kMaxCustomCurves = 256;

    // "SystemSetStages"; all zero when absent. Writing sets all eight.
    HeadsetSettings headsetSettings();
    void setHeadsetSettings(const HeadsetSettings& settings);

    // The ten band values of equaliser type `eqType` ("EQHzValueInfo"). Type
    // 13 reads as an empty list and is never written. Missing curves or
    // bands are created with "value" 0 and read as 0.
    std::vector<int> presetCurve(int eqType);
    void setPresetCurve(int eqType, std::span<const int> bands);

    // The same for custom curve `index` ("CustomEQHzValueInfo"); an invalid
    // index reads empty and writes nothing.
    std::vector<int> customCurve(int index);
    void setCustomCurve(int index, std::span<const int> bands);

    // "CustomEQNameInfo" names in array order; writing replaces the array.
    std::vector<std::string> customCurveNames();
    void setCustomCurveNames(std::span<const std::string> names);

    // Both custom sections whole, to carry them over a restore of defaults.
    CustomCurveSections customCurveSections() const;
    void setCustomCurveSections(const CustomCurveSections& sections);

private:
    std::vector<int> readCurve(std::string_view key, Json::ArrayIndex index);
    void writeCurve(std::string_view key, Json::ArrayIndex index, std::span<const int> bands);

    HeadsetSettings m_settings;
    std::vector<std::string> m_customNames;
};

} // namespace vantorix
