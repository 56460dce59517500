// The key page in the whole window on a simulated mouse: a button picked in
// the picture is edited, saved to the mouse, and shown in both languages.
#include "main_wnd_fixture.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QStackedWidget>
#include <QTimer>

#include "devices/device_keys.h"
#include "devices/quillon_mouse_device.h"
#include "ui/controls/device_key_button_ui.h"
#include "ui/kit/find_control.h"
#include "ui/kit/msg_wnd.h"
#include "ui/pages/device_list_view.h"
#include "ui/pages/device_option_ui.h"
#include "ui/pages/device_page_view.h"
#include "ui/pages/key_set_control_ui.h"
#include "test_locations.h"

using namespace vantorix;
using namespace vantorix::testing;

namespace {

class KeyAssignmentPageTest : public MainWndFixture {
protected:
    KeyAssignmentPageTest() : MainWndFixture("ms") {}

    // The mouse's page once the mouse is ready and no write is pending,
    // selected in the device list.
    ui::DevicePageView* mousePage()
    {
        ui::DevicePageView* page = nullptr;
        const bool ready = waitFor([&] {
            for (const auto& item : window->deviceManager().items())
                if (item.shown && item.device->objectKind() == DeviceKind::Mouse && item.device->channel().isOpen())
                    page = window->deviceList().pageOf(item.device);
            if (!page)
                return false;
            // Ready: the mouse's buttons are mapped to its key slots.
            auto& device = static_cast<CQuillonMouseDevice&>(page->device());
            if (!device.buttonPresent(1))
                return false;
            // A test program has no installed data beside it: the mouse
            // takes the project's, and starts from its factory profile (the
            // shared test data folder may hold one saved without it).
            if (device.defaultDataFolder() != kProjectData) {
                std::lock_guard model(device.modelLock());
                device.setDefaultDataFolder(kProjectData);
                device.RestoreDefaults();
            }
            return !page->keySetControl()->keys().empty() && !page->writes().busy();
        });
        if (!ready)
            return nullptr;
        const int item = window->deviceManager().itemOf(&page->device());
        window->deviceList().option(item)->selectButton()->click();
        return waitFor([&] { return window->deviceManager().CurrentDevice() == &page->device(); }) ? page : nullptr;
    }

    const std::filesystem::path kProjectData{VANTORIX_DEFAULT_DATA_DIR};

    template <class T = QWidget>
    static T* control(ui::DevicePageView* page, const char* name)
    {
        return ui::findControl<T>(page, QLatin1String(name));
    }
};

} // namespace

