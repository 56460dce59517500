// Game events from another program over a session bus of the test's own:
// the window's object takes them and the current device shows the effect.
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include <QComboBox>
#include <QDBusConnection>
#include <QDBusMessage>

#include "app/game_event_bus.h"
#include "app/lighting_announcer.h"
#include "devices/quillon_keyboard_device.h"
#include "main_wnd_fixture.h"
#include "ui/kit/find_control.h"
#include "ui/pages/device_list_view.h"
#include "ui/pages/device_page_view.h"

using namespace vantorix;
using namespace vantorix::testing;

namespace {

// A private session bus, in place before the window first asks for one.
class PrivateSessionBus {
protected:
    PrivateSessionBus()
    {
        FILE* daemon = popen("dbus-daemon --session --fork --print-address=1 --print-pid=1 2>/dev/null", "r");
        if (!daemon)
            return;
        char line[512];
        if (std::fgets(line, sizeof line, daemon))
            address = QString::fromLatin1(line, static_cast<int>(std::strcspn(line, "\n")));
        if (std::fgets(line, sizeof line, daemon))
            daemonPid = static_cast<pid_t>(std::atol(line));
        pclose(daemon);
        qputenv("DBUS_SESSION_BUS_ADDRESS", address.toLatin1());
    }
    ~PrivateSessionBus()
    {
        QDBusConnection::disconnectFromBus(QStringLiteral("game-event-sender"));
        if (daemonPid > 0)
            ::kill(daemonPid, SIGTERM);
    }

    QString address;
    pid_t daemonPid = 0;
};

class GameEventBusTest : protected PrivateSessionBus, public MainWndFixture {
protected:
    GameEventBusTest() : MainWndFixture("kb-b") {}
};

TEST_F(GameEventBusTest, AGameEventFromAnotherProgramShowsItsEffectOnTheCurrentDevice)
{
    if (address.isEmpty())
        GTEST_SKIP() << "no dbus-daemon to start a session bus with";
    CQuillonKeyboardDevice* keyboard = nullptr;
    ui::DevicePageView* page = nullptr;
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
        return !page->lightEditor().effects().empty() && !page->writes().busy();
    }));

    // Another program's connection, through the daemon.
    QDBusConnection sender = QDBusConnection::connectToBus(address, QStringLiteral("game-event-sender"));
    ASSERT_TRUE(sender.isConnected());
    const int effect = keyboard->lightSetting().selectItem == 6 ? 7 : 6;
    QDBusMessage call = QDBusMessage::createMethodCall(QString::fromLatin1(app::LightingAnnouncer::kService),
                                                      QString::fromLatin1(app::GameEventBus::kPath),
                                                      QString::fromLatin1(app::GameEventBus::kInterface),
                                                      QStringLiteral("Game_Kill"));
    // Phase 1: the effect is shown without changing the one to come back to.
    call << 1 << effect;
    // Sent without waiting: the window answers on this very thread.
    ASSERT_TRUE(sender.send(call));
    ASSERT_TRUE(waitFor([&] {
        return page->lightEditor().GetEffect() == effect && !page->writes().busy()
               && keyboard->lightSetting().selectItem == effect;
    })) << "the game event did not reach the keyboard";
}

} // namespace
