// The lighting panel on its layout, offscreen: which sections each effect
// shows, what the user's input turns into, and that shown values raise
// nothing.
#include <memory>
#include <string>
#include <vector>

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QSlider>
#include <QStackedWidget>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include "ui/controls/color_pallet_ui.h"
#include "ui/controls/register_controls.h"
#include "ui/kit/find_control.h"
#include "ui/kit/skin.h"
#include "ui/kit/text_resources.h"
#include "ui/pages/light_control_ui.h"
#include "test_locations.h"

using namespace vantorix;
using namespace vantorix::ui;

namespace {

// Length of the effect list; indices past the eleven named keys are filled with
// "light_mode_reserved".
constexpr int kEffectCount = 31;

// A keyboard's effect list: real effect names, the ones at `hidden` not shown.
std::vector<std::string> effectNames()
{
    const char* keys[] = {"light_mode_none", "light_mode_wave", "light_mode_marquee", "light_mode_rotate",
                          "light_mode_spectrum", "light_mode_breathing", "light_mode_static", "light_mode_reactive",
                          "light_mode_ripple", "light_mode_raindrop", "light_mode_starlight"};
    std::vector<std::string> names;
    for (int i = 0; i < kEffectCount; ++i)
        names.push_back(i < static_cast<int>(std::size(keys)) ? keys[i] : "light_mode_reserved");
    return names;
}

// The skin is made current before the panel is built; the destructor drops the panel before
// clearing it.
class LightControlTest : public ::testing::Test {
protected:
    LightControlTest() : skin(std::make_unique<Skin>(QString::fromUtf8(VANTORIX_SKIN_DIR)))
    {
        Skin::setCurrent(skin.get());
        registerControls(skin->controls());
        skin->texts().load(QStringLiteral("lan_en.xml"));
        panel = std::make_unique<CLightControlUI>(*skin);
        panel->resize(724, 400); // as much as a device page gives it
    }
    ~LightControlTest() override
    {
        panel.reset();
        Skin::setCurrent(nullptr);
    }

    // The device fills the panel as it does when it builds its page.
    void prepare(DeviceKind kind, int effect, std::vector<bool> visible = std::vector<bool>(kEffectCount, true))
    {
        // Each device has its own panel model: start from a fresh one.
        panel->bind(nullptr, {});
        editor = LightEditor();
        editor.SetDeviceKind(kind);
        editor.SetEffectList(effectNames(), std::move(visible), 4, 4);
        editor.setZoneList({"light_mode_wave", "light_mode_static"});
        editor.setCustomGroupList({"1", "2", "3"});
        editor.SelectCustomGroup(0);
        editor.setAudioEffectList({"light_mode_music", "light_mode_flow"});
        LightSetting setting;
        setting.selectItem = static_cast<std::uint8_t>(effect);
        setting.light = 3;
        setting.speed = 2;
        setting.red = 0x19;
        setting.green = 0xD3;
        setting.blue = 0xFF;
        editor.SetLightInfo(setting);
        editor.SetAudioLightInfo({0, 0, 0, 64, 255, 0, 128, 0, 1});
        // Bound only after the editor holds its state, so runs starts empty.
        panel->bind(&editor, [this](const LightChange& change) { runs.push_back(change); });
        panel->show();
        QApplication::processEvents();
    }

    template <class T = QWidget>
    T* part(const char* name) const
    {
        // Looks a control up by object name; a missing one is recorded as a failure and null is
        // returned.
        T* control = findControl<T>(panel.get(), QLatin1String(name));
        EXPECT_TRUE(control) << name;
        return control;
    }
    // Visibility relative to the panel, so it does not depend on whether the panel's own window is
    // shown.
    bool shown(const char* name) const { return part(name)->isVisibleTo(panel.get()); }
    bool enabled(const char* name) const { return part(name)->isEnabled(); }

