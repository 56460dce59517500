/*
 * Drives a DeviceManager over the simulated HID backend through plugs, unplugs and time. It checks
 * which list items are shown, which device is current, how channels open (56-byte chunks on a
 * cable, 24 on a receiver and for the pad and headset), changes held while asleep, receiver
 * retries, power status, same-mode lighting plans, live-frame streaming and readiness notices.
 * Most cases use the fixture: timers fire only when its manual clock is advanced, while discovery
 * runs on its own thread, and waitFor joins the two. A wrapping backend reports one interface
 * twice, and one case builds data folders under a temporary path.
 */
#include "device_manager_fixture.h"

#include "devicelink/hid_path.h"
#include "devices/device_data_folder.h"
#include "devices/quillon_keyboard_device.h"
#include "test_locations.h"

using namespace std::chrono_literals;
using namespace vantorix;
using namespace vantorix::testing;

using DeviceManagerTest = DeviceManagerFixture;

TEST_F(DeviceManagerTest, NoDeviceShowsTheHintAndFirstPagesAndStillActivatesTheWindow)
{
    manager->Start();
    // Waiting for the activation request gives the first discovery pass time to finish before the
    // empty state is read.
    ASSERT_TRUE(waitFor([&] { return observer.activations > 0; }));
    EXPECT_TRUE(manager->noDeviceHintVisible());
    EXPECT_EQ(manager->devicePage(), 0);
    EXPECT_EQ(manager->powerPage(), 0);
    EXPECT_EQ(manager->CurrentDevice(), nullptr);
    // The mouse and both keyboards exist from the start, hidden.
    ASSERT_EQ(itemCount(), 3);
    for (const DeviceListItem& entry : manager->items())
        EXPECT_FALSE(entry.shown);
    EXPECT_EQ(item(kMouseItem).nameText, "mouse");
    EXPECT_EQ(item(kKeyboardItem).icon.normalImage(), "common/device_ico/kb_device_normal.png");
}

TEST_F(DeviceManagerTest, FirstDeviceIsSelectedAndASecondDoesNotStealTheSelection)
{
    manager->Start();
    // plugAndWait returns only once the slot is present and taken in, so the item state read next
    // is settled.
    plugAndWait("kb-b", kKbBSlot);
    EXPECT_TRUE(item(kSecondKeyboardItem).shown);
    EXPECT_EQ(manager->CurrentDevice(), &device(kSecondKeyboardItem));
    EXPECT_FALSE(manager->noDeviceHintVisible());
    EXPECT_EQ(manager->devicePage(), item(kSecondKeyboardItem).pageIndex);
    // 56 is the wired chunk size; the receiver, pad and headset cases below expect 24.
    EXPECT_EQ(device(kSecondKeyboardItem).channel().chunkSize(), 56);

    plugAndWait("pad", kPadSlot);
    // Items 0 to 2 exist from the start, so the pad's object is appended at index 3.
    ASSERT_EQ(itemCount(), 4); // the pad's object is made on arrival
    EXPECT_TRUE(item(3).shown);
    EXPECT_EQ(manager->CurrentDevice(), &device(kSecondKeyboardItem));
}

TEST_F(DeviceManagerTest, UnpluggingTheSelectedDeviceSelectsTheNextAndTheLastShowsTheHint)
{
    manager->Start();
    plugAndWait("kb-b", kKbBSlot);
    plugAndWait("ms", kMsSlot);
    // kb-b came first, so it holds the selection before the mouse is unplugged or plugged.
    ASSERT_EQ(manager->CurrentDevice(), &device(kSecondKeyboardItem));

    unplugAndWait("kb-b", kKbBSlot);
    EXPECT_FALSE(item(kSecondKeyboardItem).shown);
    // Unplugging closes the item's channel as well as hiding it.
    EXPECT_FALSE(device(kSecondKeyboardItem).channel().isOpen());
    // The mouse, the only shown device left, becomes current; the observer hears of the lost item
    // exactly once.
    EXPECT_EQ(manager->CurrentDevice(), &device(kMouseItem));
    EXPECT_EQ(observer.lostItems, std::vector<int>{kSecondKeyboardItem});

    unplugAndWait("ms", kMsSlot);
    EXPECT_EQ(manager->CurrentDevice(), nullptr);
    EXPECT_TRUE(manager->noDeviceHintVisible());
    EXPECT_EQ(manager->devicePage(), 0);
}

