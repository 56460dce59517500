// The main window's device list on simulated devices: what a user sees of
// two keyboards of one product, and of a keyboard reached through its
// receiver. Screenshots go to the build folder for a look.
#include <memory>

#include <QLabel>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include "devices/device_manager.h"
#include "simulator/simulated_backend.h"
#include "ui/controls/register_controls.h"
#include "ui/kit/find_control.h"
#include "ui/kit/qt_dispatcher.h"
#include "ui/kit/qt_timer_service.h"
#include "ui/kit/skin.h"
#include "ui/pages/device_list_view.h"
#include "ui/pages/device_option_ui.h"
#include "ui/pages/mp_device_power_ui.h"
#include "test_locations.h"

using namespace std::chrono_literals;
using namespace vantorix;
using namespace vantorix::ui;

namespace {

// Positions used both for the view's options and for the manager's items.
constexpr int kFirstKeyboardItem = 1;  // interface 3 generation
constexpr int kSecondKeyboardItem = 2; // interface 1 generation

// The main window's layout with its device list, fed by a device manager on
// the simulated products.
class DeviceListViewTest : public ::testing::Test {
protected:
    // The skin is current and the controls are registered before main.ui loads. The list view
    // becomes the list observer before Start, so it receives the manager's first updates.
    explicit DeviceListViewTest(const char* products)
        : sim(sim::SimulatedBackend::create(products)), skin(std::make_unique<Skin>(QString::fromUtf8(VANTORIX_SKIN_DIR)))
    {
        Skin::setCurrent(skin.get());
        registerControls(skin->controls());
        skin->texts().load(QStringLiteral("lan_en.xml"));
        qApp->setStyleSheet(skin->styleSheet());
        root.reset(skin->loadLayout(QStringLiteral("main.ui"), nullptr));
        DeviceManagerOptions options;
        options.userDataFolder = data.path().toStdString();
        // A 5 ms discovery interval lets devices appear well inside the 5 s waits.
        options.discoveryInterval = 5ms;
        manager = std::make_unique<DeviceManager>(*sim, dispatcher, timers, options);
        list = new DeviceListView(*skin, *manager, root.get());
        manager->setListObserver(list);
        root->resize(900, 650);
        root->show();
        manager->Start();
    }
    ~DeviceListViewTest() override
    {
        // The observer is detached and the manager stopped before the root, which owns the list
        // view, is destroyed; the manager goes after that.
        manager->setListObserver(nullptr);
        manager->Stop();
        root.reset();
        manager.reset();
        Skin::setCurrent(nullptr);
        // Clears the application style sheet so later tests start unstyled.
        qApp->setStyleSheet(QString());
    }

    // Pumps events for up to 5 s until the condition holds.
    static bool waitFor(const std::function<bool()>& condition) { return QTest::qWaitFor(condition, 5000); }
    // An item counts as shown only when its option exists and is visible.
    bool shown(int item) const { return list->option(item) && list->option(item)->isVisible(); }
    void saveScreenshot(const char* name) const
    {
        EXPECT_TRUE(root->grab().save((QString::fromUtf8(VANTORIX_BUILD_DIR) + QStringLiteral("/%1.png")).arg(QLatin1String(name))));
    }

    // Declared first, the data folder outlives everything that could still write into it.
    QTemporaryDir data;
    std::unique_ptr<sim::SimulatedBackend> sim;
    std::unique_ptr<Skin> skin;
    QtDispatcher dispatcher;
    QtTimerService timers;
    std::unique_ptr<QWidget> root;
    std::unique_ptr<DeviceManager> manager;
    DeviceListView* list = nullptr; // owned by the root
};

class TwoKeyboardsTest : public DeviceListViewTest {
protected:
    TwoKeyboardsTest() : DeviceListViewTest("kb-a,kb-b") {}
};

TEST_F(TwoKeyboardsTest, EntriesOfTheSameKindAreToldApartByTheirModel)
{
    ASSERT_TRUE(waitFor([&] { return shown(kFirstKeyboardItem) && shown(kSecondKeyboardItem); }));
    auto text = [&](int item, const char* label) {
        auto* control = findControl<QLabel>(list->option(item), QLatin1String(label));
        return control && control->isVisible() ? control->text() : QString();
    };
    EXPECT_EQ(text(kFirstKeyboardItem, "device_select_name"), QStringLiteral("Keyboard"));
    EXPECT_EQ(text(kSecondKeyboardItem, "device_select_name"), QStringLiteral("Keyboard"));
    EXPECT_FALSE(text(kFirstKeyboardItem, "device_select_model").isEmpty());
    EXPECT_FALSE(text(kSecondKeyboardItem, "device_select_model").isEmpty());
    // Both read the same kind name, and only their model lines tell them apart.
    EXPECT_NE(text(kFirstKeyboardItem, "device_select_model"), text(kSecondKeyboardItem, "device_select_model"));
    EXPECT_FALSE(list->option(kFirstKeyboardItem)->synchroBox()->toolTip().isEmpty());
    // A short pause lets pending paints finish before the screenshot.
    QTest::qWait(50);
    saveScreenshot("screenshot-two-keyboards");
}

class ReceiverKeyboardTest : public DeviceListViewTest {
protected:
    ReceiverKeyboardTest() : DeviceListViewTest("kb-rx") {}
};

TEST_F(ReceiverKeyboardTest, KeyboardOnItsReceiverShowsItsBatteryAndTheWirelessLink)
{
    // The battery is set before the wait, so the first power report already shows 64 % on battery.
    sim->firmware("kb-rx")->setBattery(64, PowerState::OnBattery);
    ASSERT_TRUE(waitFor([&] {
        // Waits for the manager's item to report power status, not only for the entry to show.
        return shown(kFirstKeyboardItem) && manager->items()[kFirstKeyboardItem].hasPowerStatus;
    }));
    CMpDevicePowerUI* power = list->powerItem(kFirstKeyboardItem);
    ASSERT_TRUE(power);
    ASSERT_TRUE(waitFor([&] { return power->isVisible(); }));
    EXPECT_TRUE(findControl(power, QStringLiteral("device_power_Layout"))->isVisible());
    // Through the receiver on battery, the power layout and wireless logo show, the wired mark
    // does not, and the value reads 64%.
    EXPECT_TRUE(findControl(power, QStringLiteral("device_wuxian_logo"))->isVisible());
    EXPECT_FALSE(findControl(power, QStringLiteral("device_power_wired"))->isVisible());
    EXPECT_EQ(findControl<QLabel>(power, QStringLiteral("device_power_value"))->text(), QStringLiteral("64%"));
    saveScreenshot("screenshot-receiver-keyboard");
}

} // namespace
