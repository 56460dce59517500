// The device pages in the whole window on simulated devices: the lighting
// panel and the mouse's settings reach the device and the profile, the
// window tells a failed write, and pictures of every page in both languages.
#include "device_pages_fixture.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QFocusEvent>
#include <QLabel>
#include <QLineEdit>
#include <QSlider>
#include <QTimer>
#include <QToolTip>

#include "devicelink/keyboard_settings_record.h"
#include "devicelink/mouse_settings_record.h"
#include "devices/quillon_keyboard_device.h"
#include "devices/quillon_mouse_device.h"
#include "profiles/json_file.h"
#include "ui/controls/device_key_button_ui.h"
#include "ui/kit/find_control.h"
#include "ui/kit/msg_wnd.h"
#include "ui/pages/device_list_view.h"
#include "ui/pages/device_option_ui.h"
#include "ui/pages/device_page_view.h"
#include "ui/pages/key_set_control_ui.h"
#include "ui/pages/key_tool_tips.h"
#include "ui/pages/mouse_settings_panel.h"
#include "ui/pages/light_control_ui.h"
#include "ui/windows/color_select_wnd.h"
#include "test_locations.h"

using namespace vantorix;
using namespace vantorix::testing;

namespace {

// The product list given to DevicePagesTest decides which simulated products the window starts on;
// with only "kb-b" here, readyPage(DeviceKind::Keyboard) and settingsArea("kb-b") both refer to
// that one keyboard.
class KeyboardPageTest : public DevicePagesTest {
protected:
    KeyboardPageTest() : DevicePagesTest("kb-b") {}
};

// A keyboard and a mouse, so same-mode has a second device to act on.
class TwoDevicePageTest : public DevicePagesTest {
protected:
    TwoDevicePageTest() : DevicePagesTest("kb-b,ms") {}
};

// Only the mouse, so readyPage(DeviceKind::Mouse) and settingsArea("ms") refer to the same device.
class MousePageTest : public DevicePagesTest {
protected:
    MousePageTest() : DevicePagesTest("ms") {}
};

// All four page kinds are present, for the screenshot and tooltip tests.
class AllPagesTest : public DevicePagesTest {
protected:
    AllPagesTest() : DevicePagesTest("kb-b,ms,pad,hs") {}
};

// The row of the effect list that holds effect `index`, -1 when hidden.
int rowOfEffect(QComboBox* combo, int index)
{
    // Rows are matched by item data, not by position: effects that are hidden have no row, so the
    // row number and the effect index need not be equal.
    return combo->findData(index);
}

TEST_F(KeyboardPageTest, EffectColourAndBrightnessReachTheKeyboardAndTheProfile)
{
    ui::DevicePageView* page = readyPage(DeviceKind::Keyboard);
    ASSERT_TRUE(page);
    auto& keyboard = static_cast<CQuillonKeyboardDevice&>(page->device());
    // A visible effect the keyboard animates itself, other than the current one.
    const auto& effects = keyboard.builtinEffectList();
    int effect = -1;
    // Entry 0 is skipped and the loop stops at the first match, since effect < 0 fails once it is
    // set. Excluding the current selection guarantees the combo change is a real change that has
    // to reach the record.
    for (int i = 1; i < static_cast<int>(effects.size()) && effect < 0; ++i)
        if (effects[i].visible && effects[i].value != 0 && effects[i].value < 29
            && i != keyboard.lightSetting().selectItem)
            effect = i;
    ASSERT_GE(effect, 0);

    auto* combo = pageControl<QComboBox>(page, "light_combo_modeSelect");
    const int row = rowOfEffect(combo, effect);
    ASSERT_GE(row, 0);
    // setCurrentIndex does not emit activated, which Qt sends only for user picks, so the signal
    // is emitted by hand to run the page's handler the way a click would.
    combo->setCurrentIndex(row);
    emit combo->activated(row);
    auto* brightness = pageControl<QSlider>(page, "deng_light_slider");
    ASSERT_TRUE(brightness);
    // Choosing 3 when the slider shows 2 and 2 otherwise guarantees a different value, so
    // valueChanged fires and a write follows.
    brightness->setValue(brightness->value() == 2 ? 3 : 2);
    // The level is read back rather than assumed, because setValue clamps to the slider's range.
    const int level = brightness->value();
    // A colour typed into the red edit; the panel must have the colour section on.
    auto* red = pageControl<QLineEdit>(page, "deng_edit_R");
    ASSERT_TRUE(red);
    red->setText(QStringLiteral("200"));
    // setText does not emit editingFinished, so the commit that a user's leaving the field would
    // cause is triggered by hand.
    emit red->editingFinished();

    namespace rec = keyboard_record;
    // The record keeps the effect's value field at kModeAt, while the profile below keeps the list
    // index, so the two checks compare different numbers for the same choice.
    ASSERT_TRUE(waitFor([&] {
        const auto area = settingsArea("kb-b");
        return !page->writes().busy() && area[rec::kModeAt] == effects[effect].value
               && area[rec::kBrightnessAt] == level && area[rec::kRedAt] == 200;
    })) << "the settings record did not take the change";

    // The profile is read afresh from disk, proving the change was saved and not only held in
    // memory.
    const Json::Value light = readjsonFile(keyboard.profileData()->profilePath())["Device"][0]["LightInfo"];
    EXPECT_EQ(light["SelectItem"].asInt(), effect);
    EXPECT_EQ(light["Light"].asInt(), level);
    EXPECT_EQ(light["Red"].asInt(), 200);
    EXPECT_EQ(light["MultiColor"].asInt(), 0);
}

TEST_F(KeyboardPageTest, TheSlotTheKeyboardChoseStaysChosenAfterAWrite)
{
    ui::DevicePageView* page = readyPage(DeviceKind::Keyboard);
    ASSERT_TRUE(page);
    auto& keyboard = static_cast<CQuillonKeyboardDevice&>(page->device());
    // The user switches the keyboard to its profile slot 3 with its own keys.
    ASSERT_TRUE(sim->pushEvent("kb-b", 0x1003));
    // The device object must have taken the event before the write, or the write could be built
    // while the old slot is still current.
    ASSERT_TRUE(waitFor([&] { return keyboard.activeSlot() == 3; }));

    auto* brightness = pageControl<QSlider>(page, "deng_light_slider");
    // The level alternates between 1 and 2, so it always differs from the current value.
    const int level = brightness->value() == 1 ? 2 : 1;
    brightness->setValue(level);
    ASSERT_TRUE(waitFor([&] {
        return !page->writes().busy() && settingsArea("kb-b")[keyboard_record::kBrightnessAt] == level;
    }));
    // Read only after the write is done, so this is the slot byte the write left behind.
    EXPECT_EQ(settingsArea("kb-b")[keyboard_record::kActiveSlotAt], 3) << "the write switched the keyboard back";
}

TEST_F(KeyboardPageTest, SameModeStaysHiddenWithOneDevice)
{
    ui::DevicePageView* page = readyPage(DeviceKind::Keyboard);
    ASSERT_TRUE(page);
    // Effect 28 offers the button, but only with another device to follow.
    page->lightEditor().SelectEffect(28);
    auto* sameMode = pageControl(page, "deng_same_mode");
    ASSERT_TRUE(sameMode);
    // isHidden is used rather than isVisible because it reports an explicit hide; the page need
    // not be on screen for it to be meaningful.
    EXPECT_TRUE(sameMode->isHidden());
}

TEST_F(TwoDevicePageTest, SameModeShowsWithTwoDevicesOnAnEffectThatOffersIt)
{
    ui::DevicePageView* page = readyPage(DeviceKind::Keyboard);
    ASSERT_TRUE(page);
    // The mouse page must be ready too, or the keyboard page could still see only one device.
    ASSERT_TRUE(readyPage(DeviceKind::Mouse));
    page->lightEditor().SelectEffect(28);
    EXPECT_FALSE(pageControl(page, "deng_same_mode")->isHidden());
    // Switching to effect 1 hides the button again, so its visibility follows the selected effect
    // and not only the device count.
    page->lightEditor().SelectEffect(1);
    EXPECT_TRUE(pageControl(page, "deng_same_mode")->isHidden());
}

TEST_F(TwoDevicePageTest, SameModePutsEveryDeviceOnTheEffectAndLetsThemFollowTheAnimation)
{
    ui::DevicePageView* page = readyPage(DeviceKind::Keyboard);
    ASSERT_TRUE(page);
    ui::DevicePageView* mousePage = readyPage(DeviceKind::Mouse);
    ASSERT_TRUE(mousePage);
    // The keyboard is made the current device before its panel is used.
    select(page);
    auto& keyboard = static_cast<CQuillonKeyboardDevice&>(page->device());
    auto& mouse = static_cast<CQuillonMouseDevice&>(mousePage->device());
    constexpr int kKeyboardOff = 28; // off on the keyboard is effect 9 on the mouse
    constexpr int kMouseOff = 9;
    auto* combo = pageControl<QComboBox>(page, "light_combo_modeSelect");
    const int row = rowOfEffect(combo, kKeyboardOff);
    ASSERT_GE(row, 0);
    combo->setCurrentIndex(row);
    emit combo->activated(row);
    auto* sameMode = pageControl<QAbstractButton>(page, "deng_same_mode");
    ASSERT_TRUE(sameMode && !sameMode->isHidden());
    // The click goes to both devices, each of which then has a write in flight.
    sameMode->click();

    ASSERT_TRUE(waitFor([&] {
        // Both pages must be idle, and the mouse's mode byte must hold the value of its own effect
        // 9, since the same effect has a different index on each device.
        return !page->writes().busy() && !mousePage->writes().busy()
               && settingsArea("ms")[mouse_record::kModeAt] == mouse.builtinEffects()[kMouseOff].value;
    })) << "the mouse did not take the keyboard's effect";
    EXPECT_EQ(mouse.lightSetting().selectItem, kMouseOff);
    EXPECT_EQ(keyboard.lightSetting().selectItem, kKeyboardOff);
    // Both channels are marked as following the shared animation.
    EXPECT_TRUE(keyboard.channel().synchronisedLighting());
    EXPECT_TRUE(mouse.channel().synchronisedLighting());

    // A change on the mouse's own panel takes it out of step again.
    mousePage->runLightChange(mousePage->lightEditor().brightnessChanged(1));
    ASSERT_TRUE(waitFor([&] { return !mousePage->writes().busy(); }));
    EXPECT_FALSE(mouse.channel().synchronisedLighting());
    // Only the device that changed leaves step; the keyboard keeps its flag.
    EXPECT_TRUE(keyboard.channel().synchronisedLighting());
}

TEST_F(KeyboardPageTest, AFailedWriteIsToldAndNotTakenForSuccess)
{
    ui::DevicePageView* page = readyPage(DeviceKind::Keyboard);
    ASSERT_TRUE(page);
    // Snapshot of the settings record before the failed write, to compare with afterwards.
    const auto before = settingsArea("kb-b");
    // The simulator answers the settings write with a failed status, so the page's error path
    // runs.
    sim->injectFault("kb-b", {sim::SimFault::StatusFailed, CommandCode::WriteSettings, 0, 100});
    auto* brightness = pageControl<QSlider>(page, "deng_light_slider");
    // Toggling between 0 and 1 always makes a real change, so a write is attempted.
    brightness->setValue(brightness->value() == 1 ? 0 : 1);

    // The answering timer fires only while waitFor runs the event loop, so starting it after the
    // change still catches the box.
    answerBoxes();
    ASSERT_TRUE(waitFor([&] { return !shown.isEmpty() && !page->writes().busy(); }))
        << "no message for the failed write";
    // Comparing the whole list asserts exactly one box with the skin's message_text_7 text, so a
    // repeated or different message fails.
    EXPECT_EQ(shown, QStringList{skin->texts().text(QStringLiteral("message_text_7"))});
    sim->clearFaults();
    // An unchanged brightness byte shows that the failed write was not applied, even though the
    // page tried it.
    EXPECT_EQ(settingsArea("kb-b")[keyboard_record::kBrightnessAt], before[keyboard_record::kBrightnessAt]);
}

TEST_F(MousePageTest, DpiStageSliderAndPollingRateReachTheMouse)
{
    ui::DevicePageView* page = readyPage(DeviceKind::Mouse);
    ASSERT_TRUE(page);
    auto& mouse = static_cast<CQuillonMouseDevice&>(page->device());
    auto* slider = pageControl<QSlider>(page, "DPI_slider_1");
    auto* edit = pageControl<QLineEdit>(page, "DPI_edit_1");
    ASSERT_TRUE(slider && edit);
    // The slider runs over the positions the mouse reports.
    ASSERT_TRUE(waitFor([&] { return slider->maximum() == mouse.dpiScale().highestPosition && slider->maximum() > 11; }));
    // Position 10 or 11, whichever the slider does not already show.
    const int position = slider->value() == 10 ? 11 : 10;
    slider->setValue(position);
    // The edit follows the slider at once; stageDpi converts the slider position into the DPI that
    // is displayed.
    EXPECT_EQ(edit->text(), QString::number(mouse.stageDpi(position)));
    // The option number is expected to be the polling byte stored in the record, 3 here.
    pageControl<QAbstractButton>(page, "polling_rate_option_3")->click();

    namespace rec = mouse_record;
    // Offset of stage 1's X field: the start of the stages, past stage 0's kStageSize bytes, plus
    // the X offset inside a stage.
    const std::size_t at = rec::kStagesAt + 1 * rec::kStageSize + rec::kStageXAt;
    ASSERT_TRUE(waitFor([&] {
        const auto area = settingsArea("ms");
        // A single byte is compared, which is enough because positions 10 and 11 fit in the low
        // byte.
        return !page->writes().busy() && area[at] == position && area[rec::kPollingRateAt] == 3;
    })) << "the settings record did not take the stage";
    // A read-back that the mouse's own settings event asks for may save the
    // profile once more after the write: what counts is where it ends.
    Json::Value saved;
    // Assigning saved inside the lambda lets the failure message show the last profile read.
    EXPECT_TRUE(waitFor([&] {
        saved = readjsonFile(mouse.profileData()->profilePath())["Device"][0];
        return saved["DPIStages"]["StageDPIs"][1]["StageDPIX"].asInt() == position;
    })) << saved["DPIStages"].toStyledString();
}

TEST_F(MousePageTest, TypedDpiBecomesThePositionAndPointerValuesStayInTheProfile)
{
    ui::DevicePageView* page = readyPage(DeviceKind::Mouse);
    ASSERT_TRUE(page);
    auto& mouse = static_cast<CQuillonMouseDevice&>(page->device());
    auto* edit = pageControl<QLineEdit>(page, "DPI_edit_2");
    // A zero step would leave typed text with no position to convert to, so the test waits for the
    // scale first.
    ASSERT_TRUE(waitFor([&] { return mouse.dpiScale().step > 0; }));
    // The expected position comes from the mouse's own conversion, so the test does not hard-code
    // sensor steps.
    const int position = mouse.stagePositionOfText("1600");
    edit->setText(QStringLiteral("1600"));
    emit edit->editingFinished();
    EXPECT_EQ(pageControl<QSlider>(page, "DPI_slider_2")->value(), position);
    // After commit the edit shows the DPI of the chosen position, so a typed value between
    // positions reads back snapped to one.
    EXPECT_EQ(edit->text(), QString::number(mouse.stageDpi(position)));

    pageControl<QSlider>(page, "pointer_speed_slider")->setValue(7);
    pageControl<QSlider>(page, "double_click_slider")->setValue(450);
    // The device getters are read only after the writes have settled.
    ASSERT_TRUE(waitFor([&] { return !page->writes().busy(); }));
    EXPECT_EQ(mouse.dpiStages()[2].dpiX, position);
    EXPECT_EQ(mouse.pointerSpeed(), 7);
    EXPECT_EQ(mouse.doubleClickTime(), 450);
}

TEST_F(MousePageTest, ATypedDpiBeyondTheSensorIsHeldToItsRange)
{
    ui::DevicePageView* page = readyPage(DeviceKind::Mouse);
    ASSERT_TRUE(page);
    auto& mouse = static_cast<CQuillonMouseDevice&>(page->device());
    ASSERT_TRUE(waitFor([&] { return mouse.dpiScale().highestPosition > 0; }));
    const int highest = mouse.dpiScale().highestPosition;
    struct Case {
        const char* typed;
        int position;
    };
    // Above range goes to the highest position and below range to 0. The last input is beyond a
    // 32-bit int, and it must clamp to the highest position as well.
    const Case cases[] = {{"99999", highest}, {"40", 0}, {"99999999999999", highest}};
    namespace rec = mouse_record;
    const std::size_t at = rec::kStagesAt + 1 * rec::kStageSize + rec::kStageXAt;
    for (const Case& c : cases) {
        // The edit is looked up on each pass and committed through editingFinished, just as in the
        // previous test.
        auto* edit = pageControl<QLineEdit>(page, "DPI_edit_1");
        edit->setText(QString::fromLatin1(c.typed));
        emit edit->editingFinished();
        EXPECT_EQ(edit->text(), QString::number(mouse.stageDpi(c.position))) << c.typed;
        EXPECT_EQ(pageControl<QSlider>(page, "DPI_slider_1")->value(), c.position) << c.typed;
        ASSERT_TRUE(waitFor([&] {
            const auto area = settingsArea("ms");
            // The position is two bytes, low byte first: position 300 is stored as 0x2C then 0x01,
            // and 0x2C | 0x01 << 8 gives 300.
            return !page->writes().busy() && (area[at] | area[at + 1] << 8) == c.position;
        })) << c.typed << ": the mouse got " << (settingsArea("ms")[at] | settingsArea("ms")[at + 1] << 8);
    }
}

TEST_F(MousePageTest, AStageChosenWithTheMouseButtonStaysChosen)
{
    ui::DevicePageView* page = readyPage(DeviceKind::Mouse);
    ASSERT_TRUE(page);
    auto& mouse = static_cast<CQuillonMouseDevice&>(page->device());
    // The stage is 3 unless 3 is already active, in which case it is 2, so the event always
    // changes the stage.
    const int stage = mouse.activeStage() == 3 ? 2 : 3;
    // The user presses the mouse's DPI button: it reports stage `stage`.
    ASSERT_TRUE(sim->pushEvent("ms", static_cast<std::uint16_t>(0x1100 | stage << 4)));
    // The select box's name is built from the stage number, for example DPI_select_check_3.
    auto* select = pageControl<QAbstractButton>(page, QStringLiteral("DPI_select_check_%1").arg(stage).toLatin1());
    ASSERT_TRUE(waitFor([&] { return select->isChecked() && !page->writes().busy(); }))
        << "the page does not show the stage the mouse chose";

    // Then changes something else on the page: the write keeps the stage.
    auto* rate = pageControl<QAbstractButton>(page, "polling_rate_option_2");
    // Option 2 is used unless it is already checked, in which case option 1 is used, so the click
    // always changes the rate.
    if (rate->isChecked())
        rate = pageControl<QAbstractButton>(page, "polling_rate_option_1");
    rate->click();
    ASSERT_TRUE(waitFor([&] {
        const auto area = settingsArea("ms");
        // The expected byte is taken from the clicked option's name, 2 or 1.
        return !page->writes().busy() && area[mouse_record::kPollingRateAt] == (rate->objectName().endsWith('2') ? 2 : 1);
    }));
    // The write must carry the stage the device reported, not the one the page held before the
    // event.
    EXPECT_EQ(settingsArea("ms")[mouse_record::kActiveStageAt], stage) << "the write put the old stage back";
    EXPECT_EQ(mouse.activeStage(), stage);
    EXPECT_TRUE(select->isChecked());
}

TEST_F(MousePageTest, SelectingAStageMakesItActiveAndLocksItsEnableBox)
{
    ui::DevicePageView* page = readyPage(DeviceKind::Mouse);
    ASSERT_TRUE(page);
    auto& mouse = static_cast<CQuillonMouseDevice&>(page->device());
    const int stage = mouse.activeStage() == 3 ? 2 : 3;
    // The stage's enable box is switched on if needed, so the stage can be selected.
    auto* enable = pageControl<QAbstractButton>(page, stage == 3 ? "DPI_enable_check_3" : "DPI_enable_check_2");
    if (!enable->isChecked())
        enable->click();
    pageControl<QAbstractButton>(page, stage == 3 ? "DPI_select_check_3" : "DPI_select_check_2")->click();
    // Checked right after the click, before any write, so the lock is applied at once on the page.
    EXPECT_FALSE(enable->isEnabled()) << "the active stage cannot be switched off";

    ASSERT_TRUE(waitFor([&] {
        return !page->writes().busy() && settingsArea("ms")[mouse_record::kActiveStageAt] == stage;
    })) << "the record did not take the active stage";
    EXPECT_EQ(mouse.activeStage(), stage);
    int selected = 0;
    // The select boxes are named 0 to 4, and exactly one of them may stay checked.
    for (int n = 0; n < 5; ++n)
        selected += pageControl<QAbstractButton>(page, QStringLiteral("DPI_select_check_%1").arg(n).toLatin1())->isChecked();
    EXPECT_EQ(selected, 1);
}

// Every page on its lighting tab, the mouse also on its two settings tabs,
// in English and in Chinese.
TEST_F(AllPagesTest, PicturesOfEveryPageInBothLanguages)
{
    // All four pages are ready before any picture is taken, so none is missing from the set.
    for (DeviceKind kind : {DeviceKind::Keyboard, DeviceKind::Mouse, DeviceKind::MousePad, DeviceKind::Headset})
        ASSERT_TRUE(readyPage(kind)) << static_cast<int>(kind);
    struct Shot {
        DeviceKind kind;
        const char* name;
        const char* tab;      // operation tab option
        const char* tabName;  // in the file name
    };
    const Shot shots[] = {
        {DeviceKind::Keyboard, "keyboard", "deng_Op_tab", "lighting"},
        {DeviceKind::Mouse, "mouse", "deng_Op_tab", "lighting"},
        {DeviceKind::Mouse, "mouse", "cursor_Op_tab", "dpi"},
        {DeviceKind::Mouse, "mouse", "system_Op_tab", "settings"},
        {DeviceKind::MousePad, "mousepad", "deng_Op_tab", "lighting"},
        {DeviceKind::Headset, "headset", "deng_Op_tab", "lighting"},
    };
    for (const char* language : {"en", "cn"}) {
        // Loading a language file relabels every page, so each language gets its own round of
        // pictures.
        skin->texts().load(QStringLiteral("lan_%1.xml").arg(QLatin1String(language)));
        for (const Shot& shot : shots) {
            ui::DevicePageView* page = readyPage(shot.kind);
            // Selecting the page brings it into view, because grab captures the whole window.
            select(page);
            auto* tab = pageControl<QAbstractButton>(page, shot.tab);
            ASSERT_TRUE(tab) << shot.tab;
            tab->click();
            // The short wait lets the tab switch lay out and paint before the grab.
            QTest::qWait(30);
            // For example, the mouse's DPI tab in Chinese is saved as
            // screenshot-page-mouse-dpi-cn.png in the build directory.
            const QString path = (QString::fromUtf8(VANTORIX_BUILD_DIR) + QStringLiteral("/screenshot-page-%1-%2-%3.png"))
                                     .arg(QLatin1String(shot.name), QLatin1String(shot.tabName),
                                          QLatin1String(language));
            EXPECT_TRUE(window->grab().save(path)) << path.toStdString();
        }
    }
    // English is loaded again, so the skin is left as the test found it.
    skin->texts().load(QStringLiteral("lan_en.xml"));
}


// The colour window over the window: `act` runs on it once it is up.
void onColourWindow(QTimer& watcher, std::function<void(ui::CColorSelectWnd*)> act)
{
    // The window is modal, and the swatch click does not return while it is up, as the checks
    // after the click show. A timer is therefore how the test acts on the window while it is open.
    watcher.setInterval(5);
    QObject::connect(&watcher, &QTimer::timeout, [&watcher, act] {
        auto* window = qobject_cast<ui::CColorSelectWnd*>(QApplication::activeModalWidget());
        if (!window || !window->isVisible())
            return;
        // Stopping the timer before acting means act runs once, even if the window stays up for a
        // while.
        watcher.stop();
        act(window);
    });
    watcher.start();
}

TEST_F(MousePageTest, StageSwatchOpensOneColourWindowAndOkWritesTheColour)
{
    ui::DevicePageView* page = readyPage(DeviceKind::Mouse);
    ASSERT_TRUE(page);
    auto& mouse = static_cast<CQuillonMouseDevice&>(page->device());
    // The active stage's swatch is always in reach.
    const int stage = mouse.activeStage();
    // The next stage index wraps, so the last stage is followed by stage 0.
    const int other = (stage + 1) % ui::MouseSettingsPanel::kStages;
    // Enabled so that the click made while the window is open is not ignored for a disabled
    // button.
    pageControl<QAbstractButton>(page, ("DPI_color_option_" + std::to_string(other)).c_str())->setEnabled(true);
    int windowsSeen = 0;
    QTimer watcher;
    onColourWindow(watcher, [&](ui::CColorSelectWnd* window) {
        // A second swatch clicked meanwhile opens no second window.
        pageControl<QAbstractButton>(page, ("DPI_color_option_" + std::to_string(other)).c_str())->click();
        for (QWidget* top : QApplication::topLevelWidgets())
            windowsSeen += qobject_cast<ui::CColorSelectWnd*>(top) && top->isVisible();
        auto* edit = ui::findControl<QLineEdit>(window, QStringLiteral("color_edit_r"));
        edit->setText(QStringLiteral("12"));
        ui::findControl<QLineEdit>(window, QStringLiteral("color_edit_g"))->setText(QStringLiteral("34"));
        ui::findControl<QLineEdit>(window, QStringLiteral("color_edit_b"))->setText(QStringLiteral("56"));
        // Leaving the edit commits the three: told directly, as the window
        // under test need not be the active one.
        QFocusEvent left(QEvent::FocusOut);
        // Sent straight to the edit, because a real loss of focus needs an active window.
        QApplication::sendEvent(edit, &left);
        QTest::mouseClick(ui::findControl<QAbstractButton>(window, QStringLiteral("okbtn")), Qt::LeftButton);
    });
    const std::string swatch = "DPI_color_option_" + std::to_string(stage);
    pageControl<QAbstractButton>(page, swatch.c_str())->click();
    // One window seen proves the second swatch opened none.
    EXPECT_EQ(windowsSeen, 1);
    EXPECT_FALSE(ui::IsColourWindowOpen());

    namespace rec = mouse_record;
    // Start of the active stage's block in the record; the colour offsets are added to it.
    const std::size_t at = rec::kStagesAt + static_cast<std::size_t>(stage) * rec::kStageSize;
    ASSERT_TRUE(waitFor([&] {
        const auto area = settingsArea("ms");
        return !page->writes().busy() && area[at + rec::kStageRedAt] == 12 && area[at + rec::kStageGreenAt] == 34
               && area[at + rec::kStageBlueAt] == 56;
    })) << "the settings record did not take the colour";
    // 12, 34 and 56 are 0x0c, 0x22 and 0x38, so the swatch's style sheet must hold #0c2238.
    EXPECT_TRUE(pageControl(page, swatch.c_str())->styleSheet().contains(QStringLiteral("#0c2238")));
    const DpiStage stored = mouse.dpiStages()[stage];
    // The device object's stage must hold the same colour as the record and the profile.
    EXPECT_EQ(std::tuple(stored.red, stored.green, stored.blue), std::tuple(12, 34, 56));
    const Json::Value saved = readjsonFile(mouse.profileData()->profilePath())["Device"][0];
    EXPECT_EQ(saved["DPIStages"]["StageDPIs"][stage]["StageColorR"].asInt(), 12) << saved["DPIStages"].toStyledString();
}

TEST_F(MousePageTest, ClosingTheColourWindowChangesNothing)
{
    ui::DevicePageView* page = readyPage(DeviceKind::Mouse);
    ASSERT_TRUE(page);
    auto& mouse = static_cast<CQuillonMouseDevice&>(page->device());
    const auto before = settingsArea("ms");
    const std::string swatch = "DPI_color_option_" + std::to_string(mouse.activeStage());
    const QString shown = pageControl(page, swatch.c_str())->styleSheet();
    QTimer watcher;
    bool opened = false;
    onColourWindow(watcher, [&opened](ui::CColorSelectWnd* window) {
        // Closing instead of pressing OK must leave the record, the swatch and the write queue as
        // they were.
        opened = true;
        window->close();
    });
    pageControl<QAbstractButton>(page, swatch.c_str())->click();
    EXPECT_TRUE(opened);
    // The short wait gives any queued write a chance to start before the page is checked for
    // idleness.
    QTest::qWait(20);
    EXPECT_FALSE(page->writes().busy());
    // The whole settings area is compared, so no byte may change.
    EXPECT_EQ(settingsArea("ms"), before);
    EXPECT_EQ(pageControl(page, swatch.c_str())->styleSheet(), shown);
    // Closing the modal colour window must not close the main window.
    EXPECT_TRUE(window->isVisible()); // the program goes on
}

TEST_F(MousePageTest, KeyListAndToolTipsNameEveryButtonAndItsAssignment)
{
    ui::DevicePageView* page = readyPage(DeviceKind::Mouse);
    ASSERT_TRUE(page);
    auto& mouse = static_cast<CQuillonMouseDevice&>(page->device());
    // Every button as from the factory, but the right one does what the
    // middle one did.
    std::vector<KeyAssignmentEntry> keys;
    // Every assignment starts equal to its default, so only button 1 differs from the factory
    // layout.
    for (const KeyTriple& factory : CQuillonMouseDevice::kFactoryButtons) {
        const KeyAssignment assignment{factory.kind, factory.first, factory.second};
        keys.push_back({.assignment = assignment, .defaultAssignment = assignment});
    }
    // Button 1 gets this assignment; the wait below expects its row to read Middle button.
    keys[1].assignment = KeyAssignment{0x10, 0x04, 0x00};
    mouse.setKeyList(keys);
    // RefreshPage redraws the labels from the new key list, and the wait covers its delay.
    mouse.RefreshPage();
    ASSERT_TRUE(waitFor([&] {
        auto* name = pageControl<QLabel>(page, "device_setkeyinfo_name_1");
        return name && name->text() == QStringLiteral("Middle button");
    }));
    struct Row {
        int button;
        const char* title;
        const char* assigned;
    };
    for (const Row& row : {Row{0, "Left button", "Left button"}, Row{1, "Right button", "Middle button"}}) {
        const QByteArray n = QByteArray::number(row.button);
        EXPECT_EQ(pageControl<QLabel>(page, "device_setkeyinfo_title_" + n)->text(), QLatin1String(row.title));
        EXPECT_EQ(pageControl<QLabel>(page, "device_setkeyinfo_name_" + n)->text(), QLatin1String(row.assigned));
        // A button's tooltip combines its title and its assignment through keyToolTipText.
        EXPECT_EQ(page->keyButton(row.button)->toolTip(),
                  ui::keyToolTipText(QLatin1String(row.title), QLatin1String(row.assigned)));
        EXPECT_FALSE(pageControl(page, "device_setkeyinfo_row_" + n)->isHidden());
    }
    // A row follows its button.
    page->keyButton(2)->hide();
    mouse.RefreshPage();
    ASSERT_TRUE(waitFor([&] { return pageControl(page, "device_setkeyinfo_row_2")->isHidden(); }));

    // The button is shown again before the pictures, so the key list is complete.
    page->keyButton(2)->show();
    mouse.RefreshPage();
    select(page);
    pageControl<QAbstractButton>(page, "key_Op_tab")->click();
    for (const char* language : {"en", "cn"}) {
        skin->texts().load(QStringLiteral("lan_%1.xml").arg(QLatin1String(language)));
        // Waits for the relabel in the new language, so each picture shows that language's texts.
        ASSERT_TRUE(waitFor([&] {
            return pageControl<QLabel>(page, "device_setkeyinfo_title_0")->text()
                   == skin->texts().text(QStringLiteral("mouse_key_left"));
        })) << language;
        QTest::qWait(30);
        const QString path = (QString::fromUtf8(VANTORIX_BUILD_DIR) + QStringLiteral("/screenshot-page-mouse-keys-%1.png")).arg(QLatin1String(language));
        EXPECT_TRUE(window->grab().save(path)) << path.toStdString();
    }
    skin->texts().load(QStringLiteral("lan_en.xml"));
}

TEST_F(AllPagesTest, LogoAndLedButtonsNameTheCurrentEffect)
{
    for (DeviceKind kind : {DeviceKind::Mouse, DeviceKind::MousePad, DeviceKind::Headset}) {
        ui::DevicePageView* page = readyPage(kind);
        ASSERT_TRUE(page) << static_cast<int>(kind);
        // The mouse's lighting control is its "logo" control, while the other devices use their
        // first LED button.
        QWidget* button = kind == DeviceKind::Mouse ? pageControl(page, "logo") : static_cast<QWidget*>(page->ledButton(0));
        ASSERT_TRUE(button) << static_cast<int>(kind);
        const LightEditor& editor = page->lightEditor();
        ASSERT_GE(editor.GetEffect(), 0);
        // An effect's name is a text key, translated through the skin.
        const QString effect = skin->texts().text(QString::fromStdString(editor.effects()[editor.GetEffect()].name));
        // The ToolTip help event is sent directly, so the tooltip is built on request without
        // hovering.
        QHelpEvent ask(QEvent::ToolTip, QPoint(2, 2), button->mapToGlobal(QPoint(2, 2)));
        QApplication::sendEvent(button, &ask);
        EXPECT_EQ(button->toolTip(), ui::keyToolTipText(QStringLiteral("Lighting"), QStringLiteral("Overall effect: ") + effect))
            << static_cast<int>(kind);
    }
    // A keyboard's keys keep their key tips.
    ui::DevicePageView* keyboard = readyPage(DeviceKind::Keyboard);
    ASSERT_TRUE(keyboard);
    QWidget* key = keyboard->keyButton(10);
    ASSERT_TRUE(key);
    // The key's tip is captured before the event and must come out unchanged.
    const QString tip = key->toolTip();
    QHelpEvent ask(QEvent::ToolTip, QPoint(2, 2), key->mapToGlobal(QPoint(2, 2)));
    QApplication::sendEvent(key, &ask);
    EXPECT_EQ(key->toolTip(), tip);
    // Hides any tooltip the events opened, so none lingers into later tests.
    QToolTip::hideText();
}

} // namespace

