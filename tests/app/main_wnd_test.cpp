/*
 * Drives the main window through MainWndFixture on simulated devices and checks what the user
 * would see. Notifications built by hand go through `route`, where each type and control name
 * picks a handler or a behaviour; plugging and unplugging simulated products checks the device
 * list, the stacked pages, the power item and the no-device hint. The fixtures differ only in the
 * products present at start and the desktop they meet, with or without a notification area and
 * starting hidden or not. Device changes reach the window through discovery polling, so most
 * checks wait on the event loop with `waitFor`.
 */
#include "main_wnd_fixture.h"

#include <QAbstractButton>
#include <QAction>
#include <QMenu>
#include <QSystemTrayIcon>
#include <QImage>
#include <QLineEdit>
#include <QSlider>
#include <QStackedWidget>

#include "ui/controls/about_wnd.h"
#include "ui/kit/find_control.h"
#include "ui/pages/device_list_view.h"
#include "ui/pages/device_option_ui.h"
#include "ui/pages/device_page_view.h"
#include "ui/pages/mp_device_power_ui.h"
#include "test_locations.h"

using namespace vantorix;
using namespace vantorix::testing;
using app::EditorArea;
using ui::Notification;

namespace {

// Indices into the device manager's items: with no products at start the manager already lists
// three items, and a plugged "ms" shows at item 0 while a plugged "kb-b" shows at item 2.
constexpr int kMouseItem = 0;
constexpr int kSecondKeyboardItem = 2;

// One call to an editor handler as the test saw it: the area the handler was registered for, the
// sender named in the notification and the number the router passed along.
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
    // One handler per area, from the first up to Count; each captures its own area so a record
    // tells which handler the router picked.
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
    // The number is the trailing digits of the name when there are any and 0 otherwise:
    // "color_option_3" gives 3 and "6533_eq_hz_slider_9" gives 9, so digits earlier in a name
    // don't count.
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
        // Cleared per case so that exactly one call must come from this notification alone.
        routed.clear();
        EXPECT_TRUE(window->route(Notification{c.type, c.name}));
        ASSERT_EQ(routed.size(), 1u) << c.type << " " << c.name;
        EXPECT_EQ(routed[0].area, c.area) << c.name;
        EXPECT_EQ(routed[0].number, c.number) << c.name;
    }

    // No entry: the base only.
    routed.clear();
    // Three ways to have no entry: a known name with an unrouted type, an unknown name, and a
    // known prefix whose suffix is not a number. Each returns false and reaches no handler.
    EXPECT_FALSE(window->route(Notification{"msenter", "color_option_3"}));
    EXPECT_FALSE(window->route(Notification{"click", "no_such_control"}));
    EXPECT_FALSE(window->route(Notification{"click", "color_option_x"}));
    EXPECT_TRUE(routed.empty());
}

TEST_F(MainWndTest, OrbexDpiEditIsClampedWhenItLosesTheFocus)
{
    // The edit and slider are made here under the window with the names the route looks for, so
    // the route finds them by object name among the window's children.
    auto* edit = new QLineEdit(window.get());
    edit->setObjectName(QStringLiteral("orbex_DPI_edit_2"));
    auto* slider = new QSlider(window.get());
    slider->setObjectName(QStringLiteral("orbex_DPI_slider_2"));
    // A range wider than any case, so only the route's clamping can change the value.
    slider->setRange(0, 10000);
    // 100 is raised to 200, 9000 is cut to 6500 and 1600 stays; each time the slider takes the
    // edit's final value.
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
    // Lighting control starts on, and each click on the status toggles it and its text.
    EXPECT_TRUE(window->controlLight());
    window->route(Notification{"click", "control_light_status"});
    EXPECT_FALSE(window->controlLight());
    EXPECT_EQ(status->text(), QStringLiteral("Not controlling the lighting"));
    window->route(Notification{"click", "control_light_status"});
    EXPECT_TRUE(window->controlLight());
    EXPECT_EQ(status->text(), QStringLiteral("Controlling the lighting"));
    // The text follows the user's language.
    skin->texts().load(QStringLiteral("lan_cn.xml"));
    EXPECT_EQ(status->text(), QStringLiteral("控制灯光"));
    window->route(Notification{"click", "control_light_status"});
    EXPECT_EQ(status->text(), QStringLiteral("不控制灯光"));
}