TEST_F(KeyAssignmentPageTest, AButtonPickedInThePictureIsEditedAndSavedToTheMouse)
{
    ui::DevicePageView* page = mousePage();
    ASSERT_TRUE(page);
    control<QAbstractButton>(page, "key_Op_tab")->click();
    ASSERT_TRUE(waitFor([&] { return page->device().GetFunctionPage() == FunctionPage::KeyAssignment; }));
    EXPECT_TRUE(control(page, "keyset_layout")->isHidden());

    // The right button, clicked in the picture.
    ui::CDeviceKeyButtonUI* right = page->keyButton(1);
    ASSERT_TRUE(right);
    ASSERT_TRUE(waitFor([&] { return right->isVisible(); }));
    QTest::mouseClick(right, Qt::LeftButton);
    ASSERT_TRUE(waitFor([&] { return page->keySetControl()->selectedKey() == 1; }));
    EXPECT_FALSE(control(page, "keyset_layout")->isHidden());

    // Mute, as the user picks it from the lists.
    auto pick = [&](const char* name, int item) {
        auto* combo = control<QComboBox>(page, name);
        ASSERT_TRUE(combo) << name;
        combo->setCurrentIndex(item);
        Q_EMIT combo->activated(item);
    };
    pick("keyset_function_combo", page->keySetControl()->FindFunctionItem(static_cast<int>(FunctionType::Media)));
    pick("keyset_media_combo", 7);
    EXPECT_EQ(control<QStackedWidget>(page, "function_switch_tablayout")->currentIndex(),
              static_cast<int>(FunctionType::Media));
    QTest::mouseClick(control<QAbstractButton>(page, "key_butt_prosave"), Qt::LeftButton);

    auto& mouse = static_cast<CQuillonMouseDevice&>(page->device());
    const std::size_t slot = mouse.buttonSlots()[1];
    const std::vector<std::uint8_t> mute{0x30, 0xE2, 0x00};
    ASSERT_TRUE(waitFor([&] {
        const std::vector<std::uint8_t> map = sim->firmware("ms")->area(sim::FirmwareArea::KeyMap);
        return map.size() >= 3 * slot + 3 && std::vector<std::uint8_t>(map.begin() + 3 * slot, map.begin() + 3 * slot + 3) == mute;
    }));
    ASSERT_TRUE(waitFor([&] { return !page->writes().busy(); }));
    EXPECT_FALSE(control<QAbstractButton>(page, "key_butt_prosave")->isEnabled());

    for (const char* language : {"en", "cn"}) {
        skin->texts().load(QStringLiteral("lan_%1.xml").arg(QLatin1String(language)));
        ASSERT_TRUE(waitFor([&] {
            return control<QComboBox>(page, "keyset_media_combo")->currentText()
                   == skin->texts().text(QStringLiteral("media_mute"));
        })) << language;
        QTest::qWait(30);
        const QString path =
            (QString::fromUtf8(VANTORIX_BUILD_DIR) + QStringLiteral("/screenshot-page-mouse-keyset-%1.png")).arg(QLatin1String(language));
        EXPECT_TRUE(window->grab().save(path)) << path.toStdString();
    }
    skin->texts().load(QStringLiteral("lan_en.xml"));
}

TEST_F(KeyAssignmentPageTest, TheOnlyLeftButtonIsNotOpenedForEditing)
{
    ui::DevicePageView* page = mousePage();
    ASSERT_TRUE(page);
    control<QAbstractButton>(page, "key_Op_tab")->click();
    ASSERT_TRUE(waitFor([&] { return page->device().GetFunctionPage() == FunctionPage::KeyAssignment; }));

    // Answers the message box as the user would, noting what it said.
    QStringList told;
    QTimer answer;
    answer.setInterval(5);
    QObject::connect(&answer, &QTimer::timeout, [&told] {
        auto* box = qobject_cast<ui::CMsgWnd*>(QApplication::activeModalWidget());
        if (!box || !box->isVisible())
            return;
        told.push_back(box->messageLabel()->text());
        box->confirmButton()->click();
    });
    answer.start();

    ui::CDeviceKeyButtonUI* left = page->keyButton(0);
    ASSERT_TRUE(left);
    ASSERT_TRUE(waitFor([&] { return left->isVisible(); }));
    QTest::mouseClick(left, Qt::LeftButton);
    ASSERT_TRUE(waitFor([&] { return !told.isEmpty(); })) << "no notice was shown";
    EXPECT_EQ(told.front(), skin->texts().text(QStringLiteral("message_text_6")));
    EXPECT_NE(page->keySetControl()->selectedKey(), 0);
    EXPECT_TRUE(control(page, "keyset_layout")->isHidden());

    // With the left button on another key too, the first one may be edited.
    std::vector<KeyAssignmentEntry> keys = page->keySetControl()->keys();
    keys[1].assignment = kLeftButton;
    {
        std::lock_guard model(page->device().modelLock());
        storeKeyList(page->device(), keys);
        page->keySetControl()->refresh();
    }
    QTest::mouseClick(left, Qt::LeftButton);
    EXPECT_TRUE(waitFor([&] { return page->keySetControl()->selectedKey() == 0; }));
    EXPECT_EQ(told.size(), 1);
}
