/*
 * Checks the device kind table. FindDeviceKind gives each kind an entry whose kind is the object
 * kind of the device it builds, and whose create function, given simulator-backed services and a
 * page row, builds a device of the expected class. Hub has no entry. A second test shows a page
 * row field reaching the built mouse.
 */
#include <gtest/gtest.h>

#include "devices/device_kinds.h"
#include "devices/quillon_mouse_device.h"
#include "platform/manual_clock.h"
#include "simulator/simulated_backend.h"

using namespace vantorix;

TEST(DeviceKindsTest, EveryKindBuildsItsOwnClassAndAReceiverKindTheDeviceBehindIt)
{
    ManualClock clock;
    auto sim = sim::SimulatedBackend::create("none");
    const DeviceServices services{*sim, clock};
    using enum DeviceKind;
    struct Case {
        DeviceKind kind;
        DeviceKind object;
        const char* className;
    };
    // Receiver kinds and HeadsetAlt map onto the kind of the device behind them, so a pair of rows
    // can share one class. For example, MouseReceiver expects entry->kind Mouse and class
    // QuillonMouseDevice.
    const Case cases[] = {
        {Keyboard, Keyboard, "QuillonKeyboardDevice"}, {KeyboardReceiver, Keyboard, "QuillonKeyboardDevice"},
        {Mouse, Mouse, "QuillonMouseDevice"},          {MouseReceiver, Mouse, "QuillonMouseDevice"},
        {MousePad, MousePad, "QuillonMousePadDevice"}, {Headset, Headset, "QuillonZA6533Device"},
        {HeadsetAlt, Headset, "QuillonZA6533Device"},
    };
    const DeviceXmlRow page{};
    for (const Case& c : cases) {
        const DeviceKindEntry* entry = FindDeviceKind(c.kind);
        // ASSERT ends the case at the first missing entry, before entry is dereferenced below; the
        // streamed int names the failing kind.
        ASSERT_NE(entry, nullptr) << int(c.kind);
        EXPECT_EQ(entry->kind, c.object);
        const DevicePtr device = entry->create(services, page);
        EXPECT_STREQ(device->GetClass(), c.className);
        EXPECT_EQ(device->objectKind(), c.object);
    }
    EXPECT_EQ(FindDeviceKind(Hub), nullptr) << "no device class stands for a hub";
}

TEST(DeviceKindsTest, TheMouseTakesItsInitialValueFromItsPageRow)
{
    ManualClock clock;
    auto sim = sim::SimulatedBackend::create("none");
    DeviceXmlRow page{};
    page.mouseInitialValue = 7;
    const DevicePtr device = FindDeviceKind(DeviceKind::Mouse)->create({*sim, clock}, page);
    // The static_cast holds only because the Mouse entry builds a CQuillonMouseDevice, as the
    // first test checks.
    EXPECT_EQ(static_cast<const CQuillonMouseDevice&>(*device).initialValue(), 7);
}
