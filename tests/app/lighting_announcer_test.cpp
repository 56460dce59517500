// The program's main object on a session bus of the test's own, as other
// programs see it: its interfaces as the project's files describe them, the
// companion's device list, taking and giving back the lighting, and update
// progress for the open settings window.
#include "app/lighting_announcer.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include <QApplication>
#include <QDBusConnection>
#include <QFile>
#include <QLabel>
#include <QRegularExpression>
#include <QTimer>
#include <QXmlStreamReader>

#include "../online/loopback_server.h"
#include "app/game_event_bus.h"
#include "devicelink/device_catalogue.h"
#include "online/update_status.h"
#include "program_bus_fixture.h"
#include "ui/kit/find_control.h"
#include "ui/windows/set_wnd.h"
#include "ui/windows/update_info_list_item_ui.h"

namespace vantorix {
namespace {

using testing::CallProgram;
using testing::GdbusResult;
using testing::LoopbackServer;
using testing::RunGdbus;

const QString kPath = QString::fromLatin1(app::LightingAnnouncer::kPath);

QString method(const char* member)
{
    return QStringLiteral("org.vantorix.Vantorix.") + QLatin1String(member);
}

// Every member of every interface in introspection XML, one line each: the
// interface, kind and name, and each argument's direction, type and name.
// Interfaces named in `only` (all when empty).
QStringList Members(const QString& xml, const QStringList& only = {})
{
    const auto isMember = [](const QString& element) {
        return element == QLatin1String("method") || element == QLatin1String("signal");
    };
    QStringList members;
    QXmlStreamReader reader(xml);
    QString interface;
    QString member;
    QStringList arguments;
    while (!reader.atEnd() && !reader.hasError()) {
        reader.readNext();
        const QString element = reader.name().toString();
        const QXmlStreamAttributes attributes = reader.attributes();
        if (reader.isStartElement() && element == QLatin1String("interface")) {
            interface = attributes.value(QLatin1String("name")).toString();
            if (!only.isEmpty() && !only.contains(interface))
                interface.clear();
        } else if (interface.isEmpty()) {
            continue;
        } else if (reader.isStartElement() && isMember(element)) {
            member = element + QLatin1Char(' ') + attributes.value(QLatin1String("name")).toString();
            arguments.clear();
        } else if (reader.isStartElement() && element == QLatin1String("arg")) {
            // A signal's arguments only go out; a method's go in unless the
            // file says otherwise.
            QString direction = attributes.value(QLatin1String("direction")).toString();
            if (member.startsWith(QLatin1String("signal")))
                direction = QStringLiteral("out");
            else if (direction.isEmpty())
                direction = QStringLiteral("in");
            arguments << (direction + QLatin1Char(' ') + attributes.value(QLatin1String("type")).toString()
                          + QLatin1Char(' ') + attributes.value(QLatin1String("name")).toString())
                             .trimmed();
        } else if (reader.isEndElement() && isMember(element)) {
            members << interface + QLatin1Char(' ') + member + QLatin1Char('(') + arguments.join(QLatin1String(", "))
                           + QLatin1Char(')');
        } else if (reader.isEndElement() && element == QLatin1String("interface")) {
            interface.clear();
        }
    }
    members.sort();
    return members;
}

QStringList InterfacesIn(const QString& xml)
{
    QStringList names;
    QXmlStreamReader reader(xml);
    while (!reader.atEnd() && !reader.hasError())
        if (reader.readNext() == QXmlStreamReader::StartElement && reader.name() == QLatin1String("interface"))
            names << reader.attributes().value(QLatin1String("name")).toString();
    return names;
}

// The numbers of a gdbus reply such as "([2, 3, 0, 2],)".
QList<int> NumbersIn(const QString& reply)
{
    QList<int> numbers;
    static const QRegularExpression number(QStringLiteral("-?\\d+"));
    for (const QRegularExpressionMatch& match : number.globalMatch(reply))
        numbers << match.captured().toInt();
    return numbers;
}

// Notes every LightingControl signal a listening program receives.
class SignalLog : public QObject {
    Q_OBJECT
public:
    QList<QList<int>> seen;

public Q_SLOTS:
    void onLightingControl(int wParam, int lParam) { seen.append({wParam, lParam}); }
};

// The window with the mouse attached, its settings in a folder of the test's
// own and an update server on 127.0.0.1 that offers the mouse a newer
// firmware.
class LightingAnnouncerTest : public testing::ProgramBusFixture {
protected:
    LightingAnnouncerTest() : ProgramBusFixture("ms")
    {
        ::setenv("no_proxy", "127.0.0.1", 1);
        std::string pattern = (std::filesystem::temp_directory_path() / "vantorix-announcer-XXXXXX").string();
        if (::mkdtemp(pattern.data()))
            m_config = pattern;
        ::setenv("XDG_CONFIG_HOME", m_config.c_str(), 1);
        server.routes().Post("/api/updates", [](const httplib::Request& request, httplib::Response& response) {
            const bool mouse = request.get_param_value("app_key").find("_MS_") != std::string::npos;
            response.set_content(mouse ? R"({"version":"0106","version_name":"V0106","name":"Mouse"})" : "{}",
                                 "application/json");
        });
        server.start();
        std::filesystem::create_directories(m_config / "Vantorix");
        std::ofstream(m_config / "Vantorix" / "settings.ini") << "[Update]\nAllowed=1\nServer=" << server.url() << "\n";
    }
    ~LightingAnnouncerTest() override
    {
        std::error_code ignored;
        std::filesystem::remove_all(m_config, ignored);
    }