TEST_F(DeviceManagerTest, ArrivalsAndRemovalsWhileAsleepRunInOrderOnWaking)
{
    manager->Start();
    plugAndWait("ms", kMsSlot);
    // Waiting for the event slot too means both of the mouse's interfaces are taken in, so the
    // unplug while asleep removes two and the held count reaches exactly four.
    ASSERT_TRUE(waitFor([&] { return slotPresent(kMsSlot + 1); })); // its event interface
    ASSERT_TRUE(item(kMouseItem).shown);

    manager->setAsleep(true);
    ASSERT_TRUE(sim->plug("kb-b"));
    ASSERT_TRUE(sim->unplug("ms"));
    // The command and event interfaces of each.
    ASSERT_TRUE(waitFor([&] { return manager->heldChangeCount() == 4; }));
    // While asleep the changes are only held: the list still shows the state from before.
    EXPECT_FALSE(item(kSecondKeyboardItem).shown);
    EXPECT_TRUE(item(kMouseItem).shown);

    // Waking plays the held changes in arrival order before returning, so right after it the count
    // is zero, kb-b is shown and current, and the mouse is hidden.
    manager->setAsleep(false);
    EXPECT_EQ(manager->heldChangeCount(), 0u);
    EXPECT_TRUE(item(kSecondKeyboardItem).shown);
    EXPECT_FALSE(item(kMouseItem).shown);
    EXPECT_EQ(manager->CurrentDevice(), &device(kSecondKeyboardItem));
}

TEST_F(DeviceManagerTest, KeyboardMovesFromReceiverToCableAndBack)
{
    manager->Start();
    plugAndWait("kb-rx", kKbRxSlot);
    CQuillonUSBDevice& keyboard = device(kKeyboardItem);
    EXPECT_TRUE(keyboard.onReceiver());
    EXPECT_EQ(keyboard.channel().chunkSize(), 24);
    EXPECT_FALSE(item(kKeyboardItem).shown) << "hidden until the link is confirmed";
    // No timer fires on its own; the receiver's link is confirmed and the item shown only once 500
    // ms are advanced.
    clock.advance(500ms);
    EXPECT_TRUE(item(kKeyboardItem).shown);

    // The cable takes over the same keyboard object: the channel moves from receiver to wired and
    // from 24-byte to 56-byte chunks.
    plugAndWait("kb-a", kKbASlot);
    EXPECT_FALSE(keyboard.onReceiver());
    EXPECT_TRUE(keyboard.channel().isOpen());
    EXPECT_EQ(keyboard.channel().chunkSize(), 56);
    EXPECT_TRUE(item(kKeyboardItem).shown);
    EXPECT_EQ(itemCount(), 3) << "no new object for the cable";

    // Removing the cable falls back to the still-plugged receiver and reopens with 24-byte chunks;
    // 3 s of manual time lets the link be confirmed again.
    unplugAndWait("kb-a", kKbASlot);
    EXPECT_TRUE(keyboard.onReceiver());
    EXPECT_TRUE(keyboard.channel().isOpen());
    EXPECT_EQ(keyboard.channel().chunkSize(), 24);
    clock.advance(3s);
    EXPECT_TRUE(item(kKeyboardItem).shown);
}

TEST_F(DeviceManagerTest, UnpluggingAnUnusedReceiverLeavesTheCabledKeyboardAlone)
{
    manager->Start();
    plugAndWait("kb-a", kKbASlot);
    plugAndWait("kb-rx", kKbRxSlot);
    CQuillonUSBDevice& keyboard = device(kKeyboardItem);
    // The cable keeps the keyboard even though the receiver was plugged after it.
    ASSERT_FALSE(keyboard.onReceiver());

    unplugAndWait("kb-rx", kKbRxSlot);
    EXPECT_TRUE(keyboard.channel().isOpen());
    EXPECT_TRUE(item(kKeyboardItem).shown);
    // The wired interface stays open after the unused receiver goes.
    EXPECT_TRUE(keyboard.channel().isInterfaceOpen(kSelectWired));
}

