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
    EXPECT_FALSE(MakePowerDisplay({}, false, false).layoutVisible);
}

TEST(DeviceIconTest, KindAndVariantChooseTheImageSet)
{
    struct Case {
        int kind;
        int variant;
        const char* set;
    };
    const Case cases[] = {
        {1, 0, "kb_device"},      {2, 0, "ms_device"},  {3, 0, "hard_mp_device"}, {3, 1, "soft_mp_device"},
        {4, 0, "hd_device"},      {7, 0, "hd_device"},  {5, 0, "hub_device"},     {9, 0, "unknow_device"},
        {3, 2, "unknow_device"},
    };
    for (const Case& c : cases) {
        const DeviceIcon icon = DeviceIconFor(c.kind, c.variant);
        EXPECT_EQ(icon.setName, c.set);
        EXPECT_EQ(icon.nameTextKey, std::string(c.set) + "_name_text");
    }
    EXPECT_EQ(DeviceIconFor(1, 0).synchroSelectedImage(), "common/device_ico/kb_device_synchro_selected.png");
}