TEST_F(MainWndTest, WindowDpiFollowsTheScreenSize)
{
    // A 1920 x 1080 screen takes the window to 144 dpi (1.5x); 1366 x 768 and 1500 x 1080 keep it
    // at 96, so a tall screen alone is not enough.
    EXPECT_EQ(app::CMainWnd::WindowDpiForScreen({1920, 1080}), 144);
    EXPECT_EQ(app::CMainWnd::WindowDpiForScreen({1366, 768}), 96);
    EXPECT_EQ(app::CMainWnd::WindowDpiForScreen({1500, 1080}), 96);
}

TEST_F(MainWndTest, PluggingAndUnpluggingUpdatesTheListThePowerItemAndTheHint)
{
    ui::DeviceListView& list = window->deviceList();
    auto* hint = ui::findControl(window.get(), QStringLiteral("No_device_Link"));
    ASSERT_NE(hint, nullptr);
    // Three items exist before anything is plugged, and with none shown the no-device hint is up.
    ASSERT_TRUE(waitFor([&] { return window->deviceManager().items().size() == 3; }));
    EXPECT_TRUE(hint->isVisible());

    // The first device to arrive takes the selection and its page becomes the current page of
    // "device_switch".
    ASSERT_TRUE(sim->plug("kb-b"));
    ASSERT_TRUE(waitFor([&] { return list.option(kSecondKeyboardItem)->isVisible(); }));
    EXPECT_TRUE(list.option(kSecondKeyboardItem)->selectButton()->isChecked());
    EXPECT_FALSE(hint->isVisible());
    auto* pages = ui::findControl<QStackedWidget>(window.get(), QStringLiteral("device_switch"));
    ASSERT_NE(pages, nullptr);
    EXPECT_EQ(pages->currentWidget(), list.page(kSecondKeyboardItem));

    // The battery is set before plugging, so the first power report the window reads already says
    // 64% on battery.
    sim->firmware("ms")->setBattery(64, sim::PowerState::OnBattery);
    ASSERT_TRUE(sim->plug("ms"));
    ASSERT_TRUE(waitFor([&] { return list.option(kMouseItem)->isVisible(); }));
    EXPECT_TRUE(list.option(kSecondKeyboardItem)->selectButton()->isChecked()) << "the first keeps the selection";
    // The power status comes after the item is shown, so the label is read only once the item has
    // it.
    ASSERT_TRUE(waitFor([&] { return window->deviceManager().items()[kMouseItem].hasPowerStatus; }));
    auto* value = ui::findControl<QLabel>(list.powerItem(kMouseItem), QStringLiteral("device_power_value"));
    ASSERT_NE(value, nullptr);
    EXPECT_EQ(value->text(), QStringLiteral("64%"));

    // Unplugging the selected device moves the selection and the page to the one left.
    ASSERT_TRUE(sim->unplug("kb-b"));
    ASSERT_TRUE(waitFor([&] { return !list.option(kSecondKeyboardItem)->isVisible(); }));
    EXPECT_TRUE(list.option(kMouseItem)->selectButton()->isChecked());
    EXPECT_EQ(pages->currentWidget(), list.page(kMouseItem));

    // With the last device gone the hint returns and no device is current.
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
    // Item 2 here is the second keyboard, as in kSecondKeyboardItem.
    ASSERT_TRUE(waitFor([&] { return list.option(kMouseItem)->isVisible() && list.option(2)->isVisible(); }));
    // A click on a device's entry makes it the current device and brings its page up.
    list.option(kMouseItem)->selectButton()->click();
    EXPECT_EQ(window->deviceManager().CurrentDevice(), window->deviceManager().items()[kMouseItem].device);
    auto* pages = ui::findControl<QStackedWidget>(window.get(), QStringLiteral("device_switch"));
    ASSERT_NE(pages, nullptr);
    EXPECT_EQ(pages->currentWidget(), list.page(kMouseItem));
}

class MainWndPictureTest : public MainWndFixture {
protected:
    // Four products present at start, so every kind of page and power item is drawn.
    MainWndPictureTest() : MainWndFixture("kb-b,ms,pad,hs") {}
};

