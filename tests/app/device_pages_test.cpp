// The device pages in the whole window on simulated devices: the lighting
// panel and the mouse's settings reach the device and the profile, the
// window tells a failed write, and pictures of every page in both languages.
#include "main_wnd_fixture.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QSlider>
#include <QTimer>

#include "devicelink/keyboard_settings_record.h"
#include "devicelink/mouse_settings_record.h"
#include "devices/quillon_keyboard_device.h"
#include "devices/quillon_mouse_device.h"
#include "profiles/json_file.h"
#include "ui/kit/find_control.h"
#include "ui/kit/msg_wnd.h"
#include "ui/pages/device_list_view.h"
#include "ui/pages/device_option_ui.h"
#include "ui/pages/device_page_view.h"
#include "ui/pages/light_control_ui.h"

using namespace vantorix;
using namespace vantorix::testing;

namespace {

template <class T = QWidget>
T* pageControl(ui::DevicePageView* page, const char* name)
{
    return ui::findControl<T>(page, QLatin1String(name));
}

class DevicePagesTest : public MainWndFixture {
protected:
    explicit DevicePagesTest(const char* products) : MainWndFixture(products) {}

    // The page of the first shown device of `kind`, once its device is ready
    // (its effect list is on the panel) and no write is pending. A test
    // program has no installed data beside it: the device takes the
    // project's.
    ui::DevicePageView* readyPage(DeviceKind kind)
    {
        ui::DevicePageView* found = nullptr;
        waitFor([&] {
            for (const auto& item : window->deviceManager().items())
                if (item.shown && item.device->objectKind() == kind)
                    found = window->deviceList().pageOf(item.device);
            if (!found)
                return false;
            CQuillonUSBDevice& device = found->device();
            if (device.defaultDataFolder() != kProjectData) {
                device.setDefaultDataFolder(kProjectData);
                device.RefreshPage();
            }
            auto* combo = pageControl<QComboBox>(found, "light_combo_modeSelect");
            return combo && combo->count() > 0 && !found->writes().busy();
        });
        return found;
    }

    // Answers every message box as the user would, noting what it said.
    void answerBoxes()
    {
        answer.setInterval(5);
        QObject::connect(&answer, &QTimer::timeout, [this] {
            auto* box = qobject_cast<ui::CMsgWnd*>(QApplication::activeModalWidget());
            if (!box || !box->isVisible())
                return;
            shown.push_back(box->messageLabel()->text());
            QTest::mouseClick(box->confirmButton(), Qt::LeftButton);
        });
        answer.start();
    }

    const std::filesystem::path kProjectData{VANTORIX_DEFAULT_DATA_DIR};
    QTimer answer;
    QStringList shown;

    void select(ui::DevicePageView* page)
    {
        const int item = window->deviceManager().itemOf(&page->device());
        window->deviceList().option(item)->selectButton()->click();
        ASSERT_TRUE(waitFor([&] { return window->deviceManager().CurrentDevice() == &page->device(); }));
    }

