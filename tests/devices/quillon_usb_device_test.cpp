/*
 * Exercises one product family's device objects against a simulated backend: status reads and the
 * observer calls they lead to, LED frame building and sending, function page tabs, and the
 * per-device lighting thread. The DeviceTest fixture opens a device's channel on a named simulated
 * product, either wired or through its receiver, and hooks up a RecordingObserver. Status results
 * reach the observer when the clock's pending work runs, so tests call runPending or runUntil
 * before they look. The lighting thread sleeps on a TimerLightingClock built over the same
 * ManualClock, so its timing counts only manual milliseconds.
 */
#include <condition_variable>
#include <functional>
#include <mutex>

#include <gtest/gtest.h>

#include "devices/function_page.h"
#include "devices/quillon_keyboard_device.h"
#include "devices/quillon_mouse_device.h"
#include "devices/quillon_mousepad_device.h"
#include "platform/manual_clock.h"
#include "simulator/simulated_backend.h"

using namespace std::chrono_literals;
using namespace vantorix;

namespace {

// Keeps every status and message in arrival order, so tests can count them and compare exact
// pairs.
struct RecordingObserver : DeviceObserver {
    std::vector<PowerStatusBytes> statuses;
    std::vector<std::pair<DeviceMessage, int>> messages;
    void powerStatusChanged(CQuillonUSBDevice&, const PowerStatusBytes& status) override
    {
        statuses.push_back(status);
    }
    void deviceMessage(CQuillonUSBDevice&, DeviceMessage message, int param) override
    {
        messages.emplace_back(message, param);
    }
};

// A device object whose channel is open on one simulated product. Its
// lighting thread runs on the manual clock.
class DeviceTest : public ::testing::Test {
protected:
    // Builds a fresh device on the shared simulator, the manual clock and the timer lighting
    // clock. The channel opens with the receiver or the wired selector, and the same flag goes to
    // setOnReceiver.
    template <typename Device>
    std::unique_ptr<Device, DeviceDeleter> attach(const char* product, bool viaReceiver)
    {
        auto device = MakeDevice<Device>(DeviceServices{*sim, clock, {}, lightingClock});
        EXPECT_TRUE(device->channel().Attach(*sim->commandPath(product), viaReceiver ? kSelectReceiver : kSelectWired));
        device->setOnReceiver(viaReceiver);
        device->setObserver(&observer);
        return device;
    }

    // Moves manual time on by `span` a millisecond at a time; each time the
    // lighting thread has gone back to sleep (its wake-up timer is set)
    // before time moves again, and when this returns.
    void runLighting(std::chrono::milliseconds span)
    {
        auto asleep = [&] { return clock.hasTimers(); };
        // Waiting before the first advance, as well as after the last, means no millisecond passes
        // while the thread is still in the middle of a pass.
        for (auto passed = 0ms; passed < span; passed += 1ms) {
            ASSERT_TRUE(clock.runUntil(asleep)) << "the lighting thread never went to sleep";
            clock.advance(1ms);
        }
        ASSERT_TRUE(clock.runUntil(asleep)) << "the lighting thread never went to sleep";
    }

    // Makes a change that wakes the lighting thread (from its sleep) and
    // waits until the thread has taken it in and gone back to sleep.
    void wakeWith(const std::function<void()>& change)
    {
        // Sleeps are counted, not timers, because the thread was already asleep before the change.
        // hasTimers would be true at once, while a higher sleep count proves the thread woke and
        // slept again.
        const std::uint64_t before = lightingClock.sleeps();
        change();
        ASSERT_TRUE(clock.runUntil([&] { return lightingClock.sleeps() > before; }));
    }

    ManualClock clock;
    TimerLightingClock lightingClock{clock};
    std::unique_ptr<sim::SimulatedBackend> sim = sim::SimulatedBackend::create("all");
    RecordingObserver observer;
};

// Only red varies between calls, so a test can tell which setting a step applied by the red
// channel alone.
LightSetting staticSetting(std::uint8_t red)
{
    LightSetting setting;
    setting.selectItem = 3; // static
    setting.light = 4;
    setting.speed = 0;      // its step falls due every 28 passes of 2 ms
    setting.red = red;
    setting.green = 20;
    setting.blue = 30;
    return setting;
}

} // namespace