    // Shows the panel inside a styled frame and grabs the frame.
    void saveScreenshot(const QString& name)
    {
        // Shown as in the window: the skin's style on the page's dark surface.
        QWidget frame;
        frame.setObjectName(QStringLiteral("page_area"));
        frame.setStyleSheet(skin->styleSheet() + QStringLiteral(" QWidget#page_area { background: #161920; }"));
        panel->setParent(&frame);
        frame.resize(panel->size());
        panel->show();
        frame.show();
        QApplication::processEvents();
        EXPECT_TRUE(frame.grab().save((QString::fromUtf8(VANTORIX_BUILD_DIR) + QStringLiteral("/%1.png")).arg(name)));
        // Taken back out before the frame is destroyed, since Qt deletes a widget's children with
        // it; this also hides the panel until the next show().
        panel->setParent(nullptr);
    }

    std::unique_ptr<Skin> skin;
    LightEditor editor;
    std::unique_ptr<CLightControlUI> panel;
    std::vector<LightChange> runs;
};

} // namespace

// Every name must resolve, and two of them must also have the expected control class.
TEST_F(LightControlTest, LayoutHasEveryControlThePanelLooksUp)
{
    const char* names[] = {
        "light_combo_modeSelect", "light_combo_custommodeSelect", "light_combo_ZZCCmodeSelect",
        "light_combo_audiomodeSelect", "deng_light_slider", "deng_speed_slider", "deng_edit_R", "deng_edit_G",
        "deng_edit_B", "deng_Color_Pallet", "deng_colordp_btn", "color_option_0", "color_option_7",
        "deng_7color_check", "deng_FXL_check", "deng_FXR_check", "deng_same_mode", "lighteffect_layout",
        "deng_color_layout", "colorpallet_layout", "deng_light_layout", "deng_speed_layout", "deng_fx_layout",
        "lightcustom_layout", "light_color_layout", "light_combo_ZZCCmodeSelectLayout",
        "light_combo_AudiomodeSelectLayout", "light_color_tablayout", "deng_audioColor_Pallet",
        "deng_audiocolordp_btn", "deng_audioedit_R", "deng_audioedit_G", "deng_audioedit_B",
        "deng_7audiocolor_check", "audio_BkColor_check", "audio_FgColor_check", "audiocolor_option_0",
        "light_audiocolor_layout", "audiocolorpallet_layout", "custom_bright_color_btn", "custom_off_color_btn",
    };
    for (const char* name : names)
        part(name);
    EXPECT_TRUE(part<CColorPalletUI>("deng_Color_Pallet"));
    EXPECT_TRUE(part<QStackedWidget>("light_color_tablayout"));
}

// Each row sets an effect through the editor and checks which sections follow. Effect 29 shows the
// audio combo and colour page 1, 17 shows the zone combo with colour disabled, and 28 disables
// colour and brightness. Only SetSyncAvailable brings up the same-mode button, and none of this
// may raise a change.
TEST_F(LightControlTest, KeyboardEffectsShowTheirSections)
{
    struct Row {
        int effect;
        bool speedShown, zoneShown, customShown, audioShown;
        int colourPage;
        bool colourEnabled, brightnessEnabled;
    };
    const Row rows[] = {
        {1, true, false, false, false, 0, true, true},
        {17, false, true, false, false, 0, false, true},
        {20, false, false, true, false, 0, true, true},
        {29, false, false, false, true, 1, true, true},
        {28, true, false, false, false, 0, false, false},
    };
    prepare(DeviceKind::Keyboard, 1);
    for (const Row& row : rows) {
        // The panel is updated through the editor alone, with no call on the panel.
        editor.SetLightInfo(LightSetting{static_cast<std::uint8_t>(row.effect)});
        QApplication::processEvents();
        EXPECT_EQ(shown("deng_speed_layout"), row.speedShown) << row.effect;
        EXPECT_EQ(shown("light_combo_ZZCCmodeSelectLayout"), row.zoneShown) << row.effect;
        EXPECT_EQ(shown("lightcustom_layout"), row.customShown) << row.effect;
        EXPECT_EQ(shown("light_combo_AudiomodeSelectLayout"), row.audioShown) << row.effect;
        EXPECT_EQ(part<QStackedWidget>("light_color_tablayout")->currentIndex(), row.colourPage) << row.effect;
        EXPECT_EQ(enabled("deng_color_layout"), row.colourEnabled) << row.effect;
        EXPECT_EQ(enabled("deng_light_layout"), row.brightnessEnabled) << row.effect;
        EXPECT_TRUE(enabled("lighteffect_layout")) << row.effect;
        // One device attached: never the same-mode button.
        EXPECT_FALSE(shown("deng_same_mode")) << row.effect;
    }
    editor.SetSyncAvailable(true);
    EXPECT_TRUE(shown("deng_same_mode"));
    EXPECT_TRUE(runs.empty()) << "showing a state raised a change";
}

