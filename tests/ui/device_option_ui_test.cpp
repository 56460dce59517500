// A device's entry in the device list: the model that tells two devices of
// one kind apart, and the tool tip of its synchronisation box.
#include <memory>

#include <QAbstractButton>
#include <QLabel>

#include <gtest/gtest.h>

#include "devicelink/device_catalogue.h"
#include "devices/device_icon.h"
#include "devices/device_list_item.h"
#include "ui/controls/register_controls.h"
#include "ui/kit/find_control.h"
#include "ui/kit/skin.h"
#include "ui/pages/device_option_ui.h"
#include "test_locations.h"

using namespace vantorix;
using namespace vantorix::ui;

namespace {

class DeviceOptionTest : public ::testing::Test {
protected:
    DeviceOptionTest() : skin(std::make_unique<Skin>(QString::fromUtf8(VANTORIX_SKIN_DIR)))
    {
        Skin::setCurrent(skin.get());
        registerControls(skin->controls());
        skin->texts().load(QStringLiteral("lan_en.xml"));
    }
    ~DeviceOptionTest() override { Skin::setCurrent(nullptr); }

    // A shown entry for item `index`, a keyboard.
    std::unique_ptr<CDeviceOptionUI> keyboardEntry(int index)
    {
        auto entry = std::make_unique<CDeviceOptionUI>(*skin, index);
        DeviceListItem item;
        item.kind = DeviceKind::Keyboard;
        item.shown = true;
        item.icon = DeviceIconFor(item.kind, 0);
        entry->showItem(item);
        return entry;
    }

    std::unique_ptr<Skin> skin;
};

TEST_F(DeviceOptionTest, TheModelFollowsTheItemsProductRow)
{
    struct Case {
        int item;
        const char* model; // empty: no model line
    };
    // Items 0-2 are the mouse and the two keyboard generations the window
    // creates at start; the fourth row names the program, not a device.
    const Case cases[] = {{0, "MS"}, {1, "KB"}, {2, "R40"}, {3, ""}, {4, ""}, {-1, ""}};
    for (const Case& c : cases)
        EXPECT_EQ(CDeviceOptionUI::modelOfItem(c.item), QLatin1String(c.model)) << c.item;
}

TEST_F(DeviceOptionTest, TwoKeyboardsReadTheSameNameButDifferentModels)
{
    auto first = keyboardEntry(1);
    auto second = keyboardEntry(2);
    auto* firstName = findControl<QLabel>(first.get(), QStringLiteral("device_select_name"));
    auto* secondName = findControl<QLabel>(second.get(), QStringLiteral("device_select_name"));
    ASSERT_TRUE(firstName && secondName);
    EXPECT_EQ(firstName->text(), QStringLiteral("Keyboard"));
    EXPECT_EQ(secondName->text(), firstName->text());

    auto* firstModel = findControl<QLabel>(first.get(), QStringLiteral("device_select_model"));
    auto* secondModel = findControl<QLabel>(second.get(), QStringLiteral("device_select_model"));
    ASSERT_TRUE(firstModel && secondModel);
    EXPECT_TRUE(firstModel->isVisible());
    EXPECT_TRUE(secondModel->isVisible());
    EXPECT_NE(firstModel->text(), secondModel->text());

    // An item without a model shows no empty line.
    auto later = keyboardEntry(3);
    EXPECT_FALSE(findControl(later.get(), QStringLiteral("device_select_model"))->isVisible());
}

TEST_F(DeviceOptionTest, SynchronisationBoxExplainsItselfInEitherLanguage)
{
    auto entry = keyboardEntry(1);
    QAbstractButton* box = entry->synchroBox();
    ASSERT_TRUE(box);
    EXPECT_EQ(box->toolTip(), QStringLiteral("Follow the synchronised lighting"));
    ASSERT_TRUE(skin->texts().load(QStringLiteral("lan_cn.xml")));
    EXPECT_EQ(box->toolTip(), QStringLiteral("跟随同步灯光"));
}

} // namespace
