/*
 * Tests LightEditor, the model behind the lighting panel. SetLightInfo shows a LightSetting, and
 * each handler returns a LightChange holding the new setting (or audio setting) and the ordered
 * steps the caller must run. The editor's shown state follows each change: colour text, palette,
 * swatch, layout and same-mode visibility. The fixture's prepare sets the device kind, 31 enabled
 * effects and then the shown setting, so each case starts from the same known bytes. The audio
 * half routes colour edits to the foreground or background by the editForeground flag.
 */
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "lighting/light_editor.h"

using namespace vantorix;

namespace {

using Steps = std::vector<LightStep>;
// kClearAndCommit is kCommit with ClearFollow in front, which most handlers below expect.
const Steps kCommit = {LightStep::SetLightSetting, LightStep::SaveProfile, LightStep::ApplyProfile,
                       LightStep::WriteSettings};
const Steps kClearAndCommit = {LightStep::ClearFollow, LightStep::SetLightSetting, LightStep::SaveProfile,
                               LightStep::ApplyProfile, LightStep::WriteSettings};

// Every field gets a distinct value, so a handler that writes a byte it should not shows up in the
// comparison.
LightSetting shownSetting()
{
    LightSetting s;
    s.selectItem = 1;
    s.light = 3;
    s.speed = 2;
    s.fx = 0;
    s.multiColor = 1;
    s.red = 10;
    s.green = 20;
    s.blue = 30;
    s.unstored = {7, 8, 9};
    s.zzccLedMode = 2;
    s.customGroup = 1;
    s.oldLedMode = 4;
    return s;
}

class LightEditorTest : public ::testing::Test {
protected:
    void SetUp() override { prepare(DeviceKind::Keyboard); }

    void prepare(DeviceKind kind)
    {
        editor.SetDeviceKind(kind);
        std::vector<std::string> names;
        for (int i = 0; i < 31; ++i)
            names.push_back("effect_" + std::to_string(i));
        // Thirty-one names make 0 to 30 the valid effect indices. A brightness of 9 is clamped to
        // 4 in a case below.
        editor.SetEffectList(names, std::vector<bool>(names.size(), true), 4, 4);
        editor.SetLightInfo(shownSetting());
    }

    LightEditor editor;
};

} // namespace

TEST(ColourTextTest, ReadsLeadingDigitsClampedTo255)
{
    struct Case {
        const char* text;
        int value;
        const char* shown;
    };
    // The value comes from the leading digits and is clamped to 0..255. The text is rewritten only
    // when clamping changed it, as "300" becomes "255" and empty becomes "0". Otherwise it stays
    // as typed, as "12abc", "-5" and "007" do. A 14-digit input still gives 255.
    const Case cases[] = {
        {"300", 255, "255"}, {"", 0, "0"},       {"255", 255, "255"}, {"0", 0, "0"},
        {"12abc", 12, "12abc"}, {"abc", 0, "abc"}, {"-5", 0, "-5"},     {"99999999999999", 255, "255"},
        {"007", 7, "007"},
    };
    for (const Case& c : cases) {
        const ColourText parsed = parseColourText(c.text);
        EXPECT_EQ(parsed.value, c.value) << c.text;
        EXPECT_EQ(parsed.shown, c.shown) << c.text;
    }
}

TEST_F(LightEditorTest, SetLightInfoShowsTheWholeSetting)
{
    EXPECT_EQ(editor.GetEffect(), 1);
    EXPECT_EQ(editor.GetBrightness(), 3);
    EXPECT_EQ(editor.GetSpeed(), 2);
    EXPECT_EQ(editor.direction(), 0);
    EXPECT_TRUE(editor.GetMultiColor());
    EXPECT_EQ(editor.GetZoneMode(), 2);
    EXPECT_EQ(editor.colourText(ColourComponent::Red), "10");
    EXPECT_EQ(editor.colourText(ColourComponent::Blue), "30");
    // ARGB: alpha 0xFF, then red 10 = 0x0A, green 20 = 0x14 and blue 30 = 0x1E.
    EXPECT_EQ(editor.GetPaletteColour(), 0xFF0A141Eu);
    EXPECT_EQ(editor.swatchColour(), 0xFF0A141Eu);
    // The layout is the one ApplyModeLayout gives a default panel for keyboard effect 1, the
    // selectItem shown.
    EXPECT_EQ(editor.layout(), ApplyModeLayout({}, DeviceKind::Keyboard, 1));
}

