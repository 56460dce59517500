// Game events from another program over a session bus of the test's own:
// the window's object takes them, the current device shows the effect, and
// the effect it had comes back five seconds later.
#include <cstdint>
#include <filesystem>
#include <vector>

#include <QElapsedTimer>
#include <QProcess>

#include "app/game_event_bus.h"
#include "devicelink/keyboard_settings_record.h"
#include "devices/quillon_keyboard_device.h"
#include "profiles/json_file.h"
#include "profiles/profile_paths.h"
#include "program_bus_fixture.h"
#include "ui/pages/device_list_view.h"
#include "ui/pages/device_page_view.h"
#include "test_locations.h"

using namespace vantorix;
using namespace vantorix::testing;

namespace {

class GameEventBusTest : public ProgramBusFixture {
protected:
    GameEventBusTest() : ProgramBusFixture("kb-b") {}

    // The lighting mode byte of every profile slot in the simulated
    // keyboard's memory: what the keyboard itself shows.
    std::vector<std::uint8_t> keyboardModes()
    {
        const std::vector<std::uint8_t> settings = sim->firmware("kb-b")->area(sim::FirmwareArea::Settings);
        std::vector<std::uint8_t> modes;
        for (std::size_t at = keyboard_record::kModeAt; at < settings.size(); at += keyboard_record::kSlotStride)
            modes.push_back(settings[at]);
        return modes;
    }

    // Waits until the keyboard's page is ready, with the default data of the
    // project so that its effect list is known.
    void waitForKeyboard()
    {
        const std::filesystem::path data{VANTORIX_DEFAULT_DATA_DIR};
        ASSERT_TRUE(waitFor([&] {
            CQuillonUSBDevice* device = window->deviceManager().CurrentDevice();
            page = device ? window->deviceList().pageOf(device) : nullptr;
            if (!page)
                return false;
            keyboard = static_cast<CQuillonKeyboardDevice*>(device);
            if (device->defaultDataFolder() != data) {
                device->setDefaultDataFolder(data);
                device->RefreshPage();
            }
            return !page->lightEditor().effects().empty() && !page->writes().busy() && madeReady(device);
        }));
        // The device codes of the effects come with the data: the keyboard
        // is told its effect again in the codes of this data.
        page->runLightChange({{LightStep::WriteSettings}, keyboard->lightSetting(), keyboard->GetAudioLightSetting()});
        ASSERT_TRUE(waitFor([&] { return !page->writes().busy() && window->deviceManager().deviceWorkIdle(); }));
    }

    // Read and written since it came, so no work of its arrival is still
    // to write the keyboard.
    bool madeReady(const CQuillonUSBDevice* device) const
    {
        for (const DeviceListItem& item : window->deviceManager().items())
            if (item.device == device)
                return item.ready && window->deviceManager().deviceWorkIdle();
        return false;
    }

    bool showing(int effect) const
    {
        return page->lightEditor().GetEffect() == effect && keyboard->lightSetting().selectItem == effect
               && !page->writes().busy();
    }

    CQuillonKeyboardDevice* keyboard = nullptr;
    ui::DevicePageView* page = nullptr;
};

TEST_F(GameEventBusTest, AGameEventSentWithGdbusShowsOnTheKeyboardAndTheEffectComesBackAfterFiveSeconds)
{
    ASSERT_NO_FATAL_FAILURE(waitForKeyboard());
    const int before = keyboard->lightSetting().selectItem;
    const std::vector<std::uint8_t> modesBefore = keyboardModes();
    const int effect = before == 6 ? 7 : 6;

    QElapsedTimer sinceEvent;
    sinceEvent.start();
    // Phase 0: show the effect and remember the one to come back to.
    const GdbusResult sent = CallProgram(QString::fromLatin1(app::GameEventBus::kPath),
                                         QStringLiteral("org.vantorix.Vantorix.GameEvent.Game_Kill"),
                                         {QStringLiteral("0"), QString::number(effect)});
    ASSERT_TRUE(sent.finished && sent.exitCode == 0) << sent.output.toStdString();
    ASSERT_TRUE(waitFor([&] { return showing(effect) && keyboardModes() != modesBefore; }))
        << "the game event did not reach the keyboard";

    // The five seconds run on the window's own timers: wait well past them.
    ASSERT_TRUE(QTest::qWaitFor([&] { return showing(before) && keyboardModes() == modesBefore; }, 15000))
        << "the effect before the game event did not come back";
    // A timer may fire a little early, never a second early.
    EXPECT_GE(sinceEvent.elapsed(), 4000);
}

// The effect the keyboard's profile file holds.
int savedEffect(const CQuillonUSBDevice& device)
{
    const Json::Value profile = readjsonFile(profileFilePath(device.dataFolder(), device.GetProfileName()));
    return profile["Device"][0]["LightInfo"]["SelectItem"].asInt();
}

// `vantorix-cli game-event <event> <effect>` as a separate process; the
// window's loop runs meanwhile, as it serves the call.
bool sendWithTheTool(const QString& event, int effect)
{
    QProcess tool;
    tool.start(QString::fromUtf8(VANTORIX_CLI), {QStringLiteral("game-event"), event, QString::number(effect)});
    if (!tool.waitForStarted(5000))
        return false;
    if (!QTest::qWaitFor([&] { return tool.state() == QProcess::NotRunning; }, 20000))
        return false;
    EXPECT_EQ(tool.exitCode(), 0) << tool.readAllStandardError().toStdString();
    return tool.state() == QProcess::NotRunning && tool.exitCode() == 0;
}

TEST_F(GameEventBusTest, EventsFromTheToolShowForFiveSecondsAndNeverTakeTheUsersEffect)
{
    ASSERT_NO_FATAL_FAILURE(waitForKeyboard());
    // The user's own effect, chosen on the lighting panel.
    page->runLightChange(page->lightEditor().effectChosen(5));
    ASSERT_TRUE(waitFor([&] { return showing(5) && savedEffect(*keyboard) == 5; }))
        << "the user's effect was not saved";
    const std::vector<std::uint8_t> modesBefore = keyboardModes();

    // A start, then a kill within the five seconds.
    ASSERT_TRUE(sendWithTheTool(QStringLiteral("start"), 6));
    ASSERT_TRUE(waitFor([&] { return showing(6); }));
    ASSERT_TRUE(sendWithTheTool(QStringLiteral("kill"), 7));
    ASSERT_TRUE(waitFor([&] { return showing(7) && keyboardModes() != modesBefore; }));
    EXPECT_EQ(savedEffect(*keyboard), 5) << "the game event's effect was saved in the profile";

    ASSERT_TRUE(QTest::qWaitFor([&] { return showing(5) && keyboardModes() == modesBefore; }, 15000))
        << "the user's effect did not come back; the keyboard shows " << int{keyboard->lightSetting().selectItem};
    EXPECT_EQ(savedEffect(*keyboard), 5);

    // A lone kill with no start before it: the user's effect comes back, not a dark keyboard.
    ASSERT_TRUE(sendWithTheTool(QStringLiteral("kill"), 7));
    ASSERT_TRUE(waitFor([&] { return showing(7); }));
    ASSERT_TRUE(QTest::qWaitFor([&] { return showing(5) && keyboardModes() == modesBefore; }, 15000))
        << "the keyboard shows " << int{keyboard->lightSetting().selectItem};
    EXPECT_EQ(savedEffect(*keyboard), 5);
}

} // namespace