// Both keyboards side by side: only the one with a screen offers a Screen tab.
class TwoKeyboardsTest : public DevicePagesTest {
protected:
    // Two keyboard products; the test expects exactly one of them to report a screen.
    TwoKeyboardsTest() : DevicePagesTest("kb-a,kb-b") {}
};

TEST_F(TwoKeyboardsTest, OnlyAKeyboardWithAScreenShowsTheScreenTab)
{
    std::vector<ui::DevicePageView*> pages;
    // The list is rebuilt on each pass so entries do not repeat, and the wait ends once both
    // keyboards are shown and ready.
    ASSERT_TRUE(waitFor([&] {
        pages.clear();
        for (const auto& item : window->deviceManager().items())
            if (item.shown && item.ready)
                pages.push_back(window->deviceList().pageOf(item.device));
        return pages.size() == 2;
    }));
    int withScreen = 0;
    for (ui::DevicePageView* page : pages) {
        select(page);
        const auto& keyboard = static_cast<const CQuillonKeyboardDevice&>(page->device());
        auto* tab = pageControl(page, "screen_Op_tab");
        ASSERT_TRUE(tab);
        // A keyboard without a screen makes this wait run to its bound and return false, which
        // sets hasScreen.
        const bool hasScreen = waitFor([&] { return keyboard.screen().geometry().has_value(); });
        withScreen += hasScreen;
        // The tab's visibility must match whether the keyboard reports a screen, whichever way
        // that went.
        EXPECT_TRUE(waitFor([&] { return tab->isVisible() == hasScreen; })) << "screen: " << hasScreen;
    }
    // Exactly one of the two keyboards may have a screen.
    EXPECT_EQ(withScreen, 1);
}