TEST_F(DeviceTest, KeyboardStatusThroughTheReceiverMarksTheReceiverByte)
{
    auto keyboard = attach<CQuillonKeyboardDevice>("kb-rx", true);
    keyboard->setWirelessCapable(true);
    sim->firmware("kb-rx")->setBattery(77, sim::PowerState::OnBattery);
    keyboard->ReadPowerStatus();
    clock.runPending();
    ASSERT_EQ(observer.statuses.size(), 1u);
    // Through the receiver, the status carries 1 in the receiver byte beside the battery level the
    // firmware reports.
    EXPECT_EQ(observer.statuses[0][kStatusBattery], 77);
    EXPECT_EQ(observer.statuses[0][kStatusOnReceiver], 1);
}

TEST_F(DeviceTest, KeyboardReadsNoStatusWhileTheLinkIsDownOrPollingIsSuppressed)
{
    auto keyboard = attach<CQuillonKeyboardDevice>("kb-rx", true);
    keyboard->setWirelessCapable(true);
    // While the link is down, the read gives no status. Once the link is back, suppression stops
    // the read before any command reaches the simulator, so the observer gets nothing either.
    sim->setLinked("kb-rx", false);
    keyboard->ReadPowerStatus();
    EXPECT_FALSE(keyboard->IsWirelessLinked());

    sim->setLinked("kb-rx", true);
    EXPECT_TRUE(keyboard->IsWirelessLinked());
    keyboard->setStatusPollSuppressed(true);
    sim->clearReceived();
    keyboard->ReadPowerStatus();
    EXPECT_TRUE(sim->receivedCommands("kb-rx").empty());
    clock.runPending();
    EXPECT_TRUE(observer.statuses.empty());
}

TEST_F(DeviceTest, SuppressionNeedsAWirelessCapableDevice)
{
    auto keyboard = attach<CQuillonKeyboardDevice>("kb-b", false);
    // The keyboard is wired and was never marked wireless-capable, so the request is dropped.
    keyboard->setStatusPollSuppressed(true);
    EXPECT_FALSE(keyboard->statusPollSuppressed());
}

TEST_F(DeviceTest, PadStatusTellsTheWindowByteFour)
{
    auto pad = attach<CQuillonMousePadDevice>("pad", false);
    // The extra byte's 9 comes back as the parameter of the PowerStatusRead message, while the
    // phone byte stays in the status handed to the observer.
    sim->firmware("pad")->setStatusByte(kStatusExtra, 9);
    sim->firmware("pad")->setStatusByte(kStatusPhone, 2);
    pad->ReadPowerStatus();
    clock.runPending();
    ASSERT_EQ(observer.statuses.size(), 1u);
    EXPECT_EQ(observer.statuses[0][kStatusPhone], 2);
    ASSERT_EQ(observer.messages.size(), 1u);
    EXPECT_EQ(observer.messages[0], std::make_pair(DeviceMessage::PowerStatusRead, 9));
}

TEST_F(DeviceTest, ClosedChannelReadsNothing)
{
    // The device was made without attach, so its channel never opened.
    auto pad = MakeDevice<CQuillonMousePadDevice>(DeviceServices{*sim, clock});
    pad->setObserver(&observer);
    pad->ReadPowerStatus();
    clock.runPending();
    EXPECT_TRUE(observer.statuses.empty());
    EXPECT_TRUE(sim->received().empty());
}

