/*
 * Checks that device lighting state comes back after the connection is interrupted by a replug, by
 * sleep and wake, by a replug during sleep, or by a dropped receiver link. The
 * DeviceManagerFixture supplies the manager, the simulator and the manual clock. The helpers here
 * give a device an effect on its work queue, set up a same-mode synchronisation from a mouse, and
 * run each kind of interruption. Each test runs a table of interruptions in turn on the same
 * devices. After each one it checks that the settings were read again, that host-driven keyboards
 * stream again and that synchronised devices follow again.
 */
#include "device_manager_fixture.h"

#include <filesystem>
#include <functional>
#include <string>
#include <string_view>

#include "devicelink/command_report.h"
#include "devices/device_manager_detail.h"
#include "devices/quillon_keyboard_device.h"

using namespace std::chrono_literals;
using namespace vantorix;
using namespace vantorix::testing;

namespace {

constexpr std::chrono::milliseconds kReadyDelay{500}; // attach to first read
constexpr int kPadItem = 3;                           // created when the pad is plugged

class ResumeLightingTest : public DeviceManagerFixture {
protected:
    ResumeLightingTest() : DeviceManagerFixture("vantorix-resume-lighting-test") {}

    // What interrupts a device's connection, and how it comes back.
    struct Interruption {
        const char* name;
        std::function<void()> run;
    };

    // Each report whose command byte equals code adds one to the count through the bool.
    int commandsSeen(std::string_view product, CommandCode code) const
    {
        int count = 0;
        for (const auto& report : sim->receivedCommands(product))
            count += report[command_report::kCommandAt] == static_cast<std::uint8_t>(code);
        return count;
    }

    // The effect the page gives a device: kept in the model and the profile
    // and written to the device on its work queue.
    void giveEffect(CQuillonUSBDevice& device, const LightSetting& setting)
    {
        // The setting is copied into the task and the device is taken by reference. giveEffect
        // returns only once the manager reports its device work idle, so the task has run before
        // the caller checks anything.
        device.work().post([&device, setting] {
            device.SetLightSetting(setting);
            device.SaveProfile();
            device.WriteDeviceSettings(0, 0, 1, 0, 0);
        });
        ASSERT_TRUE(waitFor([&] { return manager->deviceWorkIdle(); }));
    }

    // Both devices follow the breathing of a "same mode" from a mouse.
    void followBreathing(SynchronisedLighting& sync)
    {
        LightSetting from = device(kKeyboardItem).lightSettingSnapshot();
        from.selectItem = 2; // the mouse's breathing
        from.light = 3;
        from.speed = 4;
        from.multiColor = 0;
        from.red = 0x10;
        from.green = 0x20;
        from.blue = 0x30;
        // PlanSameMode picks, from the manager's devices, those that can follow the mouse's
        // effect. With the receiver keyboard and the pad plugged in, it must find exactly two.
        const std::optional<SameModePlan> plan = PlanSameMode(DeviceKind::Mouse, from, manager->devices());
        ASSERT_TRUE(plan);
        ASSERT_EQ(plan->targets.size(), 2u);
        // The synchroniser takes the effect first. Each target then gets its effect, synchronised
        // lighting and the checked mark, and the synchroniser is woken only after all of them.
        sync.follow(plan->effect, plan->kept);
        for (const SameModeTarget& target : plan->targets) {
            giveEffect(*target.device, target.setting);
            target.device->channel().setSynchronisedLighting(true);
            manager->SetSynchroChecked(manager->itemOf(target.device), true);
        }
        sync.wake();
    }

    void replug(const char* product, int commandSlot)
    {
        // Unplugs and plugs on the same command slot, waiting each time for the manager to see the
        // change.
        unplugAndWait(product, commandSlot);
        plugAndWait(product, commandSlot);
    }

    void sleepAndWake()
    {
        manager->setAsleep(true);
        // Ten seconds of manual time pass while the manager is asleep.
        clock.advance(10s);
        manager->setAsleep(false);
    }

    // The machine sleeps, and the product's two interfaces go and come back
    // with it.
    void sleepThroughReplug(const char* product)
    {
        manager->setAsleep(true);
        ASSERT_TRUE(sim->unplug(product));
        // The product's two interfaces make two held changes when it is unplugged and four once it
        // is plugged back, all while the manager sleeps.
        ASSERT_TRUE(waitFor([&] { return manager->heldChangeCount() == 2; }));
        ASSERT_TRUE(sim->plug(product));
        ASSERT_TRUE(waitFor([&] { return manager->heldChangeCount() == 4; }));
        clock.advance(10s);
        manager->setAsleep(false);
    }
};

} // namespace