TEST_F(LightEditorTest, HandlersChangeTheirByteAndAskForTheirSteps)
{
    struct Case {
        const char* name;
        std::function<LightChange(LightEditor&)> act;
        std::function<void(LightSetting&)> expect; // the bytes the handler changes
        Steps steps;
    };
    const Case cases[] = {
        {"effect", [](LightEditor& e) { return e.effectChosen(17); }, [](LightSetting& s) { s.selectItem = 17; },
         kClearAndCommit},
        {"brightness", [](LightEditor& e) { return e.brightnessChanged(4); }, [](LightSetting& s) { s.light = 4; },
         kClearAndCommit},
        {"brightness above its maximum", [](LightEditor& e) { return e.brightnessChanged(9); },
         [](LightSetting& s) { s.light = 4; }, kClearAndCommit},
        {"speed", [](LightEditor& e) { return e.speedChanged(0); }, [](LightSetting& s) { s.speed = 0; },
         kClearAndCommit},
        {"multi-colour", [](LightEditor& e) { return e.multiColourChanged(false); },
         [](LightSetting& s) { s.multiColor = 0; }, kClearAndCommit},
        {"left direction", [](LightEditor& e) { return e.directionChosen(1); }, [](LightSetting& s) { s.fx = 1; },
         kClearAndCommit},
        {"zone", [](LightEditor& e) { return e.zoneChosen(3); }, [](LightSetting& s) { s.zzccLedMode = 3; },
         kCommit},
        {"palette", [](LightEditor& e) { return e.paletteColourChosen(0xFF112233u); },
         [](LightSetting& s) {
             s.red = 0x11, s.green = 0x22, s.blue = 0x33;
             s.multiColor = 0;
         },
         kClearAndCommit},
        // A preset swatch leaves the synchronisation alone.
        {"preset", [](LightEditor& e) { return e.presetChosen(1); },
         [](LightSetting& s) {
             s.red = 0xFF, s.green = 0x80, s.blue = 0;
             s.multiColor = 0;
         },
         kCommit},
        {"green edit", [](LightEditor& e) { return e.colourTextLeft(ColourComponent::Green, "300"); },
         [](LightSetting& s) {
             s.green = 255;
             s.multiColor = 0;
         },
         kClearAndCommit},
        {"custom group",
         [](LightEditor& e) { return e.customGroupChosen(3); }, [](LightSetting& s) { s.customGroup = 3; },
         {LightStep::SelectCustomGroup, LightStep::SetLightSetting, LightStep::SaveProfile, LightStep::WriteSettings,
          LightStep::ReloadCustomGroup}},
        {"same mode", [](LightEditor& e) { return e.sameModeClicked(); }, [](LightSetting&) {},
         {LightStep::SameMode}},
        {"custom colours off", [](LightEditor& e) { return e.customColourClicked(false); }, [](LightSetting&) {},
         {LightStep::CustomColourOff}},
    };
    // Each case starts again from the shown setting. The returned setting and the editor's own
    // setting must both equal the expected one. The zone, preset, custom-group and button cases
    // expect step lists other than kClearAndCommit.
    for (const Case& c : cases) {
        prepare(DeviceKind::Keyboard);
        const LightChange change = c.act(editor);
        LightSetting expected = shownSetting();
        c.expect(expected);
        EXPECT_EQ(change.setting, expected) << c.name;
        EXPECT_EQ(change.steps, c.steps) << c.name;
        EXPECT_EQ(editor.setting(), expected) << c.name;
    }
}

TEST_F(LightEditorTest, ColourEditRewritesOnlyTheClampedField)
{
    editor.colourTextLeft(ColourComponent::Green, "300");
    EXPECT_EQ(editor.setting().green, 255);
    EXPECT_EQ(editor.colourText(ColourComponent::Green), "255");
    EXPECT_EQ(editor.colourText(ColourComponent::Red), "10");
    EXPECT_FALSE(editor.GetMultiColor());
    // The green byte becomes 0xFF, and the other bytes stay 0x0A and 0x1E.
    EXPECT_EQ(editor.GetPaletteColour(), 0xFF0AFF1Eu);
    EXPECT_EQ(editor.swatchColour(), 0xFF0AFF1Eu);

    editor.colourTextLeft(ColourComponent::Red, "");
    EXPECT_EQ(editor.setting().red, 0);
    EXPECT_EQ(editor.colourText(ColourComponent::Red), "0");
}

TEST_F(LightEditorTest, ChosenColourShowsInEditsPaletteAndSwatch)
{
    // Preset 5 is pure blue: 0, 0, 255.
    editor.presetChosen(5);
    EXPECT_EQ(editor.colourText(ColourComponent::Red), "0");
    EXPECT_EQ(editor.colourText(ColourComponent::Blue), "255");
    EXPECT_EQ(editor.GetPaletteColour(), 0xFF0000FFu);
    EXPECT_EQ(editor.swatchColour(), 0xFF0000FFu);
    EXPECT_FALSE(editor.GetMultiColor());
}

TEST_F(LightEditorTest, KeyboardOnlyHandlersDoNothingElsewhere)
{
    prepare(DeviceKind::Mouse);
    // On a mouse these keyboard-only handlers return an empty change and leave the setting alone.
    EXPECT_TRUE(editor.customGroupChosen(1).empty());
    EXPECT_TRUE(editor.zoneChosen(1).empty());
    EXPECT_TRUE(editor.customColourClicked(true).empty());
    EXPECT_EQ(editor.setting(), shownSetting());
}

TEST_F(LightEditorTest, EffectOutsideTheListIsRefused)
{
    // Index 31 is one past the 31 names, and -1 comes before them.
    EXPECT_TRUE(editor.effectChosen(31).empty());
    EXPECT_TRUE(editor.effectChosen(-1).empty());
    EXPECT_EQ(editor.setting(), shownSetting());
}

