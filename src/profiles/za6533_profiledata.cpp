/*
 * Maps the headset's settings, its preset and custom equaliser curves and the custom curve names
 * onto sections of the profile document. Getters read through section() and setters write through
 * sectionSlot(). The curve getters also go through sectionSlot, so reading a curve can add missing
 * parts to the document. m_settings and m_customNames keep a copy of what was last read or
 * written, and setCustomCurveSections refreshes the name copy after it replaces the section.
 */
#include "za6533_profiledata.h"

#include <algorithm>
#include <array>

#include "json_get.h"

namespace vantorix {
namespace {

constexpr std::string_view kSystemSetStages = "SystemSetStages";
constexpr std::string_view kPresetCurves = "EQHzValueInfo";
constexpr std::string_view kCustomCurves = "CustomEQHzValueInfo";
constexpr std::string_view kCustomNames = "CustomEQNameInfo";
constexpr std::string_view kBandValue = "value";
constexpr std::string_view kName = "Name";

struct SettingField {
    std::string_view key;
    int HeadsetSettings::*member;
};

// Reading and writing both walk this one table, so a key or member changed here changes both
// directions alike; keys are matched exactly as spelled.
constexpr std::array<SettingField, 8> kSettingFields{{
    {"MagicEnable", &HeadsetSettings::magicEnable},
    {"MagicType", &HeadsetSettings::magicType},
    {"EqType", &HeadsetSettings::eqType},
    {"CustomEqSeletIndex", &HeadsetSettings::customEqSelectIndex},
    {"MicInSelect", &HeadsetSettings::micInSelect},
    {"MicInValue", &HeadsetSettings::micInValue},
    {"MicMoniterSelect", &HeadsetSettings::micMonitorSelect},
    {"MicMoniterValue", &HeadsetSettings::micMonitorValue},
}};

// Accepts 0 to kMaxCustomCurves-1: -1 and 256 give nothing, and 5 gives slot 5.
std::optional<Json::ArrayIndex> customIndex(int index)
{
    if (index < 0 || index >= CZa6533Profiledata::kMaxCustomCurves)
        return std::nullopt;
    return static_cast<Json::ArrayIndex>(index);
}

} // namespace

// Element 0 of the preset array is never chosen: 0, 14 and -3 all fall back to 1, and only 13
// yields nothing.
std::optional<Json::ArrayIndex> eqPresetIndex(int eqType)
{
    if (eqType == kCustomEqType)
        return std::nullopt;
    if (eqType >= 1 && eqType <= 12)
        return static_cast<Json::ArrayIndex>(eqType);
    return 1;
}

HeadsetSettings CZa6533Profiledata::headsetSettings()
{
    // Cleared first, so any member the table does not list reads as its default rather than as a
    // stale value.
    m_settings = {};
    const Json::Value& stages = section(kSystemSetStages);
    for (const auto& field : kSettingFields)
        m_settings.*field.member = jsonInt(stages, field.key);
    return m_settings;
}

void CZa6533Profiledata::setHeadsetSettings(const HeadsetSettings& settings)
{
    m_settings = settings;
    Json::Value& stages = sectionSlot(kSystemSetStages);
    for (const auto& field : kSettingFields)
        jsonSlot(stages, field.key) = settings.*field.member;
}

std::vector<int> CZa6533Profiledata::readCurve(std::string_view key, Json::ArrayIndex index)
{
    // Reaches the curve through the writable sectionSlot and jsonSlot, so a read can add the
    // section, the curve and its bands to the document.
    Json::Value& curve = jsonMakeArray(jsonSlot(jsonMakeArray(sectionSlot(key)), index));
    // The result always has kEqBandCount entries, whatever the stored curve holds.
    std::vector<int> bands(kEqBandCount, 0);
    for (Json::ArrayIndex b = 0; b < bands.size(); ++b) {
        Json::Value& band = jsonSlot(curve, b);
        // A band that is not an object is replaced in the document itself by one with "value" 0,
        // so later reads and writes find an object.
        if (!band.isObject()) {
            band = Json::Value(Json::objectValue);
            band[std::string(kBandValue)] = 0;
        }
        bands[b] = jsonInt(band, kBandValue);
    }
    return bands;
}

void CZa6533Profiledata::writeCurve(std::string_view key, Json::ArrayIndex index, std::span<const int> bands)
{
    Json::Value& curve = jsonMakeArray(jsonSlot(jsonMakeArray(sectionSlot(key)), index));
    // At most ten bands are written: 12 values write bands 0-9, while 4 values write bands 0-3 and
    // leave bands 4-9 as stored.
    const auto count = std::min<std::size_t>(bands.size(), kEqBandCount);
    for (Json::ArrayIndex b = 0; b < count; ++b)
        jsonSlot(jsonSlot(curve, b), kBandValue) = bands[b];
}

std::vector<int> CZa6533Profiledata::presetCurve(int eqType)
{
    const auto index = eqPresetIndex(eqType);
    return index ? readCurve(kPresetCurves, *index) : std::vector<int>{};
}

void CZa6533Profiledata::setPresetCurve(int eqType, std::span<const int> bands)
{
    if (const auto index = eqPresetIndex(eqType))
        writeCurve(kPresetCurves, *index, bands);
}

std::vector<int> CZa6533Profiledata::customCurve(int index)
{
    const auto slot = customIndex(index);
    return slot ? readCurve(kCustomCurves, *slot) : std::vector<int>{};
}

void CZa6533Profiledata::setCustomCurve(int index, std::span<const int> bands)
{
    if (const auto slot = customIndex(index))
        writeCurve(kCustomCurves, *slot, bands);
}

std::vector<std::string> CZa6533Profiledata::customCurveNames()
{
    const Json::Value& list = section(kCustomNames);
    // Sized from the section first, and each entry fills its own position, so the names keep their
    // array indexes.
    m_customNames.assign(jsonSize(list), std::string());
    for (Json::ArrayIndex i = 0; i < m_customNames.size(); ++i)
        m_customNames[i] = jsonText(list[i], kName);
    return m_customNames;
}

void CZa6533Profiledata::setCustomCurveNames(std::span<const std::string> names)
{
    m_customNames.assign(names.begin(), names.end());
    Json::Value list(Json::arrayValue);
    for (const auto& name : names) {
        Json::Value element(Json::objectValue);
        element[std::string(kName)] = name;
        list.append(std::move(element));
    }
    // Replaces the whole section, so any other keys the old entries held are dropped.
    sectionSlot(kCustomNames) = std::move(list);
}

CustomCurveSections CZa6533Profiledata::customCurveSections() const
{
    return {section(kCustomCurves), section(kCustomNames)};
}

void CZa6533Profiledata::setCustomCurveSections(const CustomCurveSections& sections)
{
    // A null section, as read when it was absent, is stored as an empty array, so both sections
    // exist afterwards.
    sectionSlot(kCustomCurves) = sections.curves.isNull() ? Json::Value(Json::arrayValue) : sections.curves;
    sectionSlot(kCustomNames) = sections.names.isNull() ? Json::Value(Json::arrayValue) : sections.names;
    customCurveNames(); // the kept name list follows the section
}

} // namespace vantorix