// A row of the mouse's key list picks its button for the key editor, and the
// row of the button being edited shows it, whichever way the button was picked.
TEST_F(MousePageTest, AKeyListRowPicksItsButtonAndShowsWhileEdited)
{
    ui::DevicePageView* page = readyPage(DeviceKind::Mouse);
    ASSERT_TRUE(page);
    select(page);
    pageControl<QAbstractButton>(page, "key_Op_tab")->click();
    auto* row = pageControl<QAbstractButton>(page, "device_setkeyinfo_row_2");
    ASSERT_TRUE(row);
    ASSERT_TRUE(waitFor([&] { return row->isVisible(); }));
    // The click lands 4 px from the left edge at half the row's height, so it hits the row itself.
    QTest::mouseClick(row, Qt::LeftButton, {}, QPoint(4, row->height() / 2));
    ASSERT_TRUE(waitFor([&] { return page->keySetControl()->selectedKey() == 2; }));
    EXPECT_TRUE(row->isChecked());

    // The right button picked in the picture: its row shows instead.
    QTest::mouseClick(page->keyButton(1), Qt::LeftButton);
    ASSERT_TRUE(waitFor([&] { return page->keySetControl()->selectedKey() == 1; }));
    EXPECT_TRUE(pageControl<QAbstractButton>(page, "device_setkeyinfo_row_1")->isChecked());
    // Only the edited button's row stays checked.
    EXPECT_FALSE(row->isChecked());
}
