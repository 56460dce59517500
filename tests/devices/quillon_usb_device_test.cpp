#include <functional>
#include <thread>

#include <gtest/gtest.h>

#include "devices/function_page.h"
#include "devices/quillon_keyboard_device.h"
#include "devices/quillon_mousepad_device.h"
#include "platform/manual_clock.h"
#include "simulator/simulated_backend.h"

using namespace std::chrono_literals;
using namespace vantorix;

namespace {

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

// A device object whose channel is open on one simulated product.
class DeviceTest : public ::testing::Test {
protected:
    template <typename Device>
    std::unique_ptr<Device> attach(const char* product, bool viaReceiver)
    {
        auto device = std::make_unique<Device>(DeviceServices{*sim, clock});
        CommandChannel& channel = device->channel();
        HidDevice& target = viaReceiver ? channel.receiverInterface() : channel.wiredInterface();
        EXPECT_TRUE(target.Open(*sim->commandPath(product), HidAccess::ReadWrite, HidSharing::ReadWrite));
        channel.setOpen(true);
        channel.SelectInterface(viaReceiver ? kSelectReceiver : kSelectWired);
        device->setOnReceiver(viaReceiver);
        device->setObserver(&observer);
        return device;
    }

    ManualClock clock;
    std::unique_ptr<sim::SimulatedBackend> sim = sim::SimulatedBackend::create("all");
    RecordingObserver observer;
};

} // namespace

TEST_F(DeviceTest, KeyboardStatusThroughTheReceiverMarksTheReceiverByte)
{
    auto keyboard = attach<CQuillonKeyboardDevice>("kb-rx", true);
    keyboard->setWirelessCapable(true);
    sim->firmware("kb-rx")->setBattery(77, sim::PowerState::OnBattery);
    keyboard->ReadPowerStatus();
    clock.runPending();
    ASSERT_EQ(observer.statuses.size(), 1u);
    EXPECT_EQ(observer.statuses[0][kStatusBattery], 77);
    EXPECT_EQ(observer.statuses[0][kStatusOnReceiver], 1);
}

TEST_F(DeviceTest, KeyboardReadsNoStatusWhileTheLinkIsDownOrPollingIsSuppressed)
{
    auto keyboard = attach<CQuillonKeyboardDevice>("kb-rx", true);
    keyboard->setWirelessCapable(true);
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
    keyboard->setStatusPollSuppressed(true);
    EXPECT_FALSE(keyboard->statusPollSuppressed());
}

TEST_F(DeviceTest, PadStatusTellsTheWindowByteFour)
{
    auto pad = attach<CQuillonMousePadDevice>("pad", false);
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
    auto pad = std::make_unique<CQuillonMousePadDevice>(DeviceServices{*sim, clock});
    pad->setObserver(&observer);
    pad->ReadPowerStatus();
    clock.runPending();
    EXPECT_TRUE(observer.statuses.empty());
    EXPECT_TRUE(sim->received().empty());
}

