// Battery notices reach a notification server on a session bus of the
// test's own, as they reach the desktop's.
#include "app/battery_notifier.h"

#include <cstdlib>
#include <filesystem>

#include <QDBusConnection>
#include <QVariantMap>

#include "platform/settings_store.h"
#include "program_bus_fixture.h"

namespace vantorix {
namespace {

const QString kReceiverConnection = QStringLiteral("notification-server");

struct Shown {
    QString app;
    QString icon;
    QString summary;
    QString body;
    int urgency = -1;
};

} // namespace

// The desktop's notification server, as far as a notice goes.
class NotificationServer : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Notifications")
public:
    QList<Shown> shown;

public Q_SLOTS:
    uint Notify(const QString& app, uint /*replaces*/, const QString& icon, const QString& summary,
                const QString& body, const QStringList& /*actions*/, const QVariantMap& hints, int /*timeout*/)
    {
        const QVariant urgency = hints.value(QStringLiteral("urgency"));
        shown.append({app, icon, summary, body, urgency.isValid() ? urgency.toInt() : -1});
        return static_cast<uint>(shown.size());
    }
};

namespace {

// The main window with the mouse attached, its settings in a folder of the
// test's own, and a notification server on the bus.
class BatteryNotifierTest : protected testing::SessionBusFirst, public testing::MainWndFixture {
protected:
    BatteryNotifierTest() : MainWndFixture("ms")
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "vantorix-battery-XXXXXX").string();
        if (::mkdtemp(pattern.data()))
            m_config = pattern;
        ::setenv("XDG_CONFIG_HOME", m_config.c_str(), 1);
    }
    ~BatteryNotifierTest() override
    {
        std::error_code ignored;
        std::filesystem::remove_all(m_config, ignored);
    }
    void SetUp() override
    {
        if (!bus.started())
            GTEST_SKIP() << "no dbus-daemon to start a session bus with";
        QDBusConnection receiver = QDBusConnection::connectToBus(QString::fromStdString(bus.address()),
                                                                 kReceiverConnection);
        ASSERT_TRUE(receiver.isConnected());
        ASSERT_TRUE(receiver.registerObject(QStringLiteral("/org/freedesktop/Notifications"), &server,
                                            QDBusConnection::ExportAllSlots));
        ASSERT_TRUE(receiver.registerService(QStringLiteral("org.freedesktop.Notifications")));

        // The mouse's own reads agree with the statuses the test reports.
        sim->firmware("ms")->setBattery(16, PowerState::OnBattery);
        for (CQuillonUSBDevice* device : window->deviceManager().devices())
            if (device->kind() == DeviceKind::Mouse)
                mouse = device;
        ASSERT_NE(mouse, nullptr);
        ASSERT_TRUE(mouse->wirelessCapable());
        const int item = window->deviceManager().itemOf(mouse);
        ASSERT_TRUE(waitFor([&] { return window->deviceManager().items()[item].hasPowerStatus; }));
    }
    void TearDown() override
    {
        QDBusConnection receiver(kReceiverConnection);
        receiver.unregisterService(QStringLiteral("org.freedesktop.Notifications"));
        receiver.unregisterObject(QStringLiteral("/org/freedesktop/Notifications"));
        QDBusConnection::disconnectFromBus(kReceiverConnection);
    }

    // The mouse reports its battery, as a status read on its work queue does.
    void report(int level, PowerState state = PowerState::OnBattery)
    {
        sim->firmware("ms")->setBattery(static_cast<std::uint8_t>(level), state);
        window->deviceManager().powerStatusChanged(
            *mouse, PowerStatusBytes{static_cast<std::uint8_t>(level), static_cast<std::uint8_t>(state), 0, 0, 0, 0});
    }
    bool waitForShown(qsizetype count) { return waitFor([&] { return server.shown.size() >= count; }); }

    std::filesystem::path m_config;
    NotificationServer server;
    CQuillonUSBDevice* mouse = nullptr;
};

// Notices leave in order on one connection: when a later one has arrived, an
// earlier one that was sent has arrived too, so a count proves what was not sent.
TEST_F(BatteryNotifierTest, FallsAndAFinishedChargeRaiseOneNoticeEachInTheWindowsLanguage)
{
    report(16);
    report(15);
    ASSERT_TRUE(waitForShown(1));
    EXPECT_EQ(server.shown[0].app, QStringLiteral("Vantorix"));
    EXPECT_EQ(server.shown[0].summary, QStringLiteral("Mouse"));
    EXPECT_EQ(server.shown[0].body, QStringLiteral("Battery low: 15% left"));
    EXPECT_EQ(server.shown[0].icon, QStringLiteral("battery-low"));
    EXPECT_EQ(server.shown[0].urgency, 1);

    report(15); // staying at 15 %
    report(5);
    ASSERT_TRUE(waitForShown(2));
    EXPECT_EQ(server.shown[1].body, QStringLiteral("Battery very low: 5% left. Charge it soon."));
    EXPECT_EQ(server.shown[1].urgency, 2);

    ASSERT_TRUE(skin->texts().load(QStringLiteral("lan_cn.xml")));
    report(90, PowerState::Charging);
    report(100, PowerState::Powered);
    ASSERT_TRUE(waitForShown(3));
    EXPECT_EQ(server.shown.size(), 3);
    EXPECT_EQ(server.shown[2].summary, QStringLiteral("鼠标"));
    EXPECT_EQ(server.shown[2].body, QStringLiteral("已充满电"));
}

TEST_F(BatteryNotifierTest, TheSettingOffRaisesNoneAndOnAgainOnlyNewFalls)
{
    ASSERT_TRUE(SettingsStore::user().setFlag(BatteryNotices::kSettingSection, BatteryNotices::kSettingKey, false));
    report(16);
    report(15);
    report(5);

    ASSERT_TRUE(SettingsStore::user().setFlag(BatteryNotices::kSettingSection, BatteryNotices::kSettingKey, true));
    report(5); // the fall to 5 % was while off: not brought back
    report(16);
    report(5);
    ASSERT_TRUE(waitForShown(1));
    EXPECT_EQ(server.shown[0].body, QStringLiteral("Battery very low: 5% left. Charge it soon."));
    EXPECT_EQ(server.shown.size(), 1);
}

} // namespace
} // namespace vantorix

#include "battery_notifier_test.moc"