TEST_F(DeviceTest, LiveFrameAppliesBrightnessAndIsNotSentThroughTheReceiver)
{
    // The mouse sends the base frame: LED i at position i. (The keyboard
    // places its LEDs by its own tables; its test shows that.)
    auto mouse = attach<CQuillonMouseDevice>("ms", false);
    mouse->setLedCount(2);
    mouse->SetLedColour(0, 0xFF'80'40'FF); // red 0xFF, green 0x40, blue 0x80, brightness 0xFF
    mouse->SetLedColour(1, 0x80'00'00'FF);
    std::size_t length = 0;
    const LedFrame frame = mouse->BuildFrame(&length);
    EXPECT_EQ(length, 6u);
    // Each channel is scaled by brightness/256 with integer division: 0xFF*0xFF/256 is 254, 0x40
    // gives 63 and 0x80 gives 127. LED 1's red 0xFF at brightness 0x80 also gives 127. A length of
    // 6 is three bytes for each of the two LEDs.
    EXPECT_EQ(frame[0], 0xFF * 0xFF / 256);
    EXPECT_EQ(frame[1], 0x40 * 0xFF / 256);
    EXPECT_EQ(frame[2], 0x80 * 0xFF / 256);
    EXPECT_EQ(frame[3], 0xFF * 0x80 / 256);

    sim->clearReceived();
    EXPECT_EQ(mouse->PushLedFrame(), CommandResult::Ok);
    EXPECT_FALSE(sim->receivedCommands("ms").empty());

    // Through the receiver the push still returns Ok, but no command is sent.
    auto wireless = attach<CQuillonMouseDevice>("ms-rx", true);
    wireless->setLedCount(2);
    sim->clearReceived();
    EXPECT_EQ(wireless->PushLedFrame(), CommandResult::Ok);
    EXPECT_TRUE(sim->receivedCommands("ms-rx").empty());
}

TEST_F(DeviceTest, SoftwareLightingOffSendsNoFrame)
{
    auto keyboard = attach<CQuillonKeyboardDevice>("kb-b", false);
    keyboard->setLedCount(4);
    // With software lighting off, the push succeeds and sends no command.
    keyboard->setSoftwareLighting(false);
    sim->clearReceived();
    EXPECT_EQ(keyboard->PushLedFrame(), CommandResult::Ok);
    EXPECT_TRUE(sim->receivedCommands("kb-b").empty());
}

TEST_F(DeviceTest, AKeyboardOnItsReceiverKeepsTheKeyboardsSystemPage)
{
    auto keyboard = attach<CQuillonKeyboardDevice>("kb-rx", true);
    DeviceIdentity identity;
    // Even with the receiver kind as its identity, the System page gives the keyboard {3,
    // unchanged}, the same as the mouse row below and not the pad's {0, 2}.
    identity.kind = DeviceKind::KeyboardReceiver;
    keyboard->setIdentity(identity);
    keyboard->UpdateTip(FunctionPage::System);
    EXPECT_EQ(keyboard->functionTabs(), (FunctionTabs{3, kTabUnchanged}));
}

TEST(FunctionPageTest, PagesSelectTheirTabs)
{
    struct Case {
        FunctionPage page;
        DeviceKind kind;
        FunctionTabs tabs;
    };
    using enum FunctionPage;
    // kTabUnchanged leaves the second tab as it is. System depends on the kind: 3 for the mouse,
    // {0, 2} for the pad and the headset. The raw value 11, cast in, gives {0, 0}.
    const Case cases[] = {
        {Lighting, DeviceKind::Keyboard, {0, 0}},
        {KeyAssignment, DeviceKind::Keyboard, {0, 1}},
        {HeadsetSound, DeviceKind::Mouse, {0, 1}},
        {VoiceEffects, DeviceKind::Keyboard, {0, 2}},
        {Macros, DeviceKind::Keyboard, {1, kTabUnchanged}},
        {VirtualSurround, DeviceKind::Mouse, {1, kTabUnchanged}},
        {Pointer, DeviceKind::Keyboard, {2, kTabUnchanged}},
        {Screen, DeviceKind::Keyboard, {4, kTabUnchanged}},
        {System, DeviceKind::Mouse, {3, kTabUnchanged}},
        {System, DeviceKind::MousePad, {0, 2}},
        {System, DeviceKind::Headset, {0, 2}},
        {static_cast<FunctionPage>(11), DeviceKind::Headset, {0, 0}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FunctionTabsFor(c.page, c.kind), c.tabs) << "page " << static_cast<int>(c.page);
}

TEST_F(DeviceTest, LightingThreadRunsTheSettingsEffectAndThePerLedAnimators)
{
    auto pad = attach<CQuillonMousePadDevice>("pad", false);
    pad->setLedCount(15);
    pad->SetLightSetting(staticSetting(10));
    std::vector<LightListEntry> records(15);
    // LED 14 has its own off record, so after a step it is dark while LED 0 takes the static
    // colour 10, 20, 30 at full brightness.
    records[14].regMode = 4; // off
    records[14].valid = 1;
    pad->SetLedRecords(records);
    pad->StartLightingThread();

    // 56 ms is 28 passes of 2 ms, the interval for speed 0.
    runLighting(56ms);
    EXPECT_EQ(pad->leds().led(0), (LedColour{10, 20, 30, 255}));
    EXPECT_EQ(pad->leds().led(14), LedColour{}) << "the LED's own effect runs after the step";

    LightSetting off = staticSetting(10);
    // With selectItem 8, the next step leaves LED 0 dark.
    off.selectItem = 8;
    wakeWith([&] { pad->SetLightSetting(off); });
    runLighting(56ms);
    EXPECT_EQ(pad->leds().led(0), LedColour{});

    pad->StopLightingThread();
    // After StopLightingThread, the thread is no longer reported as running.
    EXPECT_FALSE(pad->lightingThreadRunning());
}

TEST_F(DeviceTest, LightingStepsKeepTheirTimingOnTheInjectedClock)
{
    auto pad = attach<CQuillonMousePadDevice>("pad", false);
    pad->setLedCount(15);
    pad->SetLightSetting(staticSetting(10));
    pad->StartLightingThread();

    // Real time passes while the thread sleeps; only the clock's time counts.
    runLighting(0ms);
    EXPECT_EQ(pad->leds().led(0), LedColour{});
    // At 54 ms 27 passes have run. At 55 ms the odd millisecond is not yet a pass, so the count is
    // still 27. At 56 ms pass 28 completes and red becomes 10.
    runLighting(54ms);
    EXPECT_EQ(pad->leds().led(0), LedColour{}) << "the step is due on pass 28 (56 ms), not before";
    runLighting(1ms);
    EXPECT_EQ(pad->leds().led(0), LedColour{}) << "a pass is 2 ms: half a pass counts nothing";
    runLighting(1ms);
    EXPECT_EQ(pad->leds().led(0).red, 10);

    // A new setting wakes the thread at once and keeps the tick count.
    wakeWith([&] { pad->SetLightSetting(staticSetting(40)); });
    // The wake lands at 56 ms, and the count goes on from there, so the next step falls at 112 ms.
    // At 110 ms red is still 10; at 112 ms it is 40.
    runLighting(54ms);
    EXPECT_EQ(pad->leds().led(0).red, 10);
    runLighting(2ms);
    EXPECT_EQ(pad->leds().led(0).red, 40);
}

TEST_F(DeviceTest, LightingThreadIdlesWhileTheSynchronisedLightingDrivesTheLeds)
{
    auto pad = attach<CQuillonMousePadDevice>("pad", false);
    pad->setLedCount(15);
    // While synchronised lighting is on, the thread leaves the LEDs alone, so the colour set by
    // hand is still there 300 ms later.
    pad->channel().setSynchronisedLighting(true);
    pad->SetLightSetting(staticSetting(99));
    pad->leds().setLed(0, {1, 2, 3, 4});
    pad->StartLightingThread();
    runLighting(300ms);
    EXPECT_EQ(pad->leds().led(0), (LedColour{1, 2, 3, 4}));

    pad->channel().setSynchronisedLighting(false);
    runLighting(50ms); // it looks again after its idle pause
    // After the idle pause, another 56 ms brings a step with red 99.
    runLighting(56ms);
    EXPECT_EQ(pad->leds().led(0).red, 99);
}

TEST_F(DeviceTest, EachDeviceKeepsItsOwnAnimatorState)
{
    // One breathing record for LED 0, at brightness 4 and speed 4, in red 200.
    std::vector<LightListEntry> breathing(1);
    breathing[0].regMode = 0; // breathing
    breathing[0].brightness = 4;
    breathing[0].speed = 4;
    breathing[0].red = 200;
    breathing[0].valid = 1;
    auto makePad = [&] {
        auto pad = attach<CQuillonMousePadDevice>("pad", false);
        pad->setLedCount(15);
        pad->SetLedRecords(breathing);
        // Each pad's breathing restarts at time 0, so every pad counts its passes from the same
        // point.
        pad->RestartLedAnimators(0ms);
        return pad;
    };
    auto first = makePad();
    auto second = makePad();
    first->RunLedAnimatorPasses(300, 0ms);
    const LedColour afterFirst = first->leds().led(0);
    second->RunLedAnimatorPasses(300, 0ms);
    EXPECT_EQ(second->leds().led(0), afterFirst) << "the other pad's passes did not move this one's breathing";

    // Shared state would have shown: 600 passes breathe to another colour.
    auto third = makePad();
    third->RunLedAnimatorPasses(600, 0ms);
    EXPECT_NE(third->leds().led(0), afterFirst);
}

namespace {

// A lighting clock whose sleeper stays asleep, wake event or not, until the
// test lets it go: a lighting thread stuck past its stop bound.
class StallingClock final : public LightingClock {
public:
    std::chrono::milliseconds now() const override { return 0ms; }
    // Ignores both the stop event and the deadline: it marks itself asleep and blocks until
    // release, whatever else happens.
    void sleepUntil(StopEvent&, std::chrono::milliseconds) override
    {
        std::unique_lock lock(m_mutex);
        m_asleep = true;
        m_changed.notify_all();
        m_changed.wait(lock, [&] { return m_released; });
    }
    bool waitAsleep()
    {
        std::unique_lock lock(m_mutex);
        // The 5 s bound is real time, so a thread that never reaches sleepUntil fails the
        // assertion instead of hanging the test.
        return m_changed.wait_for(lock, 5s, [&] { return m_asleep; });
    }
    void release()
    {
        std::lock_guard lock(m_mutex);
        m_released = true;
        m_changed.notify_all();
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_changed;
    bool m_asleep = false;
    bool m_released = false;
};

} // namespace

TEST_F(DeviceTest, DeletingADeviceStopsItsThreadsFirst)
{
    auto pad = attach<CQuillonMousePadDevice>("pad", false);
    pad->setLedCount(15);
    std::vector<LightListEntry> breathing(15);
    for (LightListEntry& entry : breathing)
        entry = {.regMode = 0, .brightness = 4, .speed = 4, .red = 200, .valid = 1};
    pad->SetLedRecords(breathing);
    pad->StartLightingThread();
    // With the cable event interface attached as well as the lighting thread started, the pad has
    // workers running at the moment it is reset.
    ASSERT_TRUE(pad->AttachEventInterface(Link::Cable, *sim->eventPath("pad")));
    runLighting(20ms);
    EXPECT_GT(pad->liveWorkerCount(), 0);
    // The per-LED pass is the pad's own: its thread must be gone before any
    // of the pad is destroyed (ThreadSanitizer shows a late one).
    pad.reset();
}

TEST_F(DeviceTest, ADeviceWhoseThreadOverranItsStopBoundIsKeptUntilTheThreadEnds)
{
    StallingClock stalling;
    // The stalling clock replaces the timer clock, so the lighting thread blocks in sleepUntil and
    // never sees a stop request.
    auto pad = MakeDevice<CQuillonMousePadDevice>(DeviceServices{*sim, clock, {}, stalling});
    pad->StartLightingThread();
    ASSERT_TRUE(stalling.waitAsleep());

    CQuillonMousePadDevice* kept = pad.get();
    pad.reset(); // the stop passes its bound: the thread is left running and the pad is not freed
    // The deleter did not free the pad, so the raw pointer still reaches it, and one worker is
    // still counted.
    EXPECT_EQ(kept->liveWorkerCount(), 1);

    stalling.release();
    // Once released, the thread ends by itself. Only when the count reaches 0 does the test call
    // the deleter directly to free the pad.
    ASSERT_TRUE(clock.runUntil([&] { return kept->liveWorkerCount() == 0; }));
    DeviceDeleter{}(kept); // now it can go
}