TEST_F(DeviceManagerTest, PadAndHeadsetKeepTheSmallChunks)
{
    manager->Start();
    plugAndWait("pad", kPadSlot);
    plugAndWait("hs", kHeadsetSlot);
    // The pad is item 3 and the headset item 4.
    ASSERT_EQ(itemCount(), 5);
    for (int index : {3, 4}) {
        EXPECT_TRUE(device(index).channel().isOpen());
        // Both open without a receiver yet use the 24-byte chunks.
        EXPECT_FALSE(device(index).channel().usesReceiver());
        EXPECT_EQ(device(index).channel().chunkSize(), 24);
    }
    EXPECT_EQ(device(4).kindName(), "HD");
}

TEST_F(DeviceManagerTest, ReceiverWithItsDeviceOffStaysHiddenAndIsRetriedUntilTheLinkComesUp)
{
    // Set before Start, so the receiver reports no link from its very first read.
    sim->setLinked("ms-rx", false);
    manager->Start();
    plugAndWait("ms-rx", kMsRxSlot);
    CQuillonUSBDevice& mouse = device(kMouseItem);
    EXPECT_TRUE(mouse.channel().isOpen());
    EXPECT_TRUE(mouse.onReceiver());

    // The first check at 500 ms finds no link: the item stays hidden and the counter goes to 1,
    // and each further 3 s brings one more try.
    clock.advance(500ms);
    EXPECT_FALSE(item(kMouseItem).shown);
    EXPECT_EQ(item(kMouseItem).retryCounter, 1);
    clock.advance(3s);
    EXPECT_FALSE(item(kMouseItem).shown);
    EXPECT_EQ(item(kMouseItem).retryCounter, 2);

    // Once linked, the next retry shows the item, resets the counter to 0 and, as the only shown
    // device, selects it.
    sim->setLinked("ms-rx", true);
    clock.advance(3s);
    EXPECT_TRUE(item(kMouseItem).shown);
    EXPECT_EQ(item(kMouseItem).retryCounter, 0);
    EXPECT_EQ(manager->CurrentDevice(), &mouse);
}

TEST_F(DeviceManagerTest, WirelessMouseThroughItsReceiverIsTheSameDeviceAsTheWiredMouse)
{
    manager->Start();
    plugAndWait("ms-rx", kMsRxSlot);
    clock.advance(500ms);
    ASSERT_TRUE(item(kMouseItem).shown);
    EXPECT_TRUE(device(kMouseItem).onReceiver());

    plugAndWait("ms", kMsSlot);
    // Plugging the wired mouse adds no item; the mouse object that was on the receiver moves to
    // the cable with 56-byte chunks.
    EXPECT_EQ(itemCount(), 3);
    EXPECT_FALSE(device(kMouseItem).onReceiver());
    EXPECT_EQ(device(kMouseItem).channel().chunkSize(), 56);
    EXPECT_TRUE(item(kMouseItem).shown);
}

TEST_F(DeviceManagerTest, PowerStatusReachesThePowerItem)
{
    // The simulated firmware is given its battery before Start, so the first status read already
    // sees it.
    sim->firmware("ms")->setBattery(42, sim::PowerState::Charging);
    manager->Start();
    plugAndWait("ms", kMsSlot);
    // 600 ms of manual time is enough for the first status read to be armed and run.
    clock.advance(600ms);
    ASSERT_TRUE(item(kMouseItem).hasPowerStatus);
    EXPECT_EQ(item(kMouseItem).power.valueText, "42%");
    // The progress value is 100 minus the level: 42% gives 58.
    EXPECT_EQ(item(kMouseItem).power.progressValue, 58);
    EXPECT_EQ(item(kMouseItem).power.statusImage, "file='power/powering.png'");
    // A wired mouse shows no wireless logo.
    EXPECT_FALSE(item(kMouseItem).power.wirelessLogoVisible);
    EXPECT_TRUE(item(kMouseItem).power.layoutVisible);
}

