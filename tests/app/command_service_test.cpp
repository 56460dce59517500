// The tool's commands run in the program: on the window's own device
// objects, off the UI thread, and the page shows what they changed.
#include "app/dbus/command_service.h"

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <optional>

#include <QComboBox>
#include <QListWidget>
#include <QSlider>

#include "../support/gate.h"
#include "device_pages_fixture.h"
#include "gate.h"
#include "devicelink/keyboard_settings_record.h"
#include "ui/pages/device_profile_ui.h"
#include "ui/pages/macro_control_ui.h"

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
        service.setShown(app::ReloadWindowLists(window->deviceList()));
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

// The program reads a new device's tables a moment after it came; a command
// sent in between waits for them instead of failing on a device that is
// open but not read yet.
TEST_F(CommandServiceTest, ACommandSentBeforeTheDeviceIsReadyWaitsForIt)
{
    const auto keyboard = [&]() -> const DeviceListItem* {
        for (const DeviceListItem& item : window->deviceManager().items())
            if (item.device && item.device->objectKind() == DeviceKind::Keyboard && item.device->channel().isOpen())
                return &item;
        return nullptr;
    };
    ASSERT_TRUE(waitFor([&] { return keyboard() != nullptr; }));
    ASSERT_FALSE(keyboard()->ready) << "the keyboard was read already: nothing to wait for";

    const auto reply = runCommand({"--simulate", "keys", "set", "kb-b", "64", "media_mute"});
    ASSERT_TRUE(reply.has_value());
    EXPECT_EQ(reply->exitCode, 0) << reply->err;
    EXPECT_TRUE(keyboard()->ready);
}

// Finds the devices through the simulator once the test lets it: until
// then the program's first look for devices has not ended.
class HeldBackend final : public HidBackend {
public:
    std::optional<std::vector<std::string>> enumerate() override
    {
        looking.open();
        found.pass();
        return inner->enumerate();
    }
    std::unique_ptr<HidConnection> open(const std::string& path, HidAccess access, HidSharing sharing,
                                        HidOpenError* error) override
    {
        return inner->open(path, access, sharing, error);
    }

    HidBackend* inner = nullptr; // set before `found` opens
    Gate looking;
    Gate found;
};

// Built before the window that finds its devices through it.
struct HeldBackendFirst {
    HeldBackend heldBackend;
};

// The program is on the bus before its first look for devices has ended;
// a command sent then waits for the device instead of being told the
// program has none.
class EarlyCommandTest : protected HeldBackendFirst, public MainWndFixture {
protected:
    EarlyCommandTest() : MainWndFixture("kb-b", {}, std::nullopt, &heldBackend) { heldBackend.inner = sim.get(); }
    ~EarlyCommandTest() override { heldBackend.found.open(); }
};

