#include <string_view>

#include <gtest/gtest.h>

#include "lighting/light_panel_layout.h"

using namespace vantorix;

namespace {

// One row of the expected arrangement. `sections` spells the six switchable
// sections in the order multi-colour, colour, palette, brightness, speed,
// direction, '1' enabled and '0' disabled.
struct Expected {
    std::string_view sections;
    bool speedShown = true;
    bool lightColourEnabled = true;
    bool zoneShown = false;
    bool customShown = false;
    bool audioPage = false; // audio effect combo shown and the audio colour page
    bool sameMode = false;
    DirectionLabels labels = DirectionLabels::RightToLeft;
};

LightPanelLayout layoutOf(const Expected& e)
{
    LightPanelLayout l;
    l.multiColourEnabled = e.sections[0] == '1';
    l.colourEnabled = e.sections[1] == '1';
    l.paletteEnabled = e.sections[2] == '1';
    l.brightnessEnabled = e.sections[3] == '1';
    l.speedEnabled = e.sections[4] == '1';
    l.directionEnabled = e.sections[5] == '1';
    l.speedShown = e.speedShown;
    l.lightColourEnabled = e.lightColourEnabled;
    l.zoneShown = e.zoneShown;
    l.customShown = e.customShown;
    l.audioModeShown = e.audioPage;
    l.colourPage = e.audioPage ? 1 : 0;
    l.sameModeOffered = e.sameMode;
    l.directionLabels = e.labels;
    return l;
}

struct Row {
    DeviceKind kind;
    int effect;
    Expected expected;
};

// Every row starts from a panel that another effect left with everything
// switched off, so that "left unchanged" shows as off.
LightPanelLayout allOff()
{
    LightPanelLayout l = layoutOf({"000000"});
    l.speedShown = false;
    l.lightColourEnabled = false;
    l.zoneShown = true;
    l.customShown = true;
    l.audioModeShown = true;
    l.colourPage = 1;
    l.sameModeOffered = true;
    l.directionLabels = DirectionLabels::OutsideToInside;
    return l;
}

constexpr DeviceKind kKeyboard = DeviceKind::Keyboard;
constexpr DeviceKind kMouse = DeviceKind::Mouse;
constexpr DeviceKind kPad = DeviceKind::MousePad;

const Row kRows[] = {
    // Keyboard: the table resets the extras, then the row applies; the
    // direction column left unchanged is on because the reset enables it.
    {kKeyboard, 1, {"111111"}},
    {kKeyboard, 3, {"111111", true, true, false, false, false, false, DirectionLabels::Clockwise}},
    {kKeyboard, 24, {"111111", true, true, false, false, false, false, DirectionLabels::Clockwise}},
    {kKeyboard, 4, {"000110", true, false, false, false, false, true}},
    {kKeyboard, 6, {"111100", true, true, false, false, false, true}},
    {kKeyboard, 12, {"111111", true, true, false, false, false, false, DirectionLabels::DownToUp}},
    {kKeyboard, 14, {"111110"}},
    {kKeyboard, 17, {"000110", false, false, true}},
    {kKeyboard, 18, {"000101", true, false, false, false, false, false, DirectionLabels::OutsideToInside}},
    {kKeyboard, 20, {"011100", false, true, false, true}},
    {kKeyboard, 21, {"111111", true, true, false, false, false, false, DirectionLabels::UpToDown}},
    {kKeyboard, 28, {"000000", true, true, false, false, false, true}},
    {kKeyboard, 29, {"111101", false, true, false, false, true}},
    {kKeyboard, 30, {"000100", true, false}},
    {kKeyboard, 0, {"000000"}},
    {kKeyboard, 19, {"000000"}},
    {kKeyboard, 31, {"000000"}},
    // Mouse and pad reset only the same-mode offer and the direction; the
    // rest of what another table showed stays.
    {kMouse, 0, {"111111", false, false, true, true, true, false, DirectionLabels::OutsideToInside}},
    {kMouse, 3, {"011100", false, false, true, true, true, true, DirectionLabels::OutsideToInside}},
    {kMouse, 9, {"000000", false, false, true, true, true, true, DirectionLabels::OutsideToInside}},
    {kMouse, 10, {"000000", false, false, true, true, true, false, DirectionLabels::OutsideToInside}},
    {kPad, 0, {"111111", false, false, true, true, true, false, DirectionLabels::OutsideToInside}},
    {kPad, 1, {"000110", false, false, true, true, true, true, DirectionLabels::OutsideToInside}},
    {kPad, 5, {"000000", false, false, true, true, true, false, DirectionLabels::OutsideToInside}},
    // Flow and pairs move coloured light along the LEDs at a speed and in a direction.
    {kPad, 6, {"111111", false, false, true, true, true, false, DirectionLabels::OutsideToInside}},
    {kPad, 7, {"111111", false, false, true, true, true, false, DirectionLabels::OutsideToInside}},
    {kPad, 8, {"000000", false, false, true, true, true, true, DirectionLabels::OutsideToInside}},
    // The hub table has no direction column and no same-mode offer.
    {DeviceKind::Hub, 1, {"011100", false, false, true, true, true, true, DirectionLabels::OutsideToInside}},
};

} // namespace

TEST(LightPanelLayoutTest, EffectsGiveTheTablesArrangement)
{
    for (const Row& row : kRows) {
        EXPECT_EQ(ApplyModeLayout(allOff(), row.kind, row.effect), layoutOf(row.expected))
            << "kind " << static_cast<int>(row.kind) << " effect " << row.effect;
    }
}

TEST(LightPanelLayoutTest, HeadsetsUseThePadTable)
{
    for (DeviceKind headset : {DeviceKind::Headset, DeviceKind::HeadsetAlt}) {
        for (int effect = -1; effect <= 10; ++effect)
            EXPECT_EQ(ApplyModeLayout(allOff(), headset, effect), ApplyModeLayout(allOff(), kPad, effect)) << effect;
    }
}

TEST(LightPanelLayoutTest, ReceiversLeaveThePanelAsItIs)
{
    for (DeviceKind receiver : {DeviceKind::MouseReceiver, DeviceKind::KeyboardReceiver})
        EXPECT_EQ(ApplyModeLayout(allOff(), receiver, 1), allOff());
}

TEST(LightPanelLayoutTest, KeyboardEffectsUndoWhatTheEffectBeforeShowed)
{
    // Leaving the audio effect takes the panel back to the single colour page.
    LightPanelLayout layout = ApplyModeLayout({}, kKeyboard, 29);
    layout = ApplyModeLayout(layout, kKeyboard, 1);
    EXPECT_EQ(layout, layoutOf({"111111"}));
}

TEST(LightPanelLayoutTest, DirectionLabelKeys)
{
    const DirectionLabelKeys keys = directionLabelKeys(DirectionLabels::UpToDown);
    EXPECT_STREQ(keys.left, "light_set_up_to_down_text");
    EXPECT_STREQ(keys.right, "light_set_down_to_up_text");
}
