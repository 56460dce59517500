#include "main_wnd_fixture.h"

#include <QAbstractButton>
#include <QImage>
#include <QLineEdit>
#include <QSlider>
#include <QStackedWidget>

#include "ui/kit/find_control.h"
#include "ui/pages/device_list_view.h"
#include "ui/pages/device_option_ui.h"
#include "ui/pages/device_page_view.h"
#include "ui/pages/mp_device_power_ui.h"

using namespace vantorix;
using namespace vantorix::testing;
using app::EditorArea;
using ui::Notification;

namespace {

constexpr int kMouseItem = 0;
constexpr int kSecondKeyboardItem = 2;

struct Routed {
    EditorArea area;
    QString sender;
    int number;
};

} // namespace

using MainWndTest = MainWndFixture;

TEST_F(MainWndTest, NotificationsReachTheirHandlersByTypeAndName)
{
    std::vector<Routed> routed;
    for (int area = 0; area < static_cast<int>(EditorArea::Count); ++area)
        window->setEditorHandler(static_cast<EditorArea>(area), [&routed, area](const Notification& n, int number) {
            routed.push_back({static_cast<EditorArea>(area), n.senderName, number});
        });

    struct Case {
        const char* type;
        const char* name;
        EditorArea area;
        int number;
    };
    const Case cases[] = {
        {"click", "color_option_3", EditorArea::Lighting, 3},
        {"click", "macro_btn_starredio", EditorArea::MacroRecording, 0},
        {"click", "hs_EQ_btn_save", EditorArea::Headset, 0},
        {"selectchanged", "repeat_delay_check_2", EditorArea::Keyboard, 2},
        {"selectchanged", "shoot_gun_op_7", EditorArea::Recoil, 7},
        {"valuechanged", "deng_light_slider", EditorArea::Lighting, 0},
        {"valuechanged", "6533_eq_hz_slider_9", EditorArea::Headset, 9},
        {"itemselect", "keyset_macro_combo", EditorArea::KeyAssignment, 0},
        {"killfocus", "bullet_delay_eidt", EditorArea::Recoil, 0},
        {"colorchanged", "deng_audioColor_Pallet", EditorArea::AudioLighting, 0},
    };
    for (const Case& c : cases) {
        routed.clear();
        EXPECT_TRUE(window->route(Notification{c.type, c.name}));
        ASSERT_EQ(routed.size(), 1u) << c.type << " " << c.name;
        EXPECT_EQ(routed[0].area, c.area) << c.name;
        EXPECT_EQ(routed[0].number, c.number) << c.name;
    }

    // No entry: the base only.
    routed.clear();
    EXPECT_FALSE(window->route(Notification{"msenter", "color_option_3"}));
    EXPECT_FALSE(window->route(Notification{"click", "no_such_control"}));
    EXPECT_FALSE(window->route(Notification{"click", "color_option_x"}));
    EXPECT_TRUE(routed.empty());
}

TEST_F(MainWndTest, OrbexDpiEditIsClampedWhenItLosesTheFocus)
{
    auto* edit = new QLineEdit(window.get());
    edit->setObjectName(QStringLiteral("orbex_DPI_edit_2"));
    auto* slider = new QSlider(window.get());
    slider->setObjectName(QStringLiteral("orbex_DPI_slider_2"));
    slider->setRange(0, 10000);
    for (const auto& [typed, shown] : {std::pair{"100", "200"}, {"9000", "6500"}, {"1600", "1600"}}) {
        edit->setText(QString::fromLatin1(typed));
        window->route(Notification{"killfocus", "orbex_DPI_edit_2"});
        EXPECT_EQ(edit->text(), QLatin1String(shown));
        EXPECT_EQ(slider->value(), edit->text().toInt());
    }
}

TEST_F(MainWndTest, ControlLightToggleSwitchesItsText)
{
    auto* status = ui::findControl<QAbstractButton>(window.get(), QStringLiteral("control_light_status"));
    ASSERT_NE(status, nullptr);
    EXPECT_TRUE(window->controlLight());
    window->route(Notification{"click", "control_light_status"});
    EXPECT_FALSE(window->controlLight());
    EXPECT_EQ(status->text(), QStringLiteral("不控制灯光"));
    window->route(Notification{"click", "control_light_status"});
    EXPECT_TRUE(window->controlLight());
    EXPECT_EQ(status->text(), QStringLiteral("控制灯光"));
}

TEST_F(MainWndTest, WindowDpiFollowsTheScreenSize)
{
    EXPECT_EQ(app::CMainWnd::WindowDpiForScreen({1920, 1080}), 144);
    EXPECT_EQ(app::CMainWnd::WindowDpiForScreen({1366, 768}), 96);
    EXPECT_EQ(app::CMainWnd::WindowDpiForScreen({1500, 1080}), 96);
}