TEST_F(MainWndPictureTest, RendersTheWindowWithFourDevices)
{
    // Waits until all four shown items have a power status, so the picture includes the power
    // items.
    ASSERT_TRUE(waitFor([&] {
        const auto& items = window->deviceManager().items();
        int withPower = 0;
        for (const auto& item : items)
            withPower += item.shown && item.hasPowerStatus;
        return withPower == 4;
    }));
    // The scale rule is applied again and the event loop gets a moment to lay the window out
    // before it is grabbed.
    window->ApplyWindowDpi();
    QTest::qWait(50);
    const QString path = (QString::fromUtf8(VANTORIX_BUILD_DIR) + QStringLiteral("/screenshot-main.png"));
    const QImage picture = window->grab().toImage();
    ASSERT_TRUE(picture.save(path));
    // The window must be at least 800 x 572 in the picture.
    EXPECT_GE(picture.width(), 800);
    EXPECT_GE(picture.height(), 572);

    // Each other device's page too, for a look at the whole skin.
    const auto& items = window->deviceManager().items();
    for (int item = 0; item < static_cast<int>(items.size()); ++item) {
        // The selected device is already in the main picture; the others are selected one by one
        // and saved under their kind's name.
        if (!items[item].shown || items[item].selected)
            continue;
        window->deviceList().option(item)->selectButton()->click();
        QTest::qWait(20);
        const QString name = QString::fromStdString(items[item].device->kindName());
        EXPECT_TRUE(window->grab().save((QString::fromUtf8(VANTORIX_BUILD_DIR) + QStringLiteral("/screenshot-%1.png")).arg(name)));
    }
}

TEST_F(MainWndTest, AboutWindowCaptionButtonsActOnTheAboutWindowOnly)
{
    // The about window has the main window as parent and its own caption buttons with the same
    // names as the main window's.
    ui::CAboutWnd about(*skin, QStringLiteral("V1.0.0.0"), window.get());
    about.show();
    ASSERT_TRUE(waitFor([&] { return about.isVisible(); }));
    auto button = [&](const char* name) { return ui::findControl<QAbstractButton>(&about, QLatin1String(name)); };
    ASSERT_NE(button("maxbtn"), nullptr);
    ASSERT_NE(button("restorebtn"), nullptr);

    button("maxbtn")->click();
    EXPECT_TRUE(about.isMaximized());
    // Maximising the about window must not maximise its parent.
    EXPECT_FALSE(window->isMaximized());
    EXPECT_TRUE(button("restorebtn")->isVisible());
    button("restorebtn")->click();
    EXPECT_FALSE(about.isMaximized());

    button("closebtn")->click();
    // Its close button hides only the about window.
    EXPECT_FALSE(about.isVisible());
    EXPECT_TRUE(window->isVisible()) << "the about window's close leaves the main window alone";
}

TEST_F(MainWndTest, MaximiseAndRestoreByButtonsAndByDoubleClickOnTheCaption)
{
    auto* maxButton = ui::findControl<QAbstractButton>(window.get(), QStringLiteral("maxbtn"));
    auto* restoreButton = ui::findControl<QAbstractButton>(window.get(), QStringLiteral("restorebtn"));
    auto* caption = ui::findControl(window.get(), QStringLiteral("caption"));
    ASSERT_TRUE(maxButton && restoreButton && caption);
    // Only one of maximise and restore is shown at a time, following the window's state.
    EXPECT_TRUE(maxButton->isVisible());
    EXPECT_FALSE(restoreButton->isVisible());

    maxButton->click();
    EXPECT_TRUE(window->isMaximized());
    EXPECT_FALSE(maxButton->isVisible());
    EXPECT_TRUE(restoreButton->isVisible());
    restoreButton->click();
    EXPECT_FALSE(window->isMaximized());
    EXPECT_TRUE(maxButton->isVisible());

    // A double click in the caption's middle maximises, and a second one restores.
    QTest::mouseDClick(caption, Qt::LeftButton, {}, QPoint(caption->width() / 2, caption->height() / 2));
    EXPECT_TRUE(window->isMaximized());
    EXPECT_TRUE(restoreButton->isVisible());
    QTest::mouseDClick(caption, Qt::LeftButton, {}, QPoint(caption->width() / 2, caption->height() / 2));
    EXPECT_FALSE(window->isMaximized());
}

