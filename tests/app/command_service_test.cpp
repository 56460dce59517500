// The tool's commands run in the program: on the window's own device
// objects, off the UI thread, and the page shows what they changed.
#include "app/dbus/command_service.h"

#include <optional>

#include <QComboBox>
#include <QSlider>

#include "device_pages_fixture.h"
#include "devicelink/keyboard_settings_record.h"

using namespace vantorix;
using namespace vantorix::testing;

namespace {

class CommandServiceTest : public DevicePagesTest {
protected:
    CommandServiceTest() : DevicePagesTest("kb-b") {}

    // Runs `arguments` as the tool's command line; the reply, once it came.
    std::optional<cli::ForwardedRun> runCommand(std::vector<std::string> arguments)
    {
        app::CommandService service(window->deviceManager(), *sim, true);
        std::optional<cli::ForwardedRun> reply;
        service.run(std::move(arguments), "test", [&reply](const cli::ForwardedRun& run) { reply = run; });
        // The UI thread does not wait for the command.
        EXPECT_FALSE(reply.has_value());
        waitFor([&] { return reply.has_value(); });
        return reply;
    }
};

TEST_F(CommandServiceTest, ALightingChangeReachesTheDeviceAndShowsOnThePage)
{
    ui::DevicePageView* page = readyPage(DeviceKind::Keyboard);
    ASSERT_TRUE(page);
    auto* combo = pageControl<QComboBox>(page, "light_combo_modeSelect");
    auto* brightness = pageControl<QSlider>(page, "deng_light_slider");
    ASSERT_TRUE(combo && brightness);
    const int effect = page->device().lightSetting().selectItem == 3 ? 2 : 3;
    const int level = brightness->value() == 1 ? 3 : 1;

    const auto reply = runCommand({"--simulate", "lighting", "kb-b", "--effect", std::to_string(effect),
                                   "--brightness", std::to_string(level)});
    ASSERT_TRUE(reply.has_value());
    EXPECT_EQ(reply->exitCode, 0) << reply->err;
    EXPECT_FALSE(reply->declined);

    EXPECT_EQ(sim->firmware("kb-b")->area(sim::FirmwareArea::Settings)[keyboard_record::kBrightnessAt], level);
    EXPECT_TRUE(waitFor([&] { return combo->currentData().toInt() == effect && brightness->value() == level; }))
        << "effect " << combo->currentData().toInt() << ", brightness " << brightness->value();
}

TEST_F(CommandServiceTest, RepliesTellWhatTheToolWouldTell)
{
    ASSERT_TRUE(readyPage(DeviceKind::Keyboard));
    struct Case {
        std::vector<std::string> arguments;
        bool declined;
        int exitCode;
        const char* err; // a part of it
    };
    const Case cases[] = {
        {{"--simulate", "show", "ms"}, false, 1, "vantorix-cli: "},
        {{"show", "kb-b"}, true, 1, ""}, // real devices asked for: the tool's own business
        {{"--simulate", "watch"}, false, 1, "the program does not run this command"},
    };
    for (const Case& c : cases) {
        const auto reply = runCommand(c.arguments);
        ASSERT_TRUE(reply.has_value()) << c.arguments[1];
        EXPECT_EQ(reply->declined, c.declined) << c.arguments[1];
        EXPECT_EQ(reply->exitCode, c.exitCode) << c.arguments[1] << ": " << reply->err;
        EXPECT_NE(reply->err.find(c.err), std::string::npos) << reply->err;
    }
}

} // namespace