TEST_F(ResumeLightingTest, AKeyboardInAHostDrivenModeIsReadAgainAndStreamsAtOnceWhenItIsBack)
{
    const Interruption interruptions[] = {
        {"replugged", [this] { replug("kb-b", kKbBSlot); }},
        {"asleep and awake", [this] { sleepAndWake(); }},
        {"unplugged and back while asleep", [this] { sleepThroughReplug("kb-b"); }},
    };

    manager->Start();
    plugAndWait("kb-b", kKbBSlot);
    // The ready delay plus a margin lets the first read finish before the effect is given.
    clock.advance(kReadyDelay + 100ms);
    CQuillonUSBDevice& keyboard = device(kSecondKeyboardItem);
    LightSetting hostDriven = keyboard.lightSettingSnapshot();
    // A host-driven mode, with LED 0 set so there is a frame to stream.
    hostDriven.selectItem = CQuillonKeyboardDevice::kHostModeFirst;
    giveEffect(keyboard, hostDriven);
    keyboard.leds().setLed(0, {255, 0, 0, 255});

    for (const Interruption& interruption : interruptions) {
        SCOPED_TRACE(interruption.name);
        sim->clearReceived();
        // An unchanged frame is kept alive.
        clock.advance(device_manager_detail::kFrameKeepAlive + device_manager_detail::kFrameKeepAliveGrain);
        ASSERT_GE(commandsSeen("kb-b", CommandCode::StreamLighting), 1) << "streams before";

        interruption.run();
        // Clearing again counts only the commands sent once the device is back.
        sim->clearReceived();
        clock.advance(kReadyDelay);
        EXPECT_GE(commandsSeen("kb-b", CommandCode::ReadSettings), 1) << "read again";
        EXPECT_TRUE(keyboard.wantsLiveFrames()) << "its host-driven mode read back";
        // The frame has not changed, but the keyboard may have lost it: it
        // goes out at once, not a keep-alive later.
        const int before = commandsSeen("kb-b", CommandCode::StreamLighting);
        clock.advance(20ms);
        EXPECT_GT(commandsSeen("kb-b", CommandCode::StreamLighting), before) << "streams again";
        EXPECT_TRUE(item(kSecondKeyboardItem).shown);
    }
}

TEST_F(ResumeLightingTest, SynchronisedLightingIsFollowedAgainWhenTheWirelessKeyboardIsBack)
{
    const Interruption interruptions[] = {
        {"receiver link drops and returns",
         [this] {
             sim->setLinked("kb-rx", false);
             // 3 s lets the link watch see the drop.
             clock.advance(3s);
             ASSERT_FALSE(item(kKeyboardItem).shown);
             EXPECT_FALSE(device(kPadItem).channel().synchronisedLighting()) << "alone, the pad follows nobody";
             sim->setLinked("kb-rx", true);
             clock.advance(3s); // the link watch sees it back
         }},
        {"asleep and awake", [this] { sleepAndWake(); }},
        {"receiver unplugged and back while asleep", [this] { sleepThroughReplug("kb-rx"); }},
    };

    manager->Start();
    plugAndWait("kb-rx", kKbRxSlot);
    plugAndWait("pad", kPadSlot);
    clock.advance(kReadyDelay + 100ms);
    ASSERT_TRUE(item(kKeyboardItem).shown);
    ASSERT_TRUE(device(kKeyboardItem).onReceiver());
    SynchronisedLighting& sync = manager->synchronisedLighting();
    followBreathing(sync);

    for (const Interruption& interruption : interruptions) {
        SCOPED_TRACE(interruption.name);
        sim->clearReceived();
        interruption.run();
        // Gives the ready delay time to pass and the settings time to be read again.
        clock.advance(kReadyDelay + 100ms);
        EXPECT_GE(commandsSeen("kb-rx", CommandCode::ReadSettings), 1) << "read again";
        ASSERT_TRUE(item(kKeyboardItem).shown);
        for (const int index : {kKeyboardItem, kPadItem}) {
            EXPECT_TRUE(device(index).channel().synchronisedLighting()) << device(index).kindName() << " follows";
            EXPECT_TRUE(item(index).synchroChecked) << device(index).kindName();
            // LED 0 is zeroed on both devices, so the colour checked below can come only from new
            // synchronisation steps.
            device(index).SetLedColour(0, 0);
        }
        // The animation drives both again.
        const std::uint64_t first = sync.steps();
        ASSERT_TRUE(waitFor([&] {
            // Each poll moves manual time on by 14 ms, until the synchroniser has made three steps
            // past the count taken before.
            clock.advance(14ms);
            return sync.steps() >= first + 3;
        }));
        for (const int index : {kKeyboardItem, kPadItem})
            EXPECT_EQ(device(index).GetLedColour(0) & 0xFFFFFFu, 0x302010u) << device(index).kindName();
    }
}