TEST_F(DeviceManagerTest, StatusPollingIsSuppressedWhileTheWindowIsHidden)
{
    manager->Start();
    plugAndWait("ms", kMsSlot);
    // While suppressed, the 600 ms that brings the first reading in the power test brings none;
    // once lifted, 5 s is given for the reading to arrive.
    manager->SuppressStatusPolling(true);
    clock.advance(600ms);
    EXPECT_FALSE(item(kMouseItem).hasPowerStatus);
    manager->SuppressStatusPolling(false);
    clock.advance(5s);
    EXPECT_TRUE(item(kMouseItem).hasPowerStatus);
}

TEST_F(DeviceManagerTest, SameModeFromTheMousePutsEachKindOnItsBreathingAndDrivesThemInStepUntilOneIsLeft)
{
    manager->Start();
    plugAndWait("kb-b", kKbBSlot);
    plugAndWait("ms", kMsSlot);
    // Each pass moves 100 ms until both devices have been read.
    ASSERT_TRUE(waitFor([&] {
        clock.advance(100ms);
        return item(kMouseItem).ready && item(kSecondKeyboardItem).ready;
    }));
    CQuillonUSBDevice& mouse = device(kMouseItem);
    CQuillonUSBDevice& keyboard = device(kSecondKeyboardItem);
    // Starts from the mouse's own setting and changes the fields that a same-mode plan must carry
    // over.
    LightSetting from = mouse.lightSetting();
    from.selectItem = 2; // breathing
    from.light = 3;
    from.speed = 4;
    from.fx = 1;
    from.red = 0x11;
    from.green = 0x22;
    from.blue = 0x33;
    // The plan maps the mouse's breathing (item 2) to the keyboard's counterpart (item 5) and
    // lists keyboards before the mouse; light, speed, fx and colour are copied unchanged.
    const std::optional<SameModePlan> plan = PlanSameMode(DeviceKind::Mouse, from, manager->devices());
    ASSERT_TRUE(plan);
    EXPECT_EQ(plan->effect, SyncEffect::Breathing);
    ASSERT_EQ(plan->targets.size(), 2u);
    EXPECT_EQ(plan->targets[0].device, &keyboard) << "keyboards first";
    EXPECT_EQ(plan->targets[0].setting.selectItem, 5);
    EXPECT_EQ(plan->targets[1].device, &mouse);
    EXPECT_EQ(plan->targets[1].setting.selectItem, 2);
    for (const SameModeTarget& target : plan->targets) {
        EXPECT_EQ(target.setting.light, 3);
        EXPECT_EQ(target.setting.speed, 4);
        EXPECT_EQ(target.setting.fx, 1);
        EXPECT_EQ(target.setting.red, 0x11);
        // Each target is put on synchronised lighting so the shared animation drives its LEDs.
        target.device->channel().setSynchronisedLighting(true);
    }
    // A keyboard mode 7 has no counterpart on the other kinds, so no plan is made.
    LightSetting noCounterpart = from;
    noCounterpart.selectItem = 7;
    EXPECT_FALSE(PlanSameMode(DeviceKind::Keyboard, noCounterpart, manager->devices()));

    SynchronisedLighting& sync = manager->synchronisedLighting();
    // follow starts the shared animation with the plan's kept colour; steps() counts the steps it
    // has driven.
    sync.follow(plan->effect, plan->kept);
    const std::uint64_t first = sync.steps();
    // 14 ms passes run until five more steps. Red 0x11, green 0x22 and blue 0x33 then read back as
    // 0x332211, red in the low byte, once the top byte is masked off.
    ASSERT_TRUE(waitFor([&] {
        clock.advance(14ms);
        return sync.steps() >= first + 5;
    }));
    // Breathing in one colour: every LED of both devices shows the kept colour.
    for (CQuillonUSBDevice* follower : {&keyboard, &mouse})
        for (int led : {0, follower->ledCount() - 1})
            EXPECT_EQ(follower->GetLedColour(led) & 0xFFFFFFu, 0x332211u) << follower->kindName() << " LED " << led;

    // With the mouse gone, one device is left, and it is released from synchronised lighting.
    unplugAndWait("ms", kMsSlot);
    EXPECT_FALSE(keyboard.channel().synchronisedLighting()) << "one device left follows nobody";
    std::uint64_t seen = sync.steps();
    // std::exchange stores the new count and returns the old, so the wait ends on the first 100 ms
    // advance that brings no new step.
    ASSERT_TRUE(waitFor([&] {
        clock.advance(100ms);
        const std::uint64_t now = sync.steps();
        return std::exchange(seen, now) == now;
    })) << "the animation stops driving LEDs";
}