TEST_F(MainWndTest, ProfileBarButtonsAreInEveryPageAndDoWhatTheirRoutesDo)
{
    ui::DeviceListView& list = window->deviceList();
    ASSERT_TRUE(waitFor([&] { return window->deviceManager().items().size() == 3; }));
    sim->plug("kb-b");
    sim->plug("ms");
    ASSERT_TRUE(waitFor([&] { return list.option(kMouseItem)->isVisible() && list.option(kSecondKeyboardItem)->isVisible(); }));
    list.option(kMouseItem)->selectButton()->click();
    const auto& items = window->deviceManager().items();

    // All three buttons must be in each device's own page, each with a tooltip and an icon.
    for (const char* name : {"device_select_prev", "device_select_next", "default_btn"})
        for (int item : {kMouseItem, kSecondKeyboardItem}) {
            auto* button = ui::findControl<QAbstractButton>(list.page(item), QLatin1String(name));
            ASSERT_NE(button, nullptr) << name;
            EXPECT_FALSE(button->toolTip().isEmpty()) << name;
            EXPECT_FALSE(button->icon().isNull()) << name;
        }

    // The page is looked up from the current device on every click, since each click can change
    // which page is current.
    auto click = [&](const char* name) {
        const int item = window->deviceManager().itemOf(window->deviceManager().CurrentDevice());
        ui::findControl<QAbstractButton>(list.page(item), QLatin1String(name))->click();
    };
    // With two devices shown, next goes from the mouse to the second keyboard and then wraps back;
    // prev from the mouse wraps the other way.
    click("device_select_next");
    EXPECT_EQ(window->deviceManager().CurrentDevice(), items[kSecondKeyboardItem].device);
    click("device_select_next");
    EXPECT_EQ(window->deviceManager().CurrentDevice(), items[kMouseItem].device) << "the list wraps";
    click("device_select_prev");
    EXPECT_EQ(window->deviceManager().CurrentDevice(), items[kSecondKeyboardItem].device);
}

TEST_F(MainWndTest, WithoutANotificationAreaTheWindowStaysReachable)
{
    // The offscreen desktop has no notification area.
    ASSERT_FALSE(window->trayAvailable());
    EXPECT_EQ(window->trayIcon(), nullptr);
    // Without a notification area this button minimises instead of hiding, so the window can still
    // be brought back from the task bar.
    window->route(Notification{"click", "nodevice_ok_btn"});
    EXPECT_TRUE(window->isVisible()) << "hidden, it could never be brought back";
    EXPECT_TRUE(window->isMinimized());
}

// Without a notification area there is no menu to end the program with, so
// both close buttons end it; with one, both hide the window into it.
TEST_F(MainWndTest, WithoutANotificationAreaBothCloseButtonsEndTheProgram)
{
    // Only visibility is checked here; without a notification area the caption's close button
    // takes the window down.
    window->route(Notification{"click", "closebtn"});
    EXPECT_FALSE(window->isVisible());
}

TEST_F(MainWndTest, WithoutANotificationAreaTheWindowManagersCloseEndsTheProgram)
{
    // True means the close event was accepted.
    EXPECT_TRUE(window->close());
    EXPECT_FALSE(window->isVisible());
}

class MainWndTrayTest : public MainWndFixture {
protected:
    // A desktop with a notification area, and a window asked to start hidden in it.
    MainWndTrayTest() : MainWndFixture("kb-b", Desktop{true, true}) {}
};

TEST_F(MainWndTrayTest, StartsHiddenInTheNotificationAreaAndDeviceArrivalsKeepItThere)
{
    ASSERT_TRUE(window->trayAvailable());
    ASSERT_TRUE(waitFor([&] { return !window->isVisible(); }));
    ui::DeviceListView& list = window->deviceList();
    // isVisibleTo checks that the entry is shown in the list even though the window itself is
    // hidden.
    ASSERT_TRUE(waitFor([&] { return list.option(kSecondKeyboardItem) && list.option(kSecondKeyboardItem)->isVisibleTo(window.get()); }));
    sim->plug("ms");
    ASSERT_TRUE(waitFor([&] { return list.option(kMouseItem) && list.option(kMouseItem)->isVisibleTo(window.get()); }));
    EXPECT_FALSE(window->isVisible()) << "the program lives in the notification area until the user opens it";

    // Each call flips the window between shown and hidden.
    window->toggleFromTray();
    EXPECT_TRUE(window->isVisible());
    window->toggleFromTray();
    EXPECT_FALSE(window->isVisible());
}

TEST_F(MainWndTrayTest, BothCloseButtonsHideIntoTheNotificationArea)
{
    ASSERT_TRUE(waitFor([&] { return !window->isVisible(); }));
    window->toggleFromTray();
    ASSERT_TRUE(window->isVisible());
    // False means the close was refused: the window only hides into the notification area.
    EXPECT_FALSE(window->close()) << "the window manager's close only hides";
    EXPECT_FALSE(window->isVisible());
    window->toggleFromTray();
    window->route(Notification{"click", "closebtn"});
    EXPECT_FALSE(window->isVisible());
    window->toggleFromTray();
    // With a notification area this button hides the window instead of minimising it.
    window->route(Notification{"click", "nodevice_ok_btn"});
    EXPECT_FALSE(window->isVisible());
    window->toggleFromTray();
    EXPECT_TRUE(window->isVisible()) << "still there to come back to";
}