    std::vector<std::uint8_t> settingsArea(const char* product)
    {
        return sim->firmware(product)->area(sim::FirmwareArea::Settings);
    }
};

class KeyboardPageTest : public DevicePagesTest {
protected:
    KeyboardPageTest() : DevicePagesTest("kb-b") {}
};

class TwoDevicePageTest : public DevicePagesTest {
protected:
    TwoDevicePageTest() : DevicePagesTest("kb-b,ms") {}
};

class MousePageTest : public DevicePagesTest {
protected:
    MousePageTest() : DevicePagesTest("ms") {}
};

class AllPagesTest : public DevicePagesTest {
protected:
    AllPagesTest() : DevicePagesTest("kb-b,ms,pad,hs") {}
};

// The row of the effect list that holds effect `index`, -1 when hidden.
int rowOfEffect(QComboBox* combo, int index)
{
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
    for (int i = 1; i < static_cast<int>(effects.size()) && effect < 0; ++i)
        if (effects[i].visible && effects[i].value != 0 && effects[i].value < 29
            && i != keyboard.lightSetting().selectItem)
            effect = i;
    ASSERT_GE(effect, 0);

    auto* combo = pageControl<QComboBox>(page, "light_combo_modeSelect");
    const int row = rowOfEffect(combo, effect);
    ASSERT_GE(row, 0);
    combo->setCurrentIndex(row);
    emit combo->activated(row);
    auto* brightness = pageControl<QSlider>(page, "deng_light_slider");
    ASSERT_TRUE(brightness);
    brightness->setValue(brightness->value() == 2 ? 3 : 2);
    const int level = brightness->value();
    // A colour typed into the red edit; the panel must have the colour section on.
    auto* red = pageControl<QLineEdit>(page, "deng_edit_R");
    ASSERT_TRUE(red);
    red->setText(QStringLiteral("200"));
    emit red->editingFinished();

    namespace rec = keyboard_record;
    ASSERT_TRUE(waitFor([&] {
        const auto area = settingsArea("kb-b");
        return !page->writes().busy() && area[rec::kModeAt] == effects[effect].value
               && area[rec::kBrightnessAt] == level && area[rec::kRedAt] == 200;
    })) << "the settings record did not take the change";

    const Json::Value light = readjsonFile(keyboard.profileData()->profilePath())["Device"][0]["LightInfo"];
    EXPECT_EQ(light["SelectItem"].asInt(), effect);
    EXPECT_EQ(light["Light"].asInt(), level);
    EXPECT_EQ(light["Red"].asInt(), 200);
    EXPECT_EQ(light["MultiColor"].asInt(), 0);
}

TEST_F(KeyboardPageTest, SameModeStaysHiddenWithOneDevice)
{
    ui::DevicePageView* page = readyPage(DeviceKind::Keyboard);
    ASSERT_TRUE(page);
    // Effect 28 offers the button, but only with another device to follow.
    page->lightEditor().SelectEffect(28);
    auto* sameMode = pageControl(page, "deng_same_mode");
    ASSERT_TRUE(sameMode);
    EXPECT_TRUE(sameMode->isHidden());
}

TEST_F(TwoDevicePageTest, SameModeShowsWithTwoDevicesOnAnEffectThatOffersIt)
{
    ui::DevicePageView* page = readyPage(DeviceKind::Keyboard);
    ASSERT_TRUE(page);
    ASSERT_TRUE(readyPage(DeviceKind::Mouse));
    page->lightEditor().SelectEffect(28);
    EXPECT_FALSE(pageControl(page, "deng_same_mode")->isHidden());
    page->lightEditor().SelectEffect(1);
    EXPECT_TRUE(pageControl(page, "deng_same_mode")->isHidden());
}

TEST_F(KeyboardPageTest, AFailedWriteIsToldAndNotTakenForSuccess)
{
    ui::DevicePageView* page = readyPage(DeviceKind::Keyboard);
    ASSERT_TRUE(page);
    const auto before = settingsArea("kb-b");
    sim->injectFault("kb-b", {sim::SimFault::StatusFailed, CommandCode::WriteSettings, 0, 100});
    auto* brightness = pageControl<QSlider>(page, "deng_light_slider");
    brightness->setValue(brightness->value() == 1 ? 0 : 1);

    answerBoxes();
    ASSERT_TRUE(waitFor([&] { return !shown.isEmpty() && !page->writes().busy(); }))
        << "no message for the failed write";
    EXPECT_EQ(shown, QStringList{skin->texts().text(QStringLiteral("message_text_7"))});
    sim->clearFaults();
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
    const int position = slider->value() == 10 ? 11 : 10;
    slider->setValue(position);
    EXPECT_EQ(edit->text(), QString::number(mouse.stageDpi(position)));
    pageControl<QAbstractButton>(page, "polling_rate_option_3")->click();

    namespace rec = mouse_record;
    const std::size_t at = rec::kStagesAt + 1 * rec::kStageSize + rec::kStageXAt;
    ASSERT_TRUE(waitFor([&] {
        const auto area = settingsArea("ms");
        return !page->writes().busy() && area[at] == position && area[rec::kPollingRateAt] == 3;
    })) << "the settings record did not take the stage";
    const Json::Value saved = readjsonFile(mouse.profileData()->profilePath())["Device"][0];
    EXPECT_EQ(saved["DPIStages"]["StageDPIs"][1]["StageDPIX"].asInt(), position) << saved["DPIStages"].toStyledString();
}

TEST_F(MousePageTest, TypedDpiBecomesThePositionAndPointerValuesStayInTheProfile)
{
    ui::DevicePageView* page = readyPage(DeviceKind::Mouse);
    ASSERT_TRUE(page);
    auto& mouse = static_cast<CQuillonMouseDevice&>(page->device());
    auto* edit = pageControl<QLineEdit>(page, "DPI_edit_2");
    ASSERT_TRUE(waitFor([&] { return mouse.dpiScale().step > 0; }));
    const int position = mouse.stagePositionOfText("1600");
    edit->setText(QStringLiteral("1600"));
    emit edit->editingFinished();
    EXPECT_EQ(pageControl<QSlider>(page, "DPI_slider_2")->value(), position);
    EXPECT_EQ(edit->text(), QString::number(mouse.stageDpi(position)));

    pageControl<QSlider>(page, "pointer_speed_slider")->setValue(7);
    pageControl<QSlider>(page, "double_click_slider")->setValue(450);
    ASSERT_TRUE(waitFor([&] { return !page->writes().busy(); }));
    EXPECT_EQ(mouse.dpiStages()[2].dpiX, position);
    EXPECT_EQ(mouse.pointerSpeed(), 7);
    EXPECT_EQ(mouse.doubleClickTime(), 450);
}

TEST_F(MousePageTest, SelectingAStageMakesItActiveAndLocksItsEnableBox)
{
    ui::DevicePageView* page = readyPage(DeviceKind::Mouse);
    ASSERT_TRUE(page);
    auto& mouse = static_cast<CQuillonMouseDevice&>(page->device());
    const int stage = mouse.activeStage() == 3 ? 2 : 3;
    auto* enable = pageControl<QAbstractButton>(page, stage == 3 ? "DPI_enable_check_3" : "DPI_enable_check_2");
    if (!enable->isChecked())
        enable->click();
    pageControl<QAbstractButton>(page, stage == 3 ? "DPI_select_check_3" : "DPI_select_check_2")->click();
    EXPECT_FALSE(enable->isEnabled()) << "the active stage cannot be switched off";

    ASSERT_TRUE(waitFor([&] {
        return !page->writes().busy() && settingsArea("ms")[mouse_record::kActiveStageAt] == stage;
    })) << "the record did not take the active stage";
    EXPECT_EQ(mouse.activeStage(), stage);
    int selected = 0;
    for (int n = 0; n < 5; ++n)
        selected += pageControl<QAbstractButton>(page, QStringLiteral("DPI_select_check_%1").arg(n).toLatin1())->isChecked();
    EXPECT_EQ(selected, 1);
}

// Every page on its lighting tab, the mouse also on its two settings tabs,
// in English and in Chinese.
TEST_F(AllPagesTest, PicturesOfEveryPageInBothLanguages)
{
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
        skin->texts().load(QStringLiteral("lan_%1.xml").arg(QLatin1String(language)));
        for (const Shot& shot : shots) {
            ui::DevicePageView* page = readyPage(shot.kind);
            select(page);
            auto* tab = pageControl<QAbstractButton>(page, shot.tab);
            ASSERT_TRUE(tab) << shot.tab;
            tab->click();
            QTest::qWait(30);
            const QString path = QStringLiteral(VANTORIX_BUILD_DIR "/screenshot-page-%1-%2-%3.png")
                                     .arg(QLatin1String(shot.name), QLatin1String(shot.tabName),
                                          QLatin1String(language));
            EXPECT_TRUE(window->grab().save(path)) << path.toStdString();
        }
    }
    skin->texts().load(QStringLiteral("lan_en.xml"));
}

} // namespace