TEST_F(DeviceManagerTest, SettingsChangedOnTheDeviceArmsTheReadBack)
{
    manager->Start();
    plugAndWait("kb-b", kKbBSlot);
    // The event interface must be open before the simulator pushes an event through it.
    ASSERT_TRUE(waitFor([&] { return device(kSecondKeyboardItem).eventInterfaces().isOpen(Link::Cable); }));
    ASSERT_TRUE(sim->pushEvent("kb-b", 0x0401));
    // The pushed event arms the item's ReadBack timer exactly once.
    EXPECT_TRUE(waitFor([&] { return item(kSecondKeyboardItem).timers.count(ItemTimer::ReadBack) == 1; }));
}

TEST_F(DeviceManagerTest, UnpluggedEventInterfaceStopsItsThread)
{
    manager->Start();
    plugAndWait("kb-b", kKbBSlot);
    ASSERT_TRUE(waitFor([&] { return device(kSecondKeyboardItem).eventInterfaces().isOpen(Link::Cable); }));
    unplugAndWait("kb-b", kKbBSlot);
    // The event reader ends on its own thread after the unplug, so its closing is waited for
    // rather than read at once.
    EXPECT_TRUE(waitFor([&] { return !device(kSecondKeyboardItem).eventInterfaces().isOpen(Link::Cable); }));
}

// Reports one product's command interface twice, as two identical devices
// plugged in at once would be.
class TwinBackend final : public HidBackend {
public:
    TwinBackend(HidBackend& inner, std::string original) : m_inner(inner), m_original(std::move(original)) {}
    // The twin keeps the original path from its first '#' on, behind "twin:", so it differs as a
    // path. m_original must contain '#', or substr is given npos and throws std::out_of_range.
    std::string twin() const { return "twin:" + m_original.substr(m_original.find('#')); }

    std::optional<std::vector<std::string>> enumerate() override
    {
        // A failed inner enumeration (nullopt) is passed on as it is; otherwise the twin is listed
        // after the original.
        auto paths = m_inner.enumerate();
        if (paths)
            paths->push_back(twin());
        return paths;
    }
    std::unique_ptr<HidConnection> open(const std::string& path, HidAccess access, HidSharing sharing,
                                        HidOpenError* error) override
    {
        // Opening the twin opens the original, so both paths reach the one simulated device.
        return m_inner.open(path == twin() ? m_original : path, access, sharing, error);
    }

private:
    // Held by reference: the inner backend must outlive this one.
    HidBackend& m_inner;
    std::string m_original;
};

TEST(DeviceManagerTwinTest, OnlyTheFirstOfTwoIdenticalDevicesIsClaimed)
{
    ManualClock clock;
    auto sim = sim::SimulatedBackend::create("kb-b");
    TwinBackend backend(*sim, *sim->commandPath("kb-b"));
    DeviceManagerOptions options;
    options.discoveryInterval = 2ms;
    DeviceManager manager(backend, clock, clock, options);
    RecordingListObserver observer;
    manager.setListObserver(&observer);
    manager.Start();
    // No background-work hook is set here; runUntil waits until the slot is filled and the window
    // has been asked to activate.
    ASSERT_TRUE(clock.runUntil([&] { return manager.interfaceSlots()[kKbBSlot].present != 0 && observer.activations > 0; }));
    // The original path, enumerated first, is the one claimed.
    EXPECT_EQ(manager.interfaceSlots()[kKbBSlot].path, *sim->commandPath("kb-b"));
    int claimedTwins = 0;
    // No slot at all took the twin path.
    for (const DeviceIdentity& slot : manager.interfaceSlots())
        claimedTwins += slot.path == backend.twin();
    EXPECT_EQ(claimedTwins, 0);
    manager.Stop();
}

