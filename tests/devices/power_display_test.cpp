/*
 * Checks two pure mappings: from the six power status bytes to the controls of a device's item,
 * and from a device kind and variant to its icon image set. MakePowerDisplay takes the bytes,
 * whether the device is wireless-capable and whether it is a pad. DeviceIconFor takes a kind and a
 * variant. Each table row runs through the same set of expectations.
 */
#include <gtest/gtest.h>

#include "devices/device_icon.h"
#include "devices/power_display.h"

using namespace vantorix;

TEST(PowerDisplayTest, StatusBytesMapToTheItemsControls)
{
    struct Case {
        PowerStatusBytes status;
        bool pad;
        const char* value;
        int progress;
        const char* image;
        bool logo;
        const char* phoneKey;
    };
    // Progress is 100 minus the battery byte in every row: 100 gives 0, 35 gives 65 and 0 gives
    // 100. The second byte picks the image: 0 gives powered, 1 powering, 2 power, and 7 gives no
    // image. A 1 in the fourth byte shows the wireless logo. With the pad flag set, the sixth byte
    // picks the phone key, and 9 gives the no-device key.
    const Case cases[] = {
        {{100, 0, 0, 0, 0, 0}, false, "100%", 0, "file='power/powered.png'", false, ""},
        {{35, 1, 0, 1, 0, 0}, false, "35%", 65, "file='power/powering.png'", true, ""},
        {{0, 2, 0, 0, 0, 0}, false, "0%", 100, "file='power/power.png'", false, ""},
        {{50, 7, 0, 0, 0, 0}, false, "50%", 50, "", false, ""},
        {{50, 0, 0, 0, 0, 1}, true, "50%", 50, "file='power/powered.png'", false, "Phone_type_iphone"},
        {{50, 0, 0, 0, 0, 2}, true, "50%", 50, "file='power/powered.png'", false, "Phone_type_samsung"},
        {{50, 0, 0, 0, 0, 3}, true, "50%", 50, "file='power/powered.png'", false, "Phone_type_other"},
        {{50, 0, 0, 0, 0, 9}, true, "50%", 50, "file='power/powered.png'", false, "Phone_type_no_device"},
    };
    for (const Case& c : cases) {
        const PowerDisplay display = MakePowerDisplay(c.status, true, c.pad);
        EXPECT_EQ(display.valueText, c.value);
        EXPECT_EQ(display.progressValue, c.progress);
        EXPECT_EQ(display.statusImage, c.image);
        EXPECT_EQ(display.wirelessLogoVisible, c.logo);
        EXPECT_EQ(display.phoneTextKey, c.phoneKey);
    }
    // Zero bytes on a device that is not wireless-capable leave the layout hidden.
    EXPECT_FALSE(MakePowerDisplay({}, false, false).layoutVisible);
}

TEST(PowerDisplayTest, TheBatteryShowsForWirelessDevicesAndAnyDeviceOnItsReceiver)
{
    const PowerStatusBytes onCable{80, 0, 0, 0, 0, 0};
    const PowerStatusBytes onReceiver{80, 1, 0, 1, 0, 0};
    EXPECT_TRUE(MakePowerDisplay(onCable, true, false).layoutVisible);
    EXPECT_FALSE(MakePowerDisplay(onCable, false, false).layoutVisible);
    // A keyboard's page row is not wireless-capable, but on its receiver it
    // runs on its battery.
    EXPECT_TRUE(MakePowerDisplay(onReceiver, false, false).layoutVisible);
}

TEST(DeviceIconTest, KindAndVariantChooseTheImageSet)
{
    struct Case {
        DeviceKind kind;
        int variant;
        const char* set;
    };
    using enum DeviceKind;
    // KeyboardReceiver has no set of its own, and neither has pad variant 2, so both get the
    // unknow_device set.
    const Case cases[] = {
        {Keyboard, 0, "kb_device"},   {Mouse, 0, "ms_device"},  {MousePad, 0, "hard_mp_device"},
        {MousePad, 1, "soft_mp_device"}, {HeadsetAlt, 0, "hd_device"}, {Headset, 0, "hd_device"},
        {Hub, 0, "hub_device"},       {KeyboardReceiver, 0, "unknow_device"}, {MousePad, 2, "unknow_device"},
    };
    for (const Case& c : cases) {
        const DeviceIcon icon = DeviceIconFor(c.kind, c.variant);
        EXPECT_EQ(icon.setName, c.set);
        EXPECT_EQ(icon.nameTextKey, std::string(c.set) + "_name_text");
    }
    EXPECT_EQ(DeviceIconFor(DeviceKind::Keyboard, 0).synchroSelectedImage(), "common/device_ico/kb_device_synchro_selected.png");
}
