// Idle means idle: with nothing for the host to animate, the device list's
// timers and the lighting threads sleep; what changes still goes out at once.
#include "device_manager_fixture.h"

#include <map>
#include <string>
#include <string_view>

#include "devicelink/command_report.h"
#include "devices/device_manager_detail.h"
#include "devices/quillon_keyboard_device.h"
#include "simulator/firmware_model.h"

using namespace std::chrono_literals;
using namespace vantorix;
using namespace vantorix::testing;
using device_manager_detail::kBatteryRepeatDelay;
using device_manager_detail::kFrameKeepAlive;
using device_manager_detail::kPhoneRepeatDelay;

namespace {

constexpr std::chrono::milliseconds kReadyDelay{500}; // attach to first read
constexpr int kPadItem = 3;                           // created when the pad is plugged
constexpr int kHeadsetItem = 4;                       // created next, when the headset is plugged
constexpr std::uint8_t kStaticMode = 3;

class IdleDeviceListTest : public DeviceManagerFixture {
protected:
    IdleDeviceListTest() : DeviceManagerFixture("vantorix-idle-device-list-test") {}

    // The mouse, the keyboard, the pad and the headset, ready; the three
    // the host lights on a static colour, the keyboard on its own effect.
    void fourDevicesOnStillLighting()
    {
        manager->Start();
        plugAndWait("ms", kMsSlot);
        plugAndWait("kb-b", kKbBSlot);
        plugAndWait("pad", kPadSlot);
        plugAndWait("hs", kHeadsetSlot);
        clock.advance(kReadyDelay + 100ms);
        for (const int index : {kMouseItem, kPadItem, kHeadsetItem})
            giveMode(device(index), kStaticMode);
        ASSERT_FALSE(device(kSecondKeyboardItem).wantsLiveFrames()) << "the keyboard runs its own effect";
        // The still colour is shown and sent, the first status reads are done.
        clock.advance(2s);
    }

    void giveMode(CQuillonUSBDevice& target, std::uint8_t mode)
    {
        LightSetting setting = target.lightSettingSnapshot();
        setting.selectItem = mode;
        target.work().post([&target, setting] { target.SetLightSetting(setting); });
        ASSERT_TRUE(waitFor([&] { return manager->deviceWorkIdle(); }));
    }

    int commandsSeen(std::string_view product, CommandCode code) const
    {
        int count = 0;
        for (const auto& report : sim->receivedCommands(product))
            count += report[command_report::kCommandAt] == static_cast<std::uint8_t>(code);
        return count;
    }
    // Reports and frames are counted from here.
    void clearReceived()
    {
        sim->clearReceived();
        for (const char* product : {"ms", "kb-b", "pad", "hs"})
            m_framesBefore[product] = sim->firmware(product)->counters().liveFrames;
    }
    // Whole frames (a frame may take several reports).
    int liveFrames(const std::string& product) const
    {
        return sim->firmware(product)->counters().liveFrames - m_framesBefore.at(product);
    }

private:
    std::map<std::string, int> m_framesBefore;
};

} // namespace

TEST_F(IdleDeviceListTest, FourDevicesOnStillLightingWakeTheProgramOnlyAtTheSlowCadences)
{
    fourDevicesOnStillLighting();
    clearReceived();
    const std::uint64_t before = clock.timersFired();
    const std::uint64_t sleepsBefore = lightingClock.sleeps();
    constexpr auto kStretch = 60s;
    clock.advance(kStretch);

    // A still effect's step ran every 36 ms before: well over a thousand
    // sleeps a minute for each of the three lighting threads.
    EXPECT_LE(lightingClock.sleeps() - sleepsBefore, 30u) << "the lighting threads sleep until something changes";

    // Every timer of the device list and of the four lighting threads counts:
    // each is a wake-up on a real clock. Before, the still effects stepped
    // every few tens of milliseconds and unchanged frames were looked at
    // every quarter second: thousands in a minute.
    EXPECT_LE(clock.timersFired() - before, 2 * static_cast<std::uint64_t>(kStretch / 1s))
        << "at most two timer wake-ups a second for four devices";

    const int keepAlives = static_cast<int>(kStretch / kFrameKeepAlive);
    for (const char* product : {"ms", "pad"}) {
        SCOPED_TRACE(product);
        EXPECT_GE(liveFrames(product), keepAlives - 1) << "an unchanged frame is still kept alive";
        EXPECT_LE(liveFrames(product), keepAlives + 1) << "and no more often";
    }
    EXPECT_EQ(liveFrames("kb-b"), 0) << "a keyboard on its own effect takes no frames";
    EXPECT_LE(commandsSeen("ms", CommandCode::ReadStatus), kStretch / kBatteryRepeatDelay + 1);
    EXPECT_GE(commandsSeen("pad", CommandCode::ReadStatus), kStretch / kPhoneRepeatDelay - 1)
        << "the phone on the pad is still looked for";
    EXPECT_LE(commandsSeen("pad", CommandCode::ReadStatus), kStretch / kPhoneRepeatDelay + 1);
}

TEST_F(IdleDeviceListTest, WhatChangesWhileIdleGoesOutAtOnceAndAHostDrivenEffectStreams)
{
    fourDevicesOnStillLighting();
    CQuillonUSBDevice& pad = device(kPadItem);

    clearReceived();
    pad.leds().setLed(0, {255, 0, 0, 255});
    clock.advance(20ms);
    // The pad's lighting thread may show its still colour once more on its
    // own (real) thread meanwhile: at least the changed LED's frame.
    EXPECT_GE(liveFrames("pad"), 1) << "the sleeping frame timer woke for the changed LED";

    // What an animated effect does on the lighting thread: a new colour for
    // every step.
    clearReceived();
    for (int step = 0; step < 5; ++step) {
        pad.leds().fill({0, static_cast<std::uint8_t>((step + 1) * 40), 0, 255});
        clock.advance(36ms);
    }
    EXPECT_GE(liveFrames("pad"), 5) << "each step of an effect the host animates goes out";

    clearReceived();
    clock.advance(kFrameKeepAlive - 200ms);
    EXPECT_EQ(liveFrames("pad"), 0) << "still again, the pad is only kept alive";
    clock.advance(400ms);
    EXPECT_EQ(liveFrames("pad"), 1) << "the keep-alive";

    CQuillonUSBDevice& keyboard = device(kSecondKeyboardItem);
    clearReceived();
    giveMode(keyboard, CQuillonKeyboardDevice::kHostModeFirst);
    keyboard.leds().setLed(0, {0, 0, 255, 255});
    clock.advance(20ms);
    EXPECT_GE(liveFrames("kb-b"), 1) << "a switch to a host-driven mode streams without waiting";
    for (int frame = 0; frame < 5; ++frame) {
        keyboard.leds().setLed(1, {0, static_cast<std::uint8_t>((frame + 1) * 40), 0, 255});
        clock.advance(10ms);
    }
    EXPECT_GE(liveFrames("kb-b"), 6) << "each change of a host-driven frame goes out";
}