TEST_F(DeviceManagerTest, StopEndsTheDiscoveryThreadPromptly)
{
    manager->Start();
    plugAndWait("kb-b", kKbBSlot);
    // Measured in real time, since Stop must end the discovery thread, which the manual clock does
    // not drive.
    const auto before = std::chrono::steady_clock::now();
    manager->Stop();
    EXPECT_LT(std::chrono::steady_clock::now() - before, 1500ms);
}

TEST_F(DeviceManagerTest, UnchangedLiveFramesAreNotStreamedEveryFewMilliseconds)
{
    manager->Start();
    plugAndWait("pad", kPadSlot);
    clock.advance(600ms); // ready: the frame timer runs
    // Counts the reports received by the pad whose byte 3 is 0x12, the ones this test counts as
    // live frames.
    auto liveFrames = [&] {
        int count = 0;
        for (const auto& report : sim->receivedCommands("pad"))
            count += report[3] == 0x12;
        return count;
    };
    sim->clearReceived();
    clock.advance(2s);
    // Over 2 s of an unchanged frame, at most 4 such reports reach the pad.
    EXPECT_LE(liveFrames(), 4) << "a still frame is only kept alive";

    sim->clearReceived();
    // Changing one LED of the pad (item 3) makes a frame go out within 300 ms.
    device(3).leds().setLed(0, {255, 0, 0, 255});
    clock.advance(300ms);
    EXPECT_GE(liveFrames(), 1) << "a changed frame goes out";
}

TEST_F(DeviceManagerTest, FramesStreamOnceTheKeyboardSwitchesToAHostDrivenModeAfterAttaching)
{
    manager->Start();
    plugAndWait("kb-b", kKbBSlot);
    clock.advance(600ms); // ready: the frame timer runs
    CQuillonUSBDevice* keyboard = manager->CurrentDevice();
    ASSERT_NE(keyboard, nullptr);
    auto liveFrames = [&] {
        int count = 0;
        for (const auto& report : sim->receivedCommands("kb-b"))
            count += report[3] == 0x12;
        return count;
    };
    ASSERT_FALSE(keyboard->wantsLiveFrames()) << "the keyboard animates its own effect";
    sim->clearReceived();
    clock.advance(2s);
    // While the keyboard runs its own effect, 2 s brings no frames at all.
    EXPECT_EQ(liveFrames(), 0);

    LightSetting hostDriven;
    hostDriven.selectItem = CQuillonKeyboardDevice::kHostModeFirst;
    // Switching to the first host-driven mode and then changing an LED streams frames within 300
    // ms, with no new attach.
    keyboard->SetLightSetting(hostDriven);
    keyboard->leds().setLed(0, {255, 0, 0, 255});
    clock.advance(300ms);
    EXPECT_GE(liveFrames(), 1) << "the frame timer kept running and streams now";

    // Closing the channel ends the timer; nothing is armed for a closed device.
    unplugAndWait("kb-b", kKbBSlot);
    // Cleared after the unplug, so any frame counted could only come from a timer still armed.
    sim->clearReceived();
    clock.advance(2s);
    EXPECT_EQ(liveFrames(), 0);
}

