#pragma once

#include <array>
#include <cstdint>
#include <string>

namespace vantorix {

// Key, pointer and sound records of the profile data.

// A key assignment: kind, first code, second code. Profile files pack it
// into one integer as kind << 16 | first << 8 | second.
struct KeyAssignment {
    std::uint8_t kind = 0;
    std::uint8_t first = 0;
    std::uint8_t second = 0;

    constexpr int packed() const { return kind << 16 | first << 8 | second; }
    static constexpr KeyAssignment fromPacked(int value)
    {
        return {static_cast<std::uint8_t>(value >> 16 & 0xFF), static_cast<std::uint8_t>(value >> 8 & 0xFF),
                static_cast<std::uint8_t>(value & 0xFF)};
    }
    bool operator==(const KeyAssignment&) const = default;
};

// One element of "KeyList": the key's position with its current
// ("Assignment") and factory ("DefaultAssignment") assignment. Both indices
// hold the element's position.
struct KeyAssignmentEntry {
    std::uint16_t keyIndex = 0;
    KeyAssignment assignment;
    std::uint16_t defaultKeyIndex = 0;
    KeyAssignment defaultAssignment;
    bool operator==(const KeyAssignmentEntry&) const = default;
};

// One mouse DPI stage ("DPIStages"/"StageDPIs" element). Resolutions are DPI
// slider positions; the mouse device converts them.
struct DpiStage {
    std::uint8_t active = 0;  // "StageActive": the stage is enabled
    std::uint8_t xy = 0;      // "StageXY": separate X and Y resolution
    std::uint16_t dpiX = 0;   // "StageDPIX"
    std::uint16_t dpiY = 0;   // "StageDPIY"
    std::uint8_t red = 0;     // "StageColorR"
    std::uint8_t green = 0;   // "StageColorG"
    std::uint8_t blue = 0;    // "StageColorB"
    bool operator==(const DpiStage&) const = default;
};

// One mouse correction preset ("CorrectInfo" element).
struct CorrectionEntry {
    std::uint8_t pixThresh = 0; // "CorrectPixThresh"
    std::uint8_t minSq = 0;     // "CorrectMinSq"
    std::uint8_t select = 0;    // "CorrectSelect": non-zero for the chosen preset
    std::string name;           // "CorrectName"
    bool operator==(const CorrectionEntry&) const = default;
};

// The headset's "SystemSetStages", in file order.
struct HeadsetSettings {
    int magicEnable = 0;          // "MagicEnable"
    int magicType = 0;            // "MagicType"
    int eqType = 0;               // "EqType": 1-12 presets, 13 custom
    int customEqSelectIndex = 0;  // "CustomEqSeletIndex"
    int micInSelect = 0;          // "MicInSelect"
    int micInValue = 0;           // "MicInValue"
    int micMonitorSelect = 0;     // "MicMoniterSelect"
    int micMonitorValue = 0;      // "MicMoniterValue"
    bool operator==(const HeadsetSettings&) const = default;
};

// Keyboard and mouse keep their system settings as three 32-bit words of
// two 16-bit halves each (see the profile data classes for the halves).
using SystemWords = std::array<std::uint32_t, 3>;

constexpr std::uint32_t packHalves(std::uint32_t low, std::uint32_t high)
{
    return (low & 0xFFFF) | (high & 0xFFFF) << 16;
}
constexpr std::uint16_t lowHalf(std::uint32_t word)
{
    return static_cast<std::uint16_t>(word & 0xFFFF);
}
constexpr std::uint16_t highHalf(std::uint32_t word)
{
    return static_cast<std::uint16_t>(word >> 16);
}

} // namespace vantorix
