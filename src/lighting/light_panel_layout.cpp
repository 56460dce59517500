/*
 * Works out which sections of the lighting panel an effect uses, per device kind. tableFor picks a
 * table of rows, each covering an inclusive range of effect indices, plus a fallback row and a
 * reset policy; receivers get no table. ApplyModeLayout copies the current layout, resets some
 * fields by the table's policy, takes the first row whose range holds the effect (or the
 * fallback), then applies the row's six cells, its extra flags and its labels. Keep cells leave a
 * section as the incoming layout had it, so the result depends on the layout passed in as well as
 * on the effect.
 */
#include "light_panel_layout.h"

#include <optional>
#include <span>

namespace vantorix {

namespace {

// A section's state in a row: switched on, switched off, or left as it was.
enum class Cell : std::int8_t { Keep = -1, Off = 0, On = 1 };
// Single-letter aliases keep each row readable as six aligned columns.
constexpr Cell K = Cell::Keep;
constexpr Cell O = Cell::Off;
constexpr Cell I = Cell::On;

// What a row does beyond its six columns.
enum Extra : std::uint8_t {
    // Bits combine with |. Each flag only pushes its field one way, so undoing it on the next
    // effect relies on the table's reset.
    kNoExtra = 0,
    kSameMode = 1 << 0,       // offers the "same mode" button
    kSpeedHidden = 1 << 1,    // the speed row is hidden as well
    kLightColourOff = 1 << 2, // "light_color_layout" disabled
    kZone = 1 << 3,           // the zone combo is shown
    kCustom = 1 << 4,         // the custom colour group is shown
    kAudio = 1 << 5,          // the audio effect combo and the audio colour page
};

// first..last is inclusive. The cells are in column order: multi colour, colour, palette,
// brightness, speed, direction. The defaulted extras and labels let short rows leave them out.
struct ModeRow {
    int first;
    int last;
    Cell multiColour, colour, palette, brightness, speed, direction;
    std::uint8_t extras = kNoExtra;
    std::optional<DirectionLabels> labels = std::nullopt;
};

using Labels = DirectionLabels;

// Keyboard. Effects missing here (0, 19, above 30) switch everything off.
constexpr ModeRow kKeyboardRows[] = {
    {1, 2, I, I, I, I, I, K},
    {3, 3, I, I, I, I, I, K, kNoExtra, Labels::Clockwise},
    {24, 24, I, I, I, I, I, K, kNoExtra, Labels::Clockwise},
    {4, 4, O, O, O, I, I, O, kLightColourOff | kSameMode},
    {5, 5, I, I, I, I, I, O, kSameMode},
    {23, 23, I, I, I, I, I, O, kSameMode},
    {6, 6, I, I, I, I, O, O, kSameMode},
    {7, 10, I, I, I, I, I, O},
    {13, 15, I, I, I, I, I, O},
    {22, 22, I, I, I, I, I, O},
    {25, 25, I, I, I, I, I, O},
    {11, 11, O, O, O, I, I, O, kLightColourOff},
    {26, 26, O, O, O, I, I, O, kLightColourOff},
    {12, 12, I, I, I, I, I, K, kNoExtra, Labels::DownToUp},
    {16, 16, I, I, I, I, O, O},
    {17, 17, O, O, O, I, I, O, kSpeedHidden | kZone | kLightColourOff},
    {18, 18, O, O, O, I, O, I, kLightColourOff, Labels::OutsideToInside},
    {20, 20, O, I, I, I, O, O, kSpeedHidden | kCustom},
    {21, 21, I, I, I, I, I, K, kNoExtra, Labels::UpToDown},
    {27, 27, O, O, O, I, I, O},
    {28, 28, O, O, O, O, O, O, kSameMode},
    {29, 29, I, I, I, I, O, K, kSpeedHidden | kAudio},
    {30, 30, O, O, O, I, O, O, kLightColourOff},
};
// Fallback for effects no row covers (for example 0, 19 or 31): all six sections off, while the
// reset's extras stay in force, so speed stays shown.
constexpr ModeRow kKeyboardOther{0, 0, O, O, O, O, O, O};

constexpr ModeRow kMouseRows[] = {
    {0, 0, I, I, I, I, I, K},
    {5, 5, I, I, I, I, I, K},
    {1, 1, O, O, O, I, I, O, kSameMode},
    {2, 2, I, I, I, I, I, O, kSameMode},
    {4, 4, I, I, I, I, I, O, kSameMode},
    {6, 6, I, I, I, I, I, O, kSameMode},
    {3, 3, O, I, I, I, O, O, kSameMode},
    {7, 8, O, O, O, I, I, O},
    {9, 9, O, O, O, O, O, O, kSameMode},
};
constexpr ModeRow kMouseOther{0, 0, O, O, O, O, O, O};

// Mouse pad and headsets.
constexpr ModeRow kPadRows[] = {
    {0, 0, I, I, I, I, I, K},
    {1, 1, O, O, O, I, I, O, kSameMode},
    {2, 2, I, I, I, I, I, O, kSameMode},
    {4, 4, I, I, I, I, I, O, kSameMode},
    {3, 3, O, I, I, I, O, O, kSameMode},
    {6, 7, I, I, I, I, I, I}, // flow and pairs
    {8, 8, O, O, O, O, O, O, kSameMode},
};
constexpr ModeRow kPadOther{0, 0, O, O, O, O, O, O};

// Kind 5 has no direction column and never touches the "same mode" button.
constexpr ModeRow kHubRows[] = {
    {0, 0, I, I, I, I, I, K},
    {2, 3, I, I, I, I, I, K},
    {1, 1, O, I, I, I, O, K},
    {4, 4, O, O, O, I, I, K},
};
// Direction is Keep here as in every hub row, so a hub's direction section keeps whatever the
// incoming layout had.
constexpr ModeRow kHubOther{0, 0, O, O, O, O, O, K};

// How a table starts before its row applies.
enum class Reset { Keyboard, SameModeAndDirection, Nothing };

// rows and other refer to the static tables above, so a ModeTable never outlives what it points
// at.
struct ModeTable {
    std::span<const ModeRow> rows;
    const ModeRow& other;
    Reset reset;
};

// The three pad-like kinds share one table. For the receivers, nullopt makes ApplyModeLayout hand
// back its input unchanged.
std::optional<ModeTable> tableFor(DeviceKind kind)
{
    switch (kind) {
    case DeviceKind::Keyboard:
        return ModeTable{kKeyboardRows, kKeyboardOther, Reset::Keyboard};
    case DeviceKind::Mouse:
        return ModeTable{kMouseRows, kMouseOther, Reset::SameModeAndDirection};
    case DeviceKind::MousePad:
    case DeviceKind::HeadsetAlt:
    case DeviceKind::Headset:
        return ModeTable{kPadRows, kPadOther, Reset::SameModeAndDirection};
    case DeviceKind::Hub:
        return ModeTable{kHubRows, kHubOther, Reset::Nothing};
    case DeviceKind::MouseReceiver:
    case DeviceKind::KeyboardReceiver:
        break;
    }
    return std::nullopt;
}

// Keep writes nothing. Any other cell sets the section to whether it is On.
void apply(Cell cell, bool& section)
{
    if (cell != Cell::Keep)
        section = cell == Cell::On;
}

} // namespace

DirectionLabelKeys directionLabelKeys(DirectionLabels labels)
{
    switch (labels) {
    case DirectionLabels::RightToLeft:
        return {"light_set_right_to_left_text", "light_set_left_to_right_text"};
    case DirectionLabels::Clockwise:
        return {"light_set_clockwise_text", "light_set_anticlockwise_text"};
    case DirectionLabels::DownToUp:
        return {"light_set_down_to_up_text", "light_set_up_to_down_text"};
    case DirectionLabels::UpToDown:
        return {"light_set_up_to_down_text", "light_set_down_to_up_text"};
    case DirectionLabels::OutsideToInside:
        return {"light_set_outside_to_inside_text", "light_set_inside_to_outside_text"};
    }
    // Reached only for a value outside the enum, which gets the default pair.
    return {"light_set_right_to_left_text", "light_set_left_to_right_text"};
}

LightPanelLayout ApplyModeLayout(const LightPanelLayout& current, DeviceKind kind, int effect)
{
    const std::optional<ModeTable> table = tableFor(kind);
    if (!table)
        return current;

    LightPanelLayout layout = current;
    // The keyboard reset puts back every field a keyboard flag or label can change. For example,
    // going from effect 17 to 20 clears zoneShown before row 20 sets customShown and hides speed.
    // Without it, the zone combo would linger.
    if (table->reset == Reset::Keyboard) {
        layout.customShown = false;
        layout.sameModeOffered = false;
        layout.directionEnabled = true;
        layout.speedShown = true;
        layout.zoneShown = false;
        layout.lightColourEnabled = true;
        layout.directionLabels = DirectionLabels::RightToLeft;
        layout.audioModeShown = false;
        layout.colourPage = 0;
    } else if (table->reset == Reset::SameModeAndDirection) {
        layout.sameModeOffered = false;
        layout.directionEnabled = true;
    }

    // The first row whose range holds the effect wins. For keyboard effect 8, the 7-10 row turns
    // multi colour through speed on and direction off, and the labels stay RightToLeft from the
    // reset.
    const ModeRow* row = &table->other;
    for (const ModeRow& candidate : table->rows) {
        if (effect >= candidate.first && effect <= candidate.last) {
            row = &candidate;
            break;
        }
    }
    apply(row->multiColour, layout.multiColourEnabled);
    apply(row->colour, layout.colourEnabled);
    apply(row->palette, layout.paletteEnabled);
    apply(row->brightness, layout.brightnessEnabled);
    apply(row->speed, layout.speedEnabled);
    apply(row->direction, layout.directionEnabled);
    if (row->extras & kSameMode)
        layout.sameModeOffered = true;
    if (row->extras & kSpeedHidden)
        layout.speedShown = false;
    if (row->extras & kLightColourOff)
        layout.lightColourEnabled = false;
    if (row->extras & kZone)
        layout.zoneShown = true;
    if (row->extras & kCustom)
        layout.customShown = true;
    if (row->extras & kAudio) {
        layout.audioModeShown = true;
        layout.colourPage = 1;
    }
    // A row without labels leaves the reset's RightToLeft on the keyboard, or the incoming labels
    // on other kinds.
    if (row->labels)
        layout.directionLabels = *row->labels;
    return layout;
}

} // namespace vantorix
