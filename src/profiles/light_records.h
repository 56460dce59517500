#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

namespace vantorix {

// The lighting records that device objects exchange with their profile data.
// The fixed-size ones also travel as bytes (the lighting panel takes a
// LightSetting as words), so each has its byte order fixed by named offsets.

// Profile "LightInfo": the device's lighting effect and its parameters.
struct LightSetting {
    std::uint8_t selectItem = 0; // "SelectItem": index into the device's effect list
    std::uint8_t light = 0;      // "Light": brightness level 0-4
    std::uint8_t speed = 0;      // "Speed": speed level 0-4
    std::uint8_t fx = 0;         // "Fx": direction
    std::uint8_t multiColor = 0; // "MultiColor": flag
    std::uint8_t red = 0;        // "Red"
    std::uint8_t green = 0;      // "Green"
    std::uint8_t blue = 0;       // "Blue"
    std::array<std::uint8_t, 3> unstored{}; // carried along, never stored in a file
    std::uint8_t zzccLedMode = 0; // "ZZCCLedMode": zone sub-mode
    std::uint8_t customGroup = 0; // "CustomGroup": custom colour group
    std::uint8_t oldLedMode = 0;  // "OldLedmode": effect to restore after a game event

    static constexpr std::size_t kSize = 14;
    enum Offset : std::size_t {
        kSelectItem = 0, kLight = 1, kSpeed = 2, kFx = 3, kMultiColor = 4, kRed = 5, kGreen = 6, kBlue = 7,
        kUnstored = 8, kZzccLedMode = 11, kCustomGroup = 12, kOldLedMode = 13,
    };

    std::array<std::uint8_t, kSize> bytes() const
    {
        return {selectItem, light, speed, fx, multiColor, red, green, blue,
                unstored[0], unstored[1], unstored[2], zzccLedMode, customGroup, oldLedMode};
    }
    static LightSetting fromBytes(std::span<const std::uint8_t, kSize> b)
    {
        return {b[kSelectItem], b[kLight], b[kSpeed], b[kFx], b[kMultiColor], b[kRed], b[kGreen], b[kBlue],
                {b[kUnstored], b[kUnstored + 1], b[kUnstored + 2]}, b[kZzccLedMode], b[kCustomGroup],
                b[kOldLedMode]};
    }
    bool operator==(const LightSetting&) const = default;
};

// Profile "AudioLightInfo" (keyboard): the audio-reactive effect's colours.
struct AudioLightSetting {
    std::uint8_t audioMode = 0;     // "AudioMode"
    std::uint8_t bkRed = 0;         // "BkColorR"
    std::uint8_t bkGreen = 0;       // "BkColorG"
    std::uint8_t bkBlue = 0;        // "BkColorB"
    std::uint8_t fgRed = 0;         // "FgColorR"
    std::uint8_t fgGreen = 0;       // "FgColorG"
    std::uint8_t fgBlue = 0;        // "FgColorB"
    std::uint8_t fgMultiColor = 0;  // "7ColorFlags": flag
    std::uint8_t editForeground = 0; // "ColorTypeFlags": 1 foreground, 0 background being edited

    static constexpr std::size_t kSize = 9;

    std::array<std::uint8_t, kSize> bytes() const
    {
        return {audioMode, bkRed, bkGreen, bkBlue, fgRed, fgGreen, fgBlue, fgMultiColor, editForeground};
    }
    static AudioLightSetting fromBytes(std::span<const std::uint8_t, kSize> b)
    {
        return {b[0], b[1], b[2], b[3], b[4], b[5], b[6], b[7], b[8]};
    }
    bool operator==(const AudioLightSetting&) const = default;
};

// One element of the profile's "LightList": the effect of a single LED.
struct LightListEntry {
    std::uint8_t regMode = 0;    // "LEDREGMode": which per-LED animator runs
    std::uint8_t brightness = 0; // "LEDBrightness"
    std::uint8_t speed = 0;      // "LEDSpeed"
    std::uint8_t direction = 0;  // "LEDDirection": flag
    std::uint8_t multiColor = 0; // "LEDMultiColor": flag
    std::uint8_t red = 0;        // "red"
    std::uint8_t green = 0;      // "green"
    std::uint8_t blue = 0;       // "blue"
    std::array<std::uint8_t, 2> reserved{};
    std::uint8_t valid = 0; // 1 for an element present in the file
    std::array<std::uint8_t, 3> reserved2{};

    static constexpr std::size_t kSize = 14;
    bool operator==(const LightListEntry&) const = default;
};

// One step of a user lighting effect (".light" file, "LEDEffectList").
struct LedEffectStep {
    std::uint8_t regMode = 0;    // "LEDREGMode"
    std::uint8_t brightness = 0; // "LEDBrightness"
    std::uint8_t speed = 0;      // "LEDSpeed"
    std::uint8_t direction = 0;  // "LEDDirection"
    std::uint8_t multiColor = 0; // "LEDMultiColor"
    std::uint8_t red = 0;        // "red"
    std::uint8_t green = 0;      // "green"
    std::uint8_t blue = 0;       // "blue"
    std::uint32_t time = 0;      // "Time": milliseconds the step lasts
    std::uint32_t cyle = 0;      // "Cyle"
    bool operator==(const LedEffectStep&) const = default;
};

// One key's colour in a keyboard custom colour group ("LightColorInfo").
struct KeyColour {
    std::uint8_t red = 0;   // "Red"
    std::uint8_t green = 0; // "Green"
    std::uint8_t blue = 0;  // "Blue"
    std::uint8_t alpha = 0; // "Alpha"
    bool operator==(const KeyColour&) const = default;
};

} // namespace vantorix
