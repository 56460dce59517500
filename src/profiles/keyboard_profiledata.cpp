/*
 * Maps the keyboard sections of a profile JSON tree onto typed values: the system words, the frame
 * interval, the selected custom group and per-key colour groups. Getters read through section()
 * and refresh the matching member cache; setters update the cache and then write the tree through
 * sectionSlot and jsonSlot. Colour access always goes through colourGroup, which checks the group
 * and creates the arrays it needs, so even reading key colours can grow the tree. Key colours move
 * between JSON objects and KeyColour through the one kKeyColourFields table.
 */
#include "keyboard_profiledata.h"

#include "json_get.h"
#include "record_fields.h"

namespace vantorix {
namespace {

constexpr std::string_view kSystemStages = "SystemStages";
constexpr std::string_view kFrameIntervalTime = "FrameIntervalTime";
constexpr std::string_view kCustomLightMode = "CustomLightMode";
constexpr std::string_view kGroupIndex = "CustomLightModeGroupIndex";
constexpr std::string_view kLightColorInfo = "LightColorInfo";

// The two members that make each system word, low half first.
constexpr std::array<std::array<std::string_view, 2>, 3> kSystemWordKeys{{
    {"Repeat", "RepeatDelay"},
    {"Key6Flag", "PollingRate"},
    {"WFlag", "WinFlag"},
}};

// Reading, writing and the zero default all use this single table, so member names and KeyColour
// fields cannot drift apart.
constexpr std::array<ByteField<KeyColour>, 4> kKeyColourFields{{
    {"Red", &KeyColour::red},
    {"Green", &KeyColour::green},
    {"Blue", &KeyColour::blue},
    {"Alpha", &KeyColour::alpha},
}};

// A default KeyColour is all zeros, so this yields an object with Red, Green, Blue and Alpha all
// 0.
Json::Value zeroColour()
{
    Json::Value element(Json::objectValue);
    writeByteFields(element, KeyColour{}, kKeyColourFields);
    return element;
}

} // namespace

SystemWords CKeyboardProfiledata::systemWords()
{
    const Json::Value& stages = section(kSystemStages);
    // With the header's layout, "Repeat" 3 and "RepeatDelay" 2 pack into word 0 as 3 | 2 << 16 =
    // 0x00020003.
    for (std::size_t w = 0; w < m_systemWords.size(); ++w)
        m_systemWords[w] = packHalves(static_cast<std::uint32_t>(jsonInt(stages, kSystemWordKeys[w][0])),
                                      static_cast<std::uint32_t>(jsonInt(stages, kSystemWordKeys[w][1])));
    return m_systemWords;
}

void CKeyboardProfiledata::setSystemWords(const SystemWords& words)
{
    m_systemWords = words;
    Json::Value& stages = sectionSlot(kSystemStages);
    for (std::size_t w = 0; w < words.size(); ++w) {
        // Only these six keys are assigned, so other members of "SystemStages" keep their values.
        jsonSlot(stages, kSystemWordKeys[w][0]) = static_cast<int>(lowHalf(words[w]));
        jsonSlot(stages, kSystemWordKeys[w][1]) = static_cast<int>(highHalf(words[w]));
    }
}

int CKeyboardProfiledata::frameInterval() const
{
    // An empty result from jsonIntOf, for a missing or non-integer section, reads as 0.
    return jsonIntOf(section(kFrameIntervalTime)).value_or(0);
}

void CKeyboardProfiledata::setFrameInterval(int milliseconds)
{
    sectionSlot(kFrameIntervalTime) = milliseconds;
}

int CKeyboardProfiledata::customGroupIndex()
{
    // The cache is overwritten from the tree on every read, so it follows the document rather than
    // the last setter call.
    m_customGroup = jsonInt(section(kCustomLightMode), kGroupIndex);
    return m_customGroup;
}

void CKeyboardProfiledata::setCustomGroupIndex(int group)
{
    m_customGroup = group;
    jsonSlot(sectionSlot(kCustomLightMode), kGroupIndex) = group;
}

Json::Value* CKeyboardProfiledata::colourGroup(int group)
{
    // The range is checked before the tree is touched, so group -1 or 256 returns nullptr and
    // leaves the document unchanged.
    if (group < 0 || group >= kMaxColourGroups)
        return nullptr;
    // Both levels are forced to arrays before the pointer is returned, so the caller gets a
    // writable array even for a group never stored.
    Json::Value& groups = jsonMakeArray(jsonSlot(sectionSlot(kCustomLightMode), kLightColorInfo));
    return &jsonMakeArray(jsonSlot(groups, static_cast<Json::ArrayIndex>(group)));
}

std::vector<KeyColour> CKeyboardProfiledata::keyColours(int group, std::size_t count)
{
    Json::Value* colours = colourGroup(group);
    if (!colours)
        return {};
    // Resetting to `count` zero colours makes the result exactly `count` long, even if the group
    // held fewer elements.
    m_keyColours.assign(count, KeyColour{});
    for (Json::ArrayIndex i = 0; i < count; ++i) {
        Json::Value& element = jsonSlot(*colours, i);
        if (!element.isObject())
            element = zeroColour();
        readByteFields(element, m_keyColours[i], kKeyColourFields);
    }
    return m_keyColours;
}

void CKeyboardProfiledata::setKeyColours(int group, std::span<const KeyColour> colours)
{
    Json::Value* elements = colourGroup(group);
    if (!elements)
        return;
    // Only the first colours.size() elements are written; any later elements of the group keep
    // their old values.
    for (Json::ArrayIndex i = 0; i < colours.size(); ++i)
        writeByteFields(jsonSlot(*elements, i), colours[i], kKeyColourFields);
}

} // namespace vantorix