// The two direction options relabel with the effect: 3 gives clockwise labels and 1 gives "Right
// to left".
TEST_F(LightControlTest, DirectionOptionsTakeTheEffectsLabels)
{
    prepare(DeviceKind::Keyboard, 3);
    EXPECT_EQ(TextResources::shownText(part("deng_FXL_check")), QStringLiteral("Clockwise"));
    EXPECT_EQ(TextResources::shownText(part("deng_FXR_check")), QStringLiteral("Anticlockwise"));
    editor.SetLightInfo(LightSetting{1});
    EXPECT_EQ(TextResources::shownText(part("deng_FXL_check")), QStringLiteral("Right to left"));
}

// With effects 1 and 3 hidden, the combo lists 29 names but the stored value is still the list
// index. Shown entries 0 to 4 are effects 0, 2, 4, 5 and 6, so activating entry 4 stores 6.
TEST_F(LightControlTest, HiddenEffectsKeepTheirIndex)
{
    std::vector<bool> visible(kEffectCount, true);
    visible[1] = visible[3] = false;
    prepare(DeviceKind::Keyboard, 6, visible);
    auto* combo = part<QComboBox>("light_combo_modeSelect");
    EXPECT_EQ(combo->count(), kEffectCount - 2);
    EXPECT_EQ(combo->currentText(), QStringLiteral("Static"));

    // The fifth name shown is the seventh of the list.
    Q_EMIT combo->activated(4);
    ASSERT_EQ(runs.size(), 1u);
    EXPECT_EQ(runs[0].setting.selectItem, 6);
    // Choosing an effect from the combo starts its change with ClearFollow.
    EXPECT_EQ(runs[0].steps.front(), LightStep::ClearFollow);
}

TEST_F(LightControlTest, TypingAboveTheRangeStoresTheTopAndRewritesTheField)
{
    prepare(DeviceKind::Keyboard, 1);
    // Focus changes only take effect in the active window, so the test waits for activation before
    // moving focus.
    panel->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(panel.get()));
    auto* green = part<QLineEdit>("deng_edit_G");
    green->setFocus();
    green->selectAll();
    // "300" is past the 0 to 255 range; typing alone raises nothing.
    QTest::keyClicks(green, QStringLiteral("300"));
    EXPECT_TRUE(runs.empty());
    part("deng_edit_B")->setFocus(); // leaving the field commits it
    ASSERT_EQ(runs.size(), 1u);
    EXPECT_EQ(runs[0].setting.green, 255);
    EXPECT_EQ(editor.setting().green, 255);
    EXPECT_EQ(green->text(), QStringLiteral("255"));
    // The palette shows the stored colour: alpha FF, red 0x19, green now 0xFF, blue 0xFF.
    EXPECT_EQ(part<CColorPalletUI>("deng_Color_Pallet")->colour(), 0xFF19FFFFu);
}

// A palette click and a preset each raise one change with the chosen colour. The click also
// rewrites the R and G fields and sets multiColor to 0; preset 5 is pure blue.
TEST_F(LightControlTest, PaletteAndPresetsChooseTheColour)
{
    prepare(DeviceKind::Mouse, 0);
    auto* palette = part<CColorPalletUI>("deng_Color_Pallet");
    // Near the field's top left corner: red at the value the bar holds
    // ((0, 0) would be taken as "no position", the middle).
    palette->setColour(0xFFFF0000u);
    QTest::mouseClick(palette, Qt::LeftButton, {}, palette->fieldRect().topLeft() + QPoint(1, 1));
    ASSERT_EQ(runs.size(), 1u);
    const Argb picked = palette->colour();
    EXPECT_EQ(redOf(picked), 255);
    EXPECT_LT(greenOf(picked), 32); // one pixel into the field: a hue of a few degrees
    EXPECT_EQ(toArgb(runs[0].setting.red, runs[0].setting.green, runs[0].setting.blue), picked);
    EXPECT_EQ(runs[0].setting.multiColor, 0);
    EXPECT_EQ(part<QLineEdit>("deng_edit_R")->text(), QStringLiteral("255"));
    EXPECT_EQ(part<QLineEdit>("deng_edit_G")->text(), QString::number(greenOf(picked)));

    QTest::mouseClick(part<QAbstractButton>("color_option_5"), Qt::LeftButton);
    ASSERT_EQ(runs.size(), 2u);
    EXPECT_EQ(runs[1].setting.blue, 255);
    EXPECT_EQ(runs[1].setting.red, 0);
    // A preset leaves the synchronisation alone.
    EXPECT_NE(runs[1].steps.front(), LightStep::ClearFollow);
    EXPECT_EQ(palette->colour(), 0xFF0000FFu);
}