TEST_F(DeviceTest, LiveFrameAppliesBrightnessAndIsNotSentThroughTheReceiver)
{
    auto keyboard = attach<CQuillonKeyboardDevice>("kb-b", false);
    keyboard->setLedCount(2);
    keyboard->SetLedColour(0, 0xFF'80'40'FF); // red 0xFF, green 0x40, blue 0x80, brightness 0xFF
    keyboard->SetLedColour(1, 0x80'00'00'FF);
    std::size_t length = 0;
    const LedFrame frame = keyboard->BuildFrame(&length);
    EXPECT_EQ(length, 6u);
    EXPECT_EQ(frame[0], 0xFF * 0xFF / 256);
    EXPECT_EQ(frame[1], 0x40 * 0xFF / 256);
    EXPECT_EQ(frame[2], 0x80 * 0xFF / 256);
    EXPECT_EQ(frame[3], 0xFF * 0x80 / 256);

    sim->clearReceived();
    EXPECT_EQ(keyboard->PushLedFrame(), CommandResult::Ok);
    EXPECT_FALSE(sim->receivedCommands("kb-b").empty());

    auto wireless = attach<CQuillonKeyboardDevice>("kb-rx", true);
    wireless->setLedCount(2);
    sim->clearReceived();
    EXPECT_EQ(wireless->PushLedFrame(), CommandResult::Ok);
    EXPECT_TRUE(sim->receivedCommands("kb-rx").empty());
}

TEST_F(DeviceTest, SoftwareLightingOffSendsNoFrame)
{
    auto keyboard = attach<CQuillonKeyboardDevice>("kb-b", false);
    keyboard->setLedCount(4);
    keyboard->setSoftwareLighting(false);
    sim->clearReceived();
    EXPECT_EQ(keyboard->PushLedFrame(), CommandResult::Ok);
    EXPECT_TRUE(sim->receivedCommands("kb-b").empty());
}

TEST(FunctionPageTest, PagesSelectTheirTabs)
{
    struct Case {
        int page;
        DeviceKind kind;
        FunctionTabs tabs;
    };
    const Case cases[] = {
        {1, DeviceKind::Keyboard, {0, 0}},
        {2, DeviceKind::Keyboard, {0, 1}},
        {6, DeviceKind::Mouse, {0, 1}},
        {7, DeviceKind::Keyboard, {0, 2}},
        {3, DeviceKind::Keyboard, {1, kTabUnchanged}},
        {8, DeviceKind::Mouse, {1, kTabUnchanged}},
        {5, DeviceKind::Keyboard, {2, kTabUnchanged}},
        {9, DeviceKind::Keyboard, {4, kTabUnchanged}},
        {4, DeviceKind::Mouse, {3, kTabUnchanged}},
        {4, DeviceKind::MousePad, {0, 2}},
        {4, DeviceKind::Headset, {0, 2}},
        {11, DeviceKind::Headset, {0, 0}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FunctionTabsFor(c.page, c.kind), c.tabs) << "page " << c.page;
}

namespace {

bool eventually(const std::function<bool()>& condition)
{
    const auto deadline = std::chrono::steady_clock::now() + 5s;
    while (std::chrono::steady_clock::now() < deadline) {
        if (condition())
            return true;
        std::this_thread::yield();
    }
    return condition();
}

} // namespace

TEST_F(DeviceTest, LightingThreadRunsTheSettingsEffectAndThePerLedAnimators)
{
    auto pad = attach<CQuillonMousePadDevice>("pad", false);
    pad->setLedCount(15);
    LightSetting setting;
    setting.selectItem = 3; // static
    setting.light = 4;
    setting.red = 10;
    setting.green = 20;
    setting.blue = 30;
    pad->SetLightSetting(setting);
    std::vector<LightListEntry> records(15);
    records[14].regMode = 4; // off
    records[14].valid = 1;
    pad->SetLedRecords(records);
    pad->StartLightingThread();

    const LedColour expected{10, 20, 30, 255};
    EXPECT_TRUE(eventually([&] { return pad->leds().led(0) == expected; }));
    EXPECT_TRUE(eventually([&] { return pad->leds().led(14) == LedColour{}; }));

    setting.selectItem = 8; // off
    pad->SetLightSetting(setting);
    EXPECT_TRUE(eventually([&] { return pad->leds().led(0) == LedColour{}; }));

    const auto before = std::chrono::steady_clock::now();
    pad->StopLightingThread();
    EXPECT_LT(std::chrono::steady_clock::now() - before, 1s);
    EXPECT_FALSE(pad->lightingThreadRunning());
}

TEST_F(DeviceTest, LightingThreadIdlesWhileTheSynchronisedLightingDrivesTheLeds)
{
    auto pad = attach<CQuillonMousePadDevice>("pad", false);
    pad->setLedCount(15);
    pad->channel().setSynchronisedLighting(true);
    LightSetting setting;
    setting.selectItem = 3;
    setting.light = 4;
    setting.red = 99;
    pad->SetLightSetting(setting);
    pad->leds().setLed(0, {1, 2, 3, 4});
    pad->StartLightingThread();
    // Give the thread real chances to run; it must leave the LED alone.
    for (int i = 0; i < 20; ++i)
        pad->wakeLightingThread(), std::this_thread::sleep_for(1ms);
    EXPECT_EQ(pad->leds().led(0), (LedColour{1, 2, 3, 4}));
    pad->channel().setSynchronisedLighting(false);
    EXPECT_TRUE(eventually([&] { return pad->leds().led(0).red == 99; }));
}
