// The power item as the device list shows it, from the status bytes a device
// reports: which parts show for which connection, the pad's phone text, and
// that repeated status updates reuse the pictures they drew.
// First, so that the test can read how much the pixmap cache holds.
#define Q_TEST_QPIXMAPCACHE
#include <QPixmapCache>

#include <memory>

#include <QLabel>

#include <gtest/gtest.h>

#include "devices/power_display.h"
#include "ui/controls/register_controls.h"
#include "ui/kit/find_control.h"
#include "ui/kit/skin.h"
#include "ui/kit/skin_image.h"
#include "ui/pages/mp_device_power_ui.h"
#include "test_locations.h"

using namespace vantorix;
using namespace vantorix::ui;

namespace {

PowerStatusBytes statusBytes(int battery, PowerState state, bool onReceiver, int phone = 0)
{
    PowerStatusBytes status{};
    status[kStatusBattery] = static_cast<std::uint8_t>(battery);
    status[kStatusPowerState] = static_cast<std::uint8_t>(state);
    status[kStatusOnReceiver] = onReceiver ? 1 : 0;
    status[kStatusPhone] = static_cast<std::uint8_t>(phone);
    return status;
}

class PowerItemTest : public ::testing::Test {
protected:
    PowerItemTest() : skin(std::make_unique<Skin>(QString::fromUtf8(VANTORIX_SKIN_DIR)))
    {
        Skin::setCurrent(skin.get());
        registerControls(skin->controls());
        skin->texts().load(QStringLiteral("lan_en.xml"));
    }
    ~PowerItemTest() override { Skin::setCurrent(nullptr); }

    // A shown power item of the kind; the item lives as long as the test.
    CMpDevicePowerUI& item(DeviceKind kind)
    {
        m_item = std::make_unique<CMpDevicePowerUI>(*skin, kind, 0);
        m_item->resize(220, 260);
        m_item->show();
        return *m_item;
    }
    template <class T = QWidget>
    T* part(const char* name) const
    {
        return findControl<T>(m_item.get(), QLatin1String(name));
    }

    std::unique_ptr<Skin> skin;

private:
    std::unique_ptr<CMpDevicePowerUI> m_item;
};

TEST_F(PowerItemTest, BatteryPartShowsForWirelessDevicesAndForAnyDeviceOnItsReceiver)
{
    struct Case {
        const char* what;
        DeviceKind kind;
        bool wirelessCapable;
        bool onReceiver;
        bool battery; // the battery part and the wireless logo's place
        bool wired;   // "Connected by cable" instead
    };
    const Case cases[] = {
        {"mouse on its cable", DeviceKind::Mouse, true, false, true, false},
        {"mouse on its receiver", DeviceKind::Mouse, true, true, true, false},
        {"keyboard on its cable", DeviceKind::Keyboard, false, false, false, true},
        {"keyboard on its receiver", DeviceKind::Keyboard, false, true, true, false},
        {"headset on its cable", DeviceKind::Headset, false, false, false, true},
    };
    for (const Case& c : cases) {
        CMpDevicePowerUI& power = item(c.kind);
        power.showPower(MakePowerDisplay(statusBytes(73, PowerState::OnBattery, c.onReceiver), c.wirelessCapable,
                                         false),
                        true);
        EXPECT_EQ(part("device_power_Layout")->isVisible(), c.battery) << c.what;
        EXPECT_EQ(part("device_power_wired")->isVisible(), c.wired) << c.what;
        EXPECT_EQ(part("device_wuxian_logo")->isVisible(), c.onReceiver) << c.what;
        if (c.battery) {
            EXPECT_EQ(part<QLabel>("device_power_value")->text(), QStringLiteral("73%")) << c.what;
        }
    }
}

TEST_F(PowerItemTest, NothingButTheBatteryPlaceShowsBeforeTheFirstStatus)
{
    CMpDevicePowerUI& power = item(DeviceKind::Keyboard);
    power.showPower(PowerDisplay{}, false);
    EXPECT_FALSE(part("device_power_Layout")->isVisible());
    EXPECT_FALSE(part("device_power_wired")->isVisible());
}

TEST_F(PowerItemTest, PadNamesThePhoneInTextAndToolTipInTheCurrentLanguage)
{
    CMpDevicePowerUI& power = item(DeviceKind::MousePad);
    auto* picture = part<QLabel>("device_phone_type");
    auto* text = part<QLabel>("device_phone_text");
    ASSERT_TRUE(picture && text);
    EXPECT_TRUE(picture->isVisible());
    EXPECT_TRUE(text->isVisible());

    power.showPower(MakePowerDisplay(statusBytes(0, PowerState::Powered, false, 1), false, true), true);
    EXPECT_EQ(text->text(), QStringLiteral("iPhone on the pad"));
    EXPECT_EQ(picture->toolTip(), text->text());
    EXPECT_FALSE(picture->pixmap().isNull());

    ASSERT_TRUE(skin->texts().load(QStringLiteral("lan_cn.xml")));
    EXPECT_EQ(text->text(), QStringLiteral("检测到 iPhone"));
    EXPECT_EQ(picture->toolTip(), text->text());

    power.showPower(MakePowerDisplay(statusBytes(0, PowerState::Powered, false, 0), false, true), true);
    EXPECT_EQ(text->text(), QStringLiteral("未放置手机"));
}

TEST_F(PowerItemTest, OtherKindsShowNoPhone)
{
    CMpDevicePowerUI& power = item(DeviceKind::Mouse);
    power.showPower(MakePowerDisplay(statusBytes(50, PowerState::OnBattery, false, 1), true, false), true);
    EXPECT_FALSE(part("device_phone_type")->isVisible());
    EXPECT_FALSE(part("device_phone_text")->isVisible());
}

TEST_F(PowerItemTest, RepeatedStatusUpdatesReuseThePicturesTheyDrew)
{
    // Four devices report every few seconds, mostly the same bytes: a day of
    // updates must leave no new picture behind for each one.
    CMpDevicePowerUI& power = item(DeviceKind::MousePad);
    auto* status = part<QLabel>("device_power_status");
    const PowerStatusBytes kinds[] = {
        statusBytes(80, PowerState::OnBattery, false, 1),
        statusBytes(81, PowerState::Charging, false, 2),
        statusBytes(100, PowerState::Powered, false, 0),
    };
    for (const PowerStatusBytes& bytes : kinds)
        power.showPower(MakePowerDisplay(bytes, true, true), true);
    const int icons = SkinIconCacheCount();
    const int cachedKb = QPixmapCache::totalUsed();

    for (int update = 0; update < 3000; ++update)
        power.showPower(MakePowerDisplay(kinds[update % 3], true, true), true);
    EXPECT_EQ(SkinIconCacheCount(), icons);
    EXPECT_EQ(QPixmapCache::totalUsed(), cachedKb);

    // The status shown last, reported again, leaves the picture as it is.
    const qint64 shown = status->pixmap().cacheKey();
    power.showPower(MakePowerDisplay(kinds[2], true, true), true);
    EXPECT_EQ(status->pixmap().cacheKey(), shown);
}

} // namespace
