#include "audio_style_set.h"

#include <algorithm>

namespace vantorix {
namespace {

constexpr char kInfoKey[] = "AudioLightInfo";
constexpr char kSelectedKey[] = "nAudioStyle";
// The default group names, in the language the files have always used.
constexpr std::array<const char*, AudioStyleSet::kStyles> kDefaultNames = {"第一组", "第二组", "第三组", "第四组"};

std::string nameKey(int group)
{
    return "nStyleName" + std::to_string(group + 1);
}

std::string componentKey(char component, int group)
{
    return std::string("nStyle") + component + std::to_string(group);
}

std::uint8_t byteOf(const Json::Value& info, const std::string& key)
{
    // Only whole numbers that fit 64 bits are converted; anything else would
    // make the conversion throw.
    const Json::Value& value = info[key];
    if (value.isInt64())
        return static_cast<std::uint8_t>(value.asInt64() & 0xFF);
    if (value.isUInt64())
        return static_cast<std::uint8_t>(value.asUInt64() & 0xFF);
    return 0;
}

} // namespace

std::string defaultStyleName(int group)
{
    return kDefaultNames[static_cast<std::size_t>(std::clamp(group, 0, AudioStyleSet::kStyles - 1))];
}

AudioStyleSet ReadAudioStyleSet(const Json::Value& document)
{
    AudioStyleSet set;
    if (!document.isObject() || !document[kInfoKey].isObject())
        return set;
    const Json::Value& info = document[kInfoKey];
    set.selected = byteOf(info, kSelectedKey);
    for (int k = 0; k < AudioStyleSet::kStyles; ++k) {
        const Json::Value& name = info[nameKey(k)];
        set.names[k] = name.isString() ? name.asString() : std::string();
        set.colours[k] = {byteOf(info, componentKey('R', k)), byteOf(info, componentKey('G', k)),
                          byteOf(info, componentKey('B', k))};
    }
    return set;
}

void WriteAudioStyleSet(const AudioStyleSet& set, Json::Value& document)
{
    // A document or member of another type is replaced: indexing it would throw.
    if (!document.isObject())
        document = Json::Value(Json::objectValue);
    Json::Value& info = document[kInfoKey];
    if (!info.isObject())
        info = Json::Value(Json::objectValue);
    info[kSelectedKey] = set.selected;
    for (int k = 0; k < AudioStyleSet::kStyles; ++k) {
        info[nameKey(k)] = set.names[k];
        info[componentKey('R', k)] = set.colours[k].red;
        info[componentKey('G', k)] = set.colours[k].green;
        info[componentKey('B', k)] = set.colours[k].blue;
    }
}

std::array<std::int32_t, audio_capture::kStyleColourSize> styleColourBlock(const AudioStyleSet& set)
{
    std::array<std::int32_t, audio_capture::kStyleColourSize> block{};
    // A selection out of range sends the first group, as the window shows it.
    const std::size_t k = set.selected < AudioStyleSet::kStyles ? set.selected : 0;
    const Rgb colour = set.colours[k];
    block[0] = colour.red;
    block[1] = colour.green == 0 ? 1 : colour.green;
    block[2] = colour.blue;
    return block;
}

} // namespace vantorix