TEST_F(MainWndTest, PluggingAndUnpluggingUpdatesTheListThePowerItemAndTheHint)
{
    ui::DeviceListView& list = window->deviceList();
    auto* hint = ui::findControl(window.get(), QStringLiteral("No_device_Link"));
    ASSERT_NE(hint, nullptr);
    ASSERT_TRUE(waitFor([&] { return window->deviceManager().items().size() == 3; }));
    EXPECT_TRUE(hint->isVisible());

    ASSERT_TRUE(sim->plug("kb-b"));
    ASSERT_TRUE(waitFor([&] { return list.option(kSecondKeyboardItem)->isVisible(); }));
    EXPECT_TRUE(list.option(kSecondKeyboardItem)->selectButton()->isChecked());
    EXPECT_FALSE(hint->isVisible());
    auto* pages = ui::findControl<QStackedWidget>(window.get(), QStringLiteral("device_switch"));
    ASSERT_NE(pages, nullptr);
    EXPECT_EQ(pages->currentWidget(), list.page(kSecondKeyboardItem));

    sim->firmware("ms")->setBattery(64, sim::PowerState::OnBattery);
    ASSERT_TRUE(sim->plug("ms"));
    ASSERT_TRUE(waitFor([&] { return list.option(kMouseItem)->isVisible(); }));
    EXPECT_TRUE(list.option(kSecondKeyboardItem)->selectButton()->isChecked()) << "the first keeps the selection";
    ASSERT_TRUE(waitFor([&] { return window->deviceManager().items()[kMouseItem].hasPowerStatus; }));
    auto* value = ui::findControl<QLabel>(list.powerItem(kMouseItem), QStringLiteral("device_power_value"));
    ASSERT_NE(value, nullptr);
    EXPECT_EQ(value->text(), QStringLiteral("64%"));

    ASSERT_TRUE(sim->unplug("kb-b"));
    ASSERT_TRUE(waitFor([&] { return !list.option(kSecondKeyboardItem)->isVisible(); }));
    EXPECT_TRUE(list.option(kMouseItem)->selectButton()->isChecked());
    EXPECT_EQ(pages->currentWidget(), list.page(kMouseItem));

    ASSERT_TRUE(sim->unplug("ms"));
    ASSERT_TRUE(waitFor([&] { return !list.option(kMouseItem)->isVisible(); }));
    EXPECT_TRUE(waitFor([&] { return hint->isVisible(); }));
    EXPECT_EQ(window->deviceManager().CurrentDevice(), nullptr);
}

TEST_F(MainWndTest, ClickingAnotherDeviceSelectsItsPage)
{
    ui::DeviceListView& list = window->deviceList();
    ASSERT_TRUE(waitFor([&] { return window->deviceManager().items().size() == 3; }));
    sim->plug("kb-b");
    sim->plug("ms");
    ASSERT_TRUE(waitFor([&] { return list.option(kMouseItem)->isVisible() && list.option(2)->isVisible(); }));
    list.option(kMouseItem)->selectButton()->click();
    EXPECT_EQ(window->deviceManager().CurrentDevice(), window->deviceManager().items()[kMouseItem].device);
    auto* pages = ui::findControl<QStackedWidget>(window.get(), QStringLiteral("device_switch"));
    ASSERT_NE(pages, nullptr);
    EXPECT_EQ(pages->currentWidget(), list.page(kMouseItem));
}

class MainWndPictureTest : public MainWndFixture {
protected:
    MainWndPictureTest() : MainWndFixture("kb-b,ms,pad,hs") {}
};

TEST_F(MainWndPictureTest, RendersTheWindowWithFourDevices)
{
    ASSERT_TRUE(waitFor([&] {
        const auto& items = window->deviceManager().items();
        int withPower = 0;
        for (const auto& item : items)
            withPower += item.shown && item.hasPowerStatus;
        return withPower == 4;
    }));
    window->ApplyWindowDpi();
    QTest::qWait(50);
    const QString path = QStringLiteral(VANTORIX_BUILD_DIR "/screenshot-main.png");
    const QImage picture = window->grab().toImage();
    ASSERT_TRUE(picture.save(path));
    EXPECT_GE(picture.width(), 800);
    EXPECT_GE(picture.height(), 572);

    // Each other device's page too, for a look at the whole skin.
    const auto& items = window->deviceManager().items();
    for (int item = 0; item < static_cast<int>(items.size()); ++item) {
        if (!items[item].shown || items[item].selected)
            continue;
        window->deviceList().option(item)->selectButton()->click();
        QTest::qWait(20);
        const QString name = QString::fromStdString(items[item].device->kindName());
        EXPECT_TRUE(window->grab().save(QStringLiteral(VANTORIX_BUILD_DIR "/screenshot-%1.png").arg(name)));
    }
}

TEST_F(MainWndTest, WithoutANotificationAreaTheWindowStaysReachable)
{
    // The offscreen desktop has no notification area.
    ASSERT_FALSE(window->trayAvailable());
    window->route(Notification{"click", "closebtn"});
    QTest::qWait(20);
    EXPECT_TRUE(window->isVisible());
}