TEST_F(ResumeLightingTest, AWirelessKeyboardKeepsItsHostDrivenModeAcrossALinkDropAndStreamsOnItsCable)
{
    struct FrameTicks : RecordingListObserver {
        int keyboard = 0;
        // Counts ledFrameShown calls for the keyboard's item only, adding the bool's 0 or 1.
        void ledFrameShown(int item) override { keyboard += item == kKeyboardItem; }
    } ticks;
    manager->setListObserver(&ticks);
    manager->Start();
    plugAndWait("kb-rx", kKbRxSlot);
    clock.advance(kReadyDelay + 100ms);
    CQuillonUSBDevice& keyboard = device(kKeyboardItem);
    ASSERT_TRUE(item(kKeyboardItem).shown);
    LightSetting hostDriven = keyboard.lightSettingSnapshot();
    hostDriven.selectItem = CQuillonKeyboardDevice::kHostModeSecond;
    giveEffect(keyboard, hostDriven);

    sim->setLinked("kb-rx", false);
    clock.advance(3s);
    ASSERT_FALSE(item(kKeyboardItem).shown);
    sim->clearReceived();
    sim->setLinked("kb-rx", true);
    // 3 s for the link watch, plus the ready delay for the read.
    clock.advance(3s + kReadyDelay);
    EXPECT_TRUE(item(kKeyboardItem).shown);
    EXPECT_GE(commandsSeen("kb-rx", CommandCode::ReadSettings), 1) << "read again";
    EXPECT_TRUE(keyboard.wantsLiveFrames()) << "its host-driven mode read back";
    ticks.keyboard = 0;
    clock.advance(2s);
    // Over 2 s the keyboard's frames are shown at least twice, yet no stream command reaches the
    // receiver.
    EXPECT_GE(ticks.keyboard, 2) << "its frames are made for the page's preview";
    EXPECT_EQ(commandsSeen("kb-rx", CommandCode::StreamLighting), 0) << "the receiver takes no frames";

    sim->clearReceived();
    // By cable, kb-a sends stream commands within the ready delay plus 20 ms.
    plugAndWait("kb-a", kKbASlot);
    clock.advance(kReadyDelay + 20ms);
    EXPECT_GE(commandsSeen("kb-a", CommandCode::StreamLighting), 1) << "on its cable it streams";
}

TEST_F(ResumeLightingTest, ADeviceGivenAnotherEffectWhileTheOtherWasAwayDoesNotFollowAgain)
{
    manager->Start();
    plugAndWait("kb-rx", kKbRxSlot);
    plugAndWait("pad", kPadSlot);
    clock.advance(kReadyDelay + 100ms);
    followBreathing(manager->synchronisedLighting());

    sim->setLinked("kb-rx", false);
    clock.advance(3s);
    ASSERT_FALSE(item(kKeyboardItem).shown);
    CQuillonUSBDevice& pad = device(kPadItem);
    LightSetting own = pad.lightSettingSnapshot();
    // Any selectItem other than the synchronised one counts as the user's own choice.
    own.selectItem = static_cast<std::uint8_t>(own.selectItem + 1);
    giveEffect(pad, own);

    sim->setLinked("kb-rx", true);
    clock.advance(3s + kReadyDelay);
    ASSERT_TRUE(item(kKeyboardItem).shown);
    EXPECT_TRUE(device(kKeyboardItem).channel().synchronisedLighting());
    // The keyboard follows again, while the pad, given its own effect, stays out and unchecked.
    EXPECT_FALSE(pad.channel().synchronisedLighting()) << "the user's later choice stands";
    EXPECT_FALSE(item(kPadItem).synchroChecked);
}