TEST_F(LightControlTest, SliderStepCommitsBrightness)
{
    // The setting's brightness of 3 shows on a slider whose top is 4; one Right key step raises
    // one change with 4.
    prepare(DeviceKind::MousePad, 0);
    auto* slider = part<QSlider>("deng_light_slider");
    EXPECT_EQ(slider->maximum(), 4);
    EXPECT_EQ(slider->value(), 3);
    slider->setFocus();
    QTest::keyClick(slider, Qt::Key_Right);
    ASSERT_EQ(runs.size(), 1u);
    EXPECT_EQ(runs[0].setting.light, 4);
}

// English is loaded again at the end so the mouse shot uses the same texts as the first two.
TEST_F(LightControlTest, ScreenshotsOfTheKeyboardAndMousePanels)
{
    prepare(DeviceKind::Keyboard, 6);
    saveScreenshot(QStringLiteral("screenshot-light-panel-keyboard"));
    prepare(DeviceKind::Keyboard, 29);
    saveScreenshot(QStringLiteral("screenshot-light-panel-keyboard-audio"));
    ASSERT_TRUE(skin->texts().load(QStringLiteral("lan_cn.xml")));
    prepare(DeviceKind::Keyboard, 20);
    saveScreenshot(QStringLiteral("screenshot-light-panel-keyboard-cn"));
    ASSERT_TRUE(skin->texts().load(QStringLiteral("lan_en.xml")));
    prepare(DeviceKind::Mouse, 0);
    saveScreenshot(QStringLiteral("screenshot-light-panel-mouse"));
}

// setColour keeps the exact value given and stays silent. Pressing and dragging on the bar only
// moves the mark, and letting go emits one "colorchanged" notification. At the bar's right end the
// chosen colour has full value.
TEST(ColorPalletTest, ShowsColoursExactlyAndNotifiesOnceWhenLetGo)
{
    CColorPalletUI palette;
    palette.resize(180, 130);
    palette.show();
    QSignalSpy spy(&palette, &CColorPalletUI::notification);

    // A shown colour is kept as given, not as the field can reach it.
    palette.setColour(0xFF123456u);
    EXPECT_EQ(palette.colour(), 0xFF123456u);
    EXPECT_EQ(spy.count(), 0);

    // Dragging moves the mark; only letting go chooses.
    const QPoint bar = palette.barRect().center();
    QTest::mousePress(&palette, Qt::LeftButton, {}, bar);
    QTest::mouseMove(&palette, QPoint(palette.barRect().left() + 1, bar.y()));
    EXPECT_EQ(spy.count(), 0);
    QTest::mouseRelease(&palette, Qt::LeftButton, {}, QPoint(palette.barRect().right(), bar.y()));
    ASSERT_EQ(spy.count(), 1);
    EXPECT_EQ(spy[0][0].toString(), QStringLiteral("colorchanged"));
    // The second argument is read as a long long and narrowed to the 32-bit ARGB value to compare
    // with colour().
    EXPECT_EQ(static_cast<quint32>(spy[0][1].toLongLong()), palette.colour());
    int h = 0, s = 0, v = 0;
    QColor::fromRgb(palette.colour()).getHsv(&h, &s, &v);
    EXPECT_EQ(v, 255); // the bar's right end is full value
}