TEST_F(MainWndTrayTest, TrayMenuIsTheIconsContextMenuAndFollowsTheLanguage)
{
    ASSERT_NE(window->trayIcon(), nullptr);
    ASSERT_NE(window->trayMenu(), nullptr);
    EXPECT_EQ(window->trayIcon()->contextMenu(), window->trayMenu());
    // Finds a tray menu action by object name; an empty text means no such action.
    auto textOf = [&](const char* name) {
        for (QAction* action : window->trayMenu()->actions())
            if (action->objectName() == QLatin1String(name))
                return action->text();
        return QString();
    };
    EXPECT_EQ(textOf("exit"), QStringLiteral("Exit"));
    // Loading a language re-texts the tray menu's actions in place.
    skin->texts().load(QStringLiteral("lan_cn.xml"));
    EXPECT_EQ(textOf("exit"), QStringLiteral("退出"));
    EXPECT_EQ(textOf("about_menu"), QStringLiteral("关于 Vantorix"));
    skin->texts().load(QStringLiteral("lan_en.xml"));
    EXPECT_EQ(textOf("about_menu"), QStringLiteral("About Vantorix"));
}

class MainWndLateTrayTest : public MainWndFixture {
protected:
    // Starting hidden is asked for, but the desktop offers no notification area yet.
    MainWndLateTrayTest() : MainWndFixture("none", Desktop{false, true}) {}
};

TEST_F(MainWndLateTrayTest, TheIconComesWhenANotificationAreaAppearsAfterStartUp)
{
    EXPECT_TRUE(window->isVisible()) << "no notification area yet: the window stays up";
    EXPECT_EQ(window->trayIcon(), nullptr);
    // The fixture's notification-area callback reads this flag, and the window checks it every 5
    // ms, so setting it makes the icon appear.
    notificationArea = true;
    ASSERT_TRUE(waitFor([&] { return window->trayIcon() != nullptr; }));
    EXPECT_TRUE(window->trayAvailable());
    EXPECT_EQ(window->trayIcon()->contextMenu(), window->trayMenu());
    EXPECT_TRUE(window->isVisible()) << "a window the user has in view is not taken away";
}

TEST_F(MainWndTrayTest, WhileAsleepTrayClicksAndArrivalsLeaveTheWindowAlone)
{
    ASSERT_TRUE(waitFor([&] { return !window->isVisible(); }));
    window->toggleFromTray(); // opened once by the user: arrivals may bring it up again
    window->toggleFromTray();
    ASSERT_FALSE(window->isVisible());
    ui::DeviceListView& list = window->deviceList();

    // While asleep, a click on the tray icon does not bring the window up.
    window->setAwake(false);
    emit window->trayIcon()->activated(QSystemTrayIcon::Trigger);
    EXPECT_FALSE(window->isVisible());
    // A device plugged in while asleep waits for the wake; nothing comes up.
    ASSERT_TRUE(sim->plug("ms"));
    // A change held by the device manager shows the arrival was seen but kept back until the wake.
    ASSERT_TRUE(waitFor([&] { return window->deviceManager().heldChangeCount() > 0; }));
    EXPECT_FALSE(list.option(kMouseItem) && list.option(kMouseItem)->isVisibleTo(window.get()));
    EXPECT_FALSE(window->isVisible());

    // Waking releases the held change, and the mouse entry appears.
    window->setAwake(true);
    EXPECT_TRUE(waitFor([&] { return list.option(kMouseItem) && list.option(kMouseItem)->isVisibleTo(window.get()); }));
    ASSERT_TRUE(sim->plug("pad"));
    // Once awake, and after the user has opened the window once, a new arrival brings the window
    // up.
    EXPECT_TRUE(waitFor([&] { return window->isVisible(); })) << "awake, an arrival brings the window up";
    window->toggleFromTray();
    // After the toggle hides it, a click on the tray icon while awake shows the window again.
    emit window->trayIcon()->activated(QSystemTrayIcon::Trigger);
    EXPECT_TRUE(window->isVisible());
}
