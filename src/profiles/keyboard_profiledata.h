#pragma once

#include <cstddef>
#include <span>
#include <vector>

#include "basic_profiledata.h"

namespace vantorix {

// The keyboard's profile data: the common sections plus "SystemStages",
// "FrameIntervalTime" and the custom colour groups of "CustomLightMode".
class CKeyboardProfiledata : public CBasicProfiledata {
public:
    // Groups are addressed by the one-byte "CustomGroup"; larger indices
    // (and negative ones) are refused.
    static constexpr int kMaxColourGroups = 256;

    // "SystemStages" as three words (low half | high half << 16):
    // 0: "Repeat" | "RepeatDelay", 1: "Key6Flag" | "PollingRate",
    // 2: "WFlag" | "WinFlag". All zero when the section is absent. Writing sets
    // the six members and keeps any others.
    SystemWords systemWords();
    void setSystemWords(const SystemWords& words);

    // "FrameIntervalTime": milliseconds between screen frames; 0 when absent.
    int frameInterval() const;
    void setFrameInterval(int milliseconds);

    // "CustomLightMode"/"CustomLightModeGroupIndex": the selected group.
    int customGroupIndex();
    void setCustomGroupIndex(int group);

    // The first `count` key colours of group `group` of
    // "CustomLightMode"/"LightColorInfo". Missing group or key elements are
    // first created in the tree with all four members 0 (so a later save
    // writes complete arrays) and read as zeros. An invalid group gives an
    // empty list and changes nothing.
    std::vector<KeyColour> keyColours(int group, std::size_t count);
    // Writes element i of the group from entry i, for every entry.
    void setKeyColours(int group, std::span<const KeyColour> colours);

private:
    Json::Value* colourGroup(int group);

    SystemWords m_systemWords{};
    std::vector<KeyColour> m_keyColours;
    int m_customGroup = 0;
};

} // namespace vantorix