TEST_F(EarlyCommandTest, ACommandSentBeforeTheFirstLookForDevicesWaitsForTheDevice)
{
    heldBackend.looking.pass();
    ASSERT_TRUE(window->deviceManager().firstPassPending());
    app::CommandService service(window->deviceManager(), *sim, true);
    std::optional<cli::ForwardedRun> reply;
    service.run({"--simulate", "show", "kb-b"}, "test", [&reply](const cli::ForwardedRun& run) { reply = run; });
    // The command thread has asked for the device by the time the UI thread
    // has run its question: nothing is there yet.
    EXPECT_FALSE(QTest::qWaitFor([&] { return reply.has_value(); }, 300)) << reply->err;
    heldBackend.found.open();
    ASSERT_TRUE(waitFor([&] { return reply.has_value(); }));
    EXPECT_EQ(reply->exitCode, 0) << reply->err;
    EXPECT_TRUE(reply->out.find("\"SelectItem\"") != std::string::npos) << reply->out;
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

// A command held up past its bound (a device or file that never answers)
// is answered with an error, and the commands after it still run.
TEST_F(CommandServiceTest, ACommandThatCannotFinishInItsTimeIsAnsweredAndTheNextRuns)
{
    ui::DevicePageView* page = readyPage(DeviceKind::Keyboard);
    ASSERT_TRUE(page);
    auto gate = std::make_shared<Gate>();
    page->device().work().post([gate] { gate->pass(); });
    app::CommandService service(window->deviceManager(), *sim, true, nullptr, std::chrono::milliseconds(300));
    std::optional<cli::ForwardedRun> held;
    std::optional<cli::ForwardedRun> next;
    service.run({"--simulate", "lighting", "kb-b", "--brightness", "1"}, "test",
                [&held](const cli::ForwardedRun& run) { held = run; });
    service.run({"--simulate", "lighting", "kb-b"}, "test", [&next](const cli::ForwardedRun& run) { next = run; });
    EXPECT_TRUE(waitFor([&] { return held && next; }));
    gate->open();
    ASSERT_TRUE(held.has_value());
    EXPECT_EQ(held->exitCode, 1);
    EXPECT_NE(held->err.find("could not finish the command"), std::string::npos) << held->err;
    ASSERT_TRUE(next.has_value()) << "the next command waits behind the held one";
    EXPECT_EQ(next->exitCode, 2) << next->err;
    EXPECT_TRUE(waitFor([&] { return page->device().work().idle(); }));
}

// The profile bar keeps a list of its own: it shows what a command did to
// the device's profiles, and a later change in the window starts from it.
TEST_F(CommandServiceTest, TheProfileBarShowsTheProfilesACommandChanged)
{
    ui::DevicePageView* page = readyPage(DeviceKind::Keyboard);
    ASSERT_TRUE(page);
    ui::CDeviceProfileUI* bar = ui::CDeviceProfileUI::of(page);
    ASSERT_TRUE(bar && bar->combo());
    const int before = bar->combo()->count();
    const QString original = bar->combo()->currentText();

    const auto copied = runCommand({"--simulate", "profile", "copy", "kb-b"});
    ASSERT_TRUE(copied.has_value());
    ASSERT_EQ(copied->exitCode, 0) << copied->err;
    const std::string copy = copied->out.substr(0, copied->out.find('\n'));
    EXPECT_TRUE(waitFor([&] { return bar->combo()->count() == before + 1; }));
    EXPECT_EQ(bar->list().names().size(), static_cast<std::size_t>(before + 1)) << "the bar's own list";

    const auto selected = runCommand({"--simulate", "profile", "select", "kb-b", copy});
    ASSERT_TRUE(selected.has_value());
    EXPECT_EQ(selected->exitCode, 0) << selected->err;
    EXPECT_TRUE(waitFor([&] { return bar->combo()->currentText().toStdString() == copy; }))
        << bar->combo()->currentText().toStdString();
    EXPECT_EQ(page->device().GetProfileName(), bar->list().selectedId()) << "the device follows the selection";

    // Back as it was; the bar shows that too.
    const auto back = runCommand({"--simulate", "profile", "select", "kb-b", original.toStdString()});
    ASSERT_TRUE(back.has_value());
    const auto deleted = runCommand({"--simulate", "profile", "delete", "kb-b", copy});
    ASSERT_TRUE(deleted.has_value());
    EXPECT_EQ(deleted->exitCode, 0) << deleted->err;
    EXPECT_TRUE(waitFor([&] { return bar->combo()->count() == before; }));
    EXPECT_EQ(bar->combo()->currentText(), original);
}

// The macro page keeps a list of its own: it shows what a command did, and
// the macro the user has open stays selected wherever the list moved it, so
// that its events are never saved under another macro.
TEST_F(CommandServiceTest, TheMacroPageListsTheMacrosACommandChanged)
{
    ui::DevicePageView* page = readyPage(DeviceKind::Keyboard);
    ASSERT_TRUE(page && page->macroControl());
    ui::CMacroControlUI& macros = *page->macroControl();
    auto* names = pageControl<QListWidget>(page, "macro_name_list");
    ASSERT_TRUE(names);
    const int before = names->count();
    const std::filesystem::path file = std::filesystem::temp_directory_path()
                                       / ("vantorix-forward-" + std::to_string(::getpid()) + ".mac");
    std::ofstream(file, std::ios::binary)
        << R"({"MacroName":"Forwarded","Guid":"old","Version":64,"Events":[)"
           R"({"Action":"down","Button":4,"Type":10,"Delay":"120"},{"Action":"up","Button":4,"Type":10,"Delay":"0"}]})";
    std::vector<std::string> imported;
    for (int i = 0; i < 2; ++i) {
        const auto reply = runCommand({"--simulate", "macro", "import", "kb-b", file.string()});
        ASSERT_TRUE(reply.has_value());
        ASSERT_EQ(reply->exitCode, 0) << reply->err;
        imported.push_back(reply->out.substr(0, reply->out.find('\n')));
    }
    std::filesystem::remove(file);
    ASSERT_EQ(names->count(), before + 2);
    EXPECT_EQ(names->item(before + 1)->text().toStdString(), imported[1]);
    EXPECT_EQ(macros.library().count(), before + 2) << "the page's own list";

    // The user has the second one open; the first goes from the command line.
    macros.SelectMacro(before + 1);
    const auto first = runCommand({"--simulate", "macro", "delete", "kb-b", imported[0]});
    ASSERT_TRUE(first.has_value());
    EXPECT_EQ(first->exitCode, 0) << first->err;
    ASSERT_EQ(names->count(), before + 1);
    ASSERT_GE(macros.selectedMacro(), 0);
    EXPECT_EQ(names->currentItem()->text().toStdString(), imported[1]);
    EXPECT_EQ(macros.library().entries()[static_cast<std::size_t>(macros.selectedMacro())].name, imported[1]);

    // The open one goes: nothing stays selected to save into.
    const auto second = runCommand({"--simulate", "macro", "delete", "kb-b", imported[1]});
    ASSERT_TRUE(second.has_value());
    EXPECT_EQ(second->exitCode, 0) << second->err;
    EXPECT_EQ(names->count(), before);
    EXPECT_EQ(macros.selectedMacro(), -1);
}

} // namespace