TEST(DeviceDataFolderTest, EachDeviceGetsItsFolderMadeLevelByLevelAndItsProfile)
{
    const std::filesystem::path root =
        std::filesystem::temp_directory_path() / ("vantorix-data-folder-test-" + std::to_string(::getpid()));
    // Removed first, so that neither level of the user data folder exists before Start.
    std::filesystem::remove_all(root);
    {
        ManualClock clock;
        auto sim = sim::SimulatedBackend::create("none");
        DeviceManagerOptions options;
        options.userDataFolder = root / "share" / "Vantorix"; // neither level exists yet
        options.defaultDataFolder = VANTORIX_DEFAULT_DATA_SOURCE;
        DeviceManager manager(*sim, clock, clock, options);
        manager.Start();
        // Start has made userDataFolder/kindName for each device.
        for (CQuillonUSBDevice* device : manager.devices()) {
            EXPECT_EQ(device->dataFolder(), options.userDataFolder / device->kindName());
            EXPECT_TRUE(std::filesystem::is_directory(device->dataFolder())) << device->kindName();
        }
        // The dynamic_cast confirms that item 1 is a keyboard before its profile is read.
        auto* keyboard = dynamic_cast<CQuillonKeyboardDevice*>(manager.devices()[kKeyboardItem]);
        ASSERT_NE(keyboard, nullptr);
        // The selected profile is loaded at once, made from the factory settings on first use.
        ASSERT_FALSE(keyboard->GetProfileName().empty());
        EXPECT_TRUE(std::filesystem::exists(keyboard->profileData()->profilePath()));
        EXPECT_EQ(keyboard->lightSetting().light, 4) << "the default keyboard profile's brightness";
        manager.Stop();
    }
    EXPECT_TRUE(EnsureDeviceDataFolder({}, "keyboard").empty()) << "no user folder, no device files";
    // A kind name climbing out with ".." also yields an empty path.
    EXPECT_TRUE(EnsureDeviceDataFolder(root, "../x").empty());
    std::filesystem::remove_all(root);
}

// A device is read a while after it came (the program gives a freshly
// plugged device time to settle), or at once for a caller whose devices
// were there before it started; either way whoever waits for it hears when
// it is ready, without looking again and again.
TEST_F(DeviceManagerTest, ReadinessIsAnnouncedWhenTheDeviceIsReadAfterItsAttachDelay)
{
    struct Row {
        std::chrono::milliseconds attachReadDelay;
    };
    // Two rows: a 500 ms attach delay, where the read waits for it, and 0 ms, where kb-b is
    // plugged at once and read without the clock moving.
    for (const Row row : {Row{500ms}, Row{0ms}}) {
        SCOPED_TRACE(row.attachReadDelay.count());
        // The fixture's manager is stopped and replaced with one built for this row; the fixture's
        // idle hook reads the member, so it sees the new manager.
        manager->Stop();
        DeviceManagerOptions options;
        options.userDataFolder = userDataFolder;
        options.discoveryInterval = 2ms;
        options.timings.endConfigPause = 0ms;
        options.timings.wiredRead = 500ms;
        options.lightingClock = &lightingClock;
        options.attachReadDelay = row.attachReadDelay;
        manager = std::make_unique<DeviceManager>(*sim, clock, clock, options);
        int notices = 0;
        // The listener registers itself again each time it is called, so notices keep arriving
        // after the first.
        std::function<void()> listen = [&] {
            ++notices;
            manager->whenReadinessChanges(listen);
        };
        manager->whenReadinessChanges(listen);
        manager->Start();
        // Right after Start, the first discovery pass is still pending.
        EXPECT_TRUE(manager->firstPassPending());
        if (row.attachReadDelay == 0ms) {
            // With no delay, kb-b is plugged straight after Start, while the first pass may still
            // be pending.
            ASSERT_TRUE(sim->plug("kb-b"));
        }
        ASSERT_TRUE(waitFor([&] { return !manager->firstPassPending() && notices > 0; }));
        if (row.attachReadDelay > 0ms)
            plugAndWait("kb-b", kKbBSlot);
        const auto ready = [&] { return item(kSecondKeyboardItem).ready; };
        if (row.attachReadDelay > 0ms) {
            // With a 200 ms bound, runUntil returns false: the keyboard is not read before its
            // delay has passed.
            EXPECT_FALSE(clock.runUntil(ready, 200ms)) << "read before its delay";
            const int before = notices;
            // Advancing by the full delay lets the read run and announce readiness, which counts
            // as a new notice.
            clock.advance(row.attachReadDelay);
            EXPECT_TRUE(waitFor(ready));
            EXPECT_GT(notices, before);
        } else {
            EXPECT_TRUE(waitFor(ready)) << "read at once, the clock never moved";
        }
        // Stopped and detached from the observer before the unplug, so the next row starts with
        // kb-b out and no one told of it.
        manager->Stop();
        manager->setListObserver(nullptr);
        ASSERT_TRUE(sim->unplug("kb-b"));
    }
}