TEST_F(LightEditorTest, EffectChoiceAppliesItsLayout)
{
    // Effect 20 shows the custom section and hides speed. Choosing effect 1 undoes that.
    editor.effectChosen(20);
    EXPECT_TRUE(editor.layout().customShown);
    EXPECT_FALSE(editor.layout().speedShown);
    editor.effectChosen(1);
    EXPECT_FALSE(editor.layout().customShown);
}

TEST_F(LightEditorTest, SameModeShowsOnlyWithTwoDevicesAndAnEffectThatOffersIt)
{
    // Same mode is visible only when the effect's layout offers it and sync has been set
    // available.
    editor.effectChosen(28);
    EXPECT_TRUE(editor.layout().sameModeOffered);
    EXPECT_FALSE(editor.sameModeVisible());
    editor.SetSyncAvailable(true);
    EXPECT_TRUE(editor.sameModeVisible());
    editor.effectChosen(1);
    EXPECT_FALSE(editor.sameModeVisible());
}

TEST_F(LightEditorTest, ObserverHearsEveryShownChange)
{
    int calls = 0;
    editor.setObserver([&] { ++calls; });
    editor.effectChosen(2);
    editor.colourTextLeft(ColourComponent::Blue, "9");
    editor.SetSyncAvailable(true);
    // One call for each of the three actions, including the sync flag.
    EXPECT_EQ(calls, 3);
}

// ---- the audio colour half ----

namespace {

// In order: audio mode 2, background 10/20/30, foreground 40/50/60, foreground multi-colour on,
// and the edit flag.
AudioLightSetting audioSetting(std::uint8_t editForeground)
{
    return {2, 10, 20, 30, 40, 50, 60, 1, editForeground};
}

} // namespace

TEST_F(LightEditorTest, AudioInfoShowsTheColourBeingEdited)
{
    // With the foreground being edited, the swatch and text show 40/50/60.
    editor.SetAudioLightInfo(audioSetting(1));
    auto panel = editor.audioPanel();
    EXPECT_EQ(panel.effect, 2);
    EXPECT_TRUE(panel.foregroundChecked);
    EXPECT_FALSE(panel.backgroundChecked);
    EXPECT_TRUE(panel.multiColourEnabled);
    EXPECT_TRUE(panel.multiColourChecked);
    EXPECT_EQ(panel.swatch, toArgb(40, 50, 60));
    EXPECT_EQ(panel.colourText[0], "40");
    EXPECT_TRUE(panel.coloursEnabled);

    AudioLightSetting background = audioSetting(0);
    // Audio mode 3 disables the multi-colour check and the colour fields.
    background.audioMode = 3;
    editor.SetAudioLightInfo(background);
    panel = editor.audioPanel();
    EXPECT_FALSE(panel.foregroundChecked);
    EXPECT_TRUE(panel.backgroundChecked);
    EXPECT_FALSE(panel.multiColourEnabled);
    EXPECT_EQ(panel.palette, toArgb(10, 20, 30));
    EXPECT_FALSE(panel.coloursEnabled);
}

TEST_F(LightEditorTest, AudioEditingFlagFollowsTheChecks)
{
    editor.SetAudioLightInfo(audioSetting(1));
    // Unchecking the foreground moves editing to the background, so the swatch shows 10/20/30.
    EXPECT_EQ(editor.audioEditChosen(false).audio.editForeground, 0);
    EXPECT_EQ(editor.audioPanel().swatch, toArgb(10, 20, 30));
    const LightChange change = editor.audioEditChosen(true);
    EXPECT_EQ(change.audio.editForeground, 1);
    // Audio edits commit without ClearFollow or WriteSettings.
    EXPECT_EQ(change.steps, (Steps{LightStep::SetAudioLightSetting, LightStep::SaveProfile, LightStep::ApplyProfile}));
}

TEST_F(LightEditorTest, AudioColourGoesIntoTheColourBeingEdited)
{
    editor.SetAudioLightInfo(audioSetting(1));
    // Preset 0 goes into the foreground only and clears its multi-colour, while the background
    // stays 10.
    LightChange change = editor.audioPresetChosen(0);
    EXPECT_EQ(change.audio.fgRed, 255);
    EXPECT_EQ(change.audio.fgMultiColor, 0);
    EXPECT_EQ(change.audio.bkRed, 10);

    editor.SetAudioLightInfo(audioSetting(0));
    // With the background being edited, blue 400 clamps to 255 in bkBlue, and fgBlue keeps 60.
    change = editor.audioColourTextLeft(ColourComponent::Blue, "400");
    EXPECT_EQ(change.audio.bkBlue, 255);
    EXPECT_EQ(change.audio.fgBlue, 60);
    EXPECT_EQ(editor.audioPanel().colourText[2], "255");

    change = editor.audioPaletteColourChosen(toArgb(1, 2, 3));
    // The multi-colour check keeps what the foreground showed last (off, after the preset).
    EXPECT_EQ(change.audio, (AudioLightSetting{2, 1, 2, 3, 40, 50, 60, 0, 0}));
}
