#pragma once

#include <cstdint>

#include "devicelink/device_catalogue.h"

namespace vantorix {

// Which parts of the lighting panel an effect uses: the panel enables,
// disables, shows or hides its sections by these tables, one per device kind.

// The text keys the two direction options carry for an effect.
// Named after the left-hand option.
enum class DirectionLabels : std::uint8_t {
    RightToLeft,     // "light_set_right_to_left_text" / "light_set_left_to_right_text"
    Clockwise,       // "light_set_clockwise_text" / "light_set_anticlockwise_text"
    DownToUp,        // "light_set_down_to_up_text" / "light_set_up_to_down_text"
    UpToDown,        // "light_set_up_to_down_text" / "light_set_down_to_up_text"
    OutsideToInside, // "light_set_outside_to_inside_text" / "light_set_inside_to_outside_text"
};

// The language keys of the left-hand (value 1) and right-hand (value 0) options.
struct DirectionLabelKeys {
    const char* left;
    const char* right;
};
DirectionLabelKeys directionLabelKeys(DirectionLabels labels);

// The whole arrangement of the panel's sections. A table row changes only the
// sections it names, so one arrangement follows from the one before it.
struct LightPanelLayout {
    bool multiColourEnabled = true; // "deng_7color_check"
    bool colourEnabled = true;      // "deng_color_layout"
    bool paletteEnabled = true;     // "colorpallet_layout"
    bool brightnessEnabled = true;  // "deng_light_layout"
    bool speedEnabled = true;       // "deng_speed_layout"
    bool speedShown = true;
    bool directionEnabled = true;   // "deng_fx_layout"
    bool lightColourEnabled = true; // "light_color_layout"
    bool customShown = false;       // "lightcustom_layout"
    bool zoneShown = false;         // "light_combo_ZZCCmodeSelectLayout"
    bool audioModeShown = false;    // "light_combo_AudiomodeSelectLayout"
    int colourPage = 0;             // "light_color_tablayout": 0 single colour, 1 audio colours
    bool sameModeOffered = false;   // the "same mode" button, when devices can be synchronised
    DirectionLabels directionLabels = DirectionLabels::RightToLeft;

    bool operator==(const LightPanelLayout&) const = default;
};

// The arrangement for `effect` (an effect-list index) on a device of `kind`,
// starting from `current`. Kinds without a table (the receivers) keep
// `current` as it is.
LightPanelLayout ApplyModeLayout(const LightPanelLayout& current, DeviceKind kind, int effect);

} // namespace vantorix