    std::filesystem::path m_config;
    LoopbackServer server;
};

TEST_F(LightingAnnouncerTest, TheLiveServiceMatchesTheInterfaceFilesKeptInTheProject)
{
    struct Case {
        QString path;
        const char* file;
    };
    const Case cases[] = {
        {kPath, "org.vantorix.Vantorix.xml"},
        {QString::fromLatin1(app::GameEventBus::kPath), "org.vantorix.Vantorix.GameEvent.xml"},
    };
    for (const Case& c : cases) {
        QFile file((QString::fromUtf8(VANTORIX_DBUS_XML_DIR) + QStringLiteral("/")) + QLatin1String(c.file));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << c.file;
        const QString kept = QString::fromUtf8(file.readAll());
        const QStringList interfaces = InterfacesIn(kept);
        ASSERT_FALSE(interfaces.isEmpty()) << c.file;

        const GdbusResult live = RunGdbus({QStringLiteral("introspect"), QStringLiteral("--session"),
                                           QStringLiteral("--dest"), QStringLiteral("org.vantorix.Vantorix"),
                                           QStringLiteral("--object-path"), c.path, QStringLiteral("--xml")});
        ASSERT_TRUE(live.finished && live.exitCode == 0) << live.output.toStdString();
        const QStringList expected = Members(kept, interfaces);
        EXPECT_FALSE(expected.isEmpty()) << c.file;
        // One member a line, so a difference shows as text.
        EXPECT_EQ(Members(live.output, interfaces).join(QLatin1Char('\n')).toStdString(),
                  expected.join(QLatin1Char('\n')).toStdString())
            << c.file;
    }
}

TEST_F(LightingAnnouncerTest, TheCompanionGetsTheVersionAndTheSupportedDevices)
{
    const GdbusResult reply = CallProgram(kPath, method("DeviceList"));
    ASSERT_TRUE(reply.finished && reply.exitCode == 0) << reply.output.toStdString();
    const QList<int> block = NumbersIn(reply.output);

    QList<int> expected{2, 3, 0, 2, 4};
    const auto rows = DeviceCatalogue::optionRows();
    ASSERT_EQ(rows.size(), 4u);
    for (const DeviceOptionRow& row : rows)
        expected << static_cast<int>(row.vendorId) << static_cast<int>(row.productId) << static_cast<int>(row.kind);
    EXPECT_EQ(block, expected) << reply.output.toStdString();
}

TEST_F(LightingAnnouncerTest, AnotherProgramTakesAndGivesBackTheLightingAndHearsTheAnnouncements)
{
    const QString listenerName = QStringLiteral("lighting-listener");
    SignalLog log;
    {
        QDBusConnection listener = QDBusConnection::connectToBus(QString::fromStdString(bus.address()), listenerName);
        ASSERT_TRUE(listener.isConnected());
        ASSERT_TRUE(listener.connect(QString::fromLatin1(app::LightingAnnouncer::kService), kPath,
                                     QString::fromLatin1(app::LightingAnnouncer::kService),
                                     QStringLiteral("LightingControl"), &log, SLOT(onLightingControl(int, int))));
    }
    const QList<QList<int>> toggledTwice{{1, 0}, {1, 1}};
    const auto toggleTwice = [&] {
        for (int click = 0; click < 2; ++click)
            window->route({QStringLiteral("click"), QStringLiteral("control_light_status")});
    };
    // The user's toggle is announced to every program: give up, then take.
    // (The announcement at start may come before the listener or after it.)
    toggleTwice();
    ASSERT_TRUE(waitFor([&] { return log.seen.size() >= 2 && log.seen.mid(log.seen.size() - 2) == toggledTwice; }));
    log.seen.clear();

    struct Case {
        const char* wParam;
        const char* lParam;
        bool controlling;
    };
    const Case cases[] = {
        {"1", "0", false}, // taken away
        {"2", "1", false}, // not a take or give: nothing
        {"1", "1", true},  // given back
    };
    for (const Case& c : cases) {
        const GdbusResult reply =
            CallProgram(kPath, method("SetLightingControl"), {QLatin1String(c.wParam), QLatin1String(c.lParam)});
        ASSERT_TRUE(reply.finished && reply.exitCode == 0) << reply.output.toStdString();
        EXPECT_EQ(window->controlLight(), c.controlling) << c.wParam << " " << c.lParam;
    }

    // A take or give from another program is not announced back: the
    // program's signals arrive in order, so only the toggle's two are heard.
    toggleTwice();
    ASSERT_TRUE(waitFor([&] { return log.seen.size() >= 2; }));
    EXPECT_EQ(log.seen, toggledTwice);
    QDBusConnection::disconnectFromBus(listenerName);
}

TEST_F(LightingAnnouncerTest, UpdateProgressMovesTheCurrentRowOfTheOpenSettingsWindow)
{
    const auto progress = [](int wParam, int lParam) {
        const GdbusResult reply =
            CallProgram(kPath, method("UpdateProgress"), {QString::number(wParam), QString::number(lParam)});
        EXPECT_TRUE(reply.finished && reply.exitCode == 0) << reply.output.toStdString();
    };
    bool inspected = false;
    QTimer::singleShot(0, [&] {
        auto* settings = qobject_cast<ui::CSetWnd*>(QApplication::activeModalWidget());
        ASSERT_NE(settings, nullptr);
        ui::UpdatePageView& page = settings->updatePage();
        ASSERT_TRUE(QTest::qWaitFor([&] {
            return page.list().windowStatus() == UpdateWindowStatus::UpdateFound;
        }, 10000));
        page.confirm();
        ASSERT_EQ(page.list().rows().at(0).status, kRowNeedsUpdate);

        progress(4, 42);
        EXPECT_EQ(page.list().rows()[0].progress, 42);
        const auto items = settings->findChildren<ui::CUpdateInfoListItemUI*>();
        ASSERT_FALSE(items.isEmpty());
        const auto* shown = ui::findControl<QLabel>(items.front(), QStringLiteral("update_progress_value"));
        ASSERT_NE(shown, nullptr);
        EXPECT_EQ(shown->text(), QStringLiteral("42%"));

        // Passed on by the sender's side only: nothing changes here.
        for (int passedOn : {2, 3})
            progress(passedOn, 7);
        EXPECT_EQ(page.list().rows()[0].progress, 42);
        EXPECT_EQ(page.list().rows()[0].status, kRowNeedsUpdate);

        progress(1, 0);
        const UpdateListRow& done = page.list().rows()[0];
        EXPECT_EQ(done.status, kRowUpToDate);
        EXPECT_EQ(done.versionInUse, "V0106");
        EXPECT_TRUE(done.offeredVersion.empty());
        EXPECT_EQ(page.list().windowStatus(), UpdateWindowStatus::UpToDate);
        inspected = true;
        settings->tryClose();
    });
    window->route({QStringLiteral("click"), QStringLiteral("setbtn")});
    EXPECT_TRUE(inspected);

    // With the settings window closed the call is answered and changes nothing.
    progress(4, 10);
}

} // namespace
} // namespace vantorix

#include "lighting_announcer_test.moc"
#include "test_locations.h"
